// Writes the seed streams of the external-character fuzz target into a
// directory: a text entry, a code with its alternative text, a name and a
// second name, nested lists down to the deepest allowed, and the tail
// without its second value.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/echarwriter/EcharStreamWriter.h"

using namespace zkecharw;

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

EcharRecord nested(int depth) {
  EcharRecord r;
  if (depth == 0) {
    r.entries.push_back(echar_text("\xE5\xAD\x97"));
    return r;
  }
  EcharEntry e;
  e.flags = 0x40 | 0x30;
  e.mode = 1;
  e.list.push_back(nested(depth - 1));
  r.entries.push_back(e);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  EcharTail tail{7, 9, 11, true};
  EcharRecord text;
  text.entries.push_back(echar_text("abc"));
  EcharRecord coded;
  EcharEntry e = echar_code(0x4E00);
  e.flags |= 0x08;
  e.text = "\xE4\xB8\x80";
  coded.entries.push_back(e);
  EcharRecord named;
  EcharEntry n;
  n.flags = 0x20 | 0x10 | 0x08;
  n.name = "glyph#4e00";
  n.second_name = "alt";
  n.text = "x";
  named.entries.push_back(n);
  EcharRecord empty;
  const bool ok = write_file(dir + "/text", write_echar_stream(text, tail)) &&
                  write_file(dir + "/coded", write_echar_stream(coded, tail)) &&
                  write_file(dir + "/named", write_echar_stream(named, tail)) &&
                  write_file(dir + "/nested", write_echar_stream(nested(8), tail)) &&
                  write_file(dir + "/empty-no-second", write_echar_stream(empty, EcharTail{1, 0, 2, false}));
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}

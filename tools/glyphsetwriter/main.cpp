// Writes the seed sets of the glyph-set fuzz target into a directory: a
// kind-1 set with a full and a half-width range, and kind-2 sets with and
// without width records.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/glyphsetwriter/GlyphSetWriter.h"

using namespace zkglyphw;

namespace {

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const GlyphRows box = {"########", "#......#", "#......#", "########"};
  GlyphRange1 full{0x2460, 0x2462, false, {box, box}};
  GlyphRange1 half{0x41, 0x42, true, {{"####", "#..#"}}};
  bool ok = write_file(dir + "/kind1.zkgs", write_glyph_set1(8, {full, half}));
  ok = write_file(dir + "/kind2.zkgs", write_glyph_set2(8, false, "seed", {{0x2460, 0, box}})) && ok;
  ok = write_file(dir + "/kind2w.zkgs",
                  write_glyph_set2(8, true, "seed", {{0x2460, 5, box}, {0x2461, 8, box}})) &&
       ok;
  return ok ? 0 : 1;
}

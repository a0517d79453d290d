// zk-bvfwriter: writes a BVF container in the project's dialect.
//
//   zk-bvfwriter -o book.zbf [-v 2.20] [-k ZVFA] [-f bvf_flow:2.20] [-t title] [member=file ...]
//
// Without members, the sample flow book is written: "profile.txt" and the
// markup flow "flow0001.bvf". Members given as name=file replace them. The
// directory is grouped from version 2.20 on.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/bvfwriter/BvfWriter.h"

using namespace bvfwriter;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: zk-bvfwriter -o out [-v 2.00..2.50] [-k KIND] [-f FORMAT] [-t TITLE] [name=file...]\n");
  return 2;
}

int VersionOf(const std::string& text) {
  if (text.size() != 4 || text[1] != '.') return -1;
  return (text[0] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, kind = "ZVFA", format, title;
  int version = 200;
  std::vector<Member> members;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "-o") out = value();
    else if (a == "-v") version = VersionOf(value());
    else if (a == "-k") kind = value();
    else if (a == "-f") format = value();
    else if (a == "-t") title = value();
    else if (a.find('=') != std::string::npos) {
      std::string name = a.substr(0, a.find('=')), path = a.substr(a.find('=') + 1);
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "zk-bvfwriter: cannot read %s\n", path.c_str());
        return 1;
      }
      members.push_back({name, Bytes(std::istreambuf_iterator<char>(in), {}), "", 0, {}});
    } else {
      return Usage();
    }
  }
  if (out.empty() || version < 200 || version > 250 || kind.size() != 4) return Usage();
  Container c = SampleBook(version);
  c.kind = kind;
  if (!format.empty()) c.record.format_id = format;
  if (!title.empty()) c.record.name = "title:" + title;
  if (!members.empty()) c.members = members;
  if (!WriteFile(out, WriteContainer(c))) {
    std::fprintf(stderr, "zk-bvfwriter: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

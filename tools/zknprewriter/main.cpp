// zk-zknprewriter: writes a sample zknpre book and its per-size image books.
//
//   zk-zknprewriter DIRECTORY [-n sizes] [-p pages] [-d divisor]
//
// DIRECTORY receives "book.zknpre" and one "size-<id>.zknx" per font size
// (ids "9", "A", "0", ...), each a QX book of generated pages with a chapter
// list whose second chapter is hidden. -d divides every image size (small
// fuzz seeds).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zknprewriter/ZknPreWriter.h"

using namespace zknprewriter;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zk-zknprewriter DIRECTORY [-n sizes] [-p pages] [-d divisor]\n");
    return 2;
  }
  const std::string dir = argv[1];
  int sizes = 3, pages = 4, d = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-n")) sizes = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-p")) pages = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-d")) d = std::atoi(argv[i + 1]);
  }
  SampleOptions options;
  options.sizes = sizes;
  options.pages = pages;
  options.divisor = d;
  if (WriteSampleSet(dir, options)) return 0;
  std::fprintf(stderr, "zk-zknprewriter: cannot write the books into %s\n", dir.c_str());
  return 1;
}

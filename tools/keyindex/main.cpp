// zk-keyindex DIR [KIND] < entries: writes DIR/index.idx and DIR/keys.blk
// from lines "key<TAB>data" (UTF-8, in collation order).
#include <fstream>
#include <iostream>
#include <string>

#include "tools/keyindex/KeyIndexWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zk-keyindex DIR [KIND] < entries\n";
    return 2;
  }
  zktools::KeyIndexSpec spec;
  if (argc > 2) spec.kind = static_cast<uint16_t>(std::stoi(argv[2]));
  std::string line;
  while (std::getline(std::cin, line)) {
    auto tab = line.find('\t');
    spec.entries.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  try {
    zktools::KeyIndexFiles files = zktools::write_key_index(spec);
    std::string dir = argv[1];
    std::ofstream(dir + "/index.idx", std::ios::binary) << files.index;
    std::ofstream(dir + "/" + spec.block_file, std::ios::binary) << files.blocks;
  } catch (const std::exception& e) {
    std::cerr << "zk-keyindex: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// zk-bookwriter DIR: writes the sample binary book (book.root and the files
// it names) into DIR.
#include <fstream>
#include <iostream>

#include "tools/bookwriter/BookWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zk-bookwriter DIR\n";
    return 2;
  }
  try {
    for (const auto& [name, bytes] : zktools::write_sample_book()) {
      std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::cerr << "zk-bookwriter: cannot write " << name << "\n";
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "zk-bookwriter: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// A container written by the BVF writer into the tests' temporary folder,
// its path as the zero-terminated 16-bit string the engine takes.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/support/HostFiles.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace zktest {

inline std::vector<uint16_t> write_container_file(const std::string& name, const bvfwriter::Container& c) {
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  const std::string file = temp_dir() + "/" + name;
  write_file(file, std::string(bytes.begin(), bytes.end()));
  std::vector<uint16_t> path = u16(file);
  if (path.empty() || path.back() != 0) path.push_back(0);
  return path;
}

}  // namespace zktest

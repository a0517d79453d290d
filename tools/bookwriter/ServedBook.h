// A written book served to the engine from memory: the resource operations
// read the files of served_book, and every read call is counted.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/zkengine.h"
#include "tools/bookwriter/BookWriter.h"

namespace zktools {

inline std::map<std::string, BookBytes> served_book;
inline uint64_t served_reads = 0;

inline int32_t served_size(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = served_book.find(name);
  return it == served_book.end() ? -23 : static_cast<int32_t>(it->second.size());
}
inline int32_t served_read(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                           uint32_t count) {
  ++served_reads;
  auto it = served_book.find(name);
  if (it == served_book.end()) return -23;
  const BookBytes& b = it->second;
  if (offset >= b.size()) return 0;
  auto n = static_cast<uint32_t>(std::min<uint64_t>(count, b.size() - offset));
  std::memcpy(buffer, b.data() + offset, n);
  return static_cast<int32_t>(n);
}
inline const ZkBookResourceOps kServedBook = {served_size, served_read};

}  // namespace zktools

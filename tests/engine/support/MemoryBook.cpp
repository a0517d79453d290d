/*
 * Serves named resources from a string map through a size and a read callback; both log the name
 * before looking it up, so missing names are logged too.
 */
#include "tests/engine/support/MemoryBook.h"

#include <algorithm>

namespace zktest {

std::map<std::string, std::string> book;
std::vector<std::string> book_asked;

namespace {

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  book_asked.push_back(name);
  auto it = book.find(name);
  return it == book.end() ? ZK_ERR_RESOURCE_MISSING : static_cast<int32_t>(it->second.size());
}

int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  book_asked.push_back(name);
  auto it = book.find(name);
  if (it == book.end()) return ZK_ERR_RESOURCE_MISSING;
  // Must precede substr, which throws when the offset is past the end.
  if (offset >= it->second.size()) return 0;
  // substr clips: 10 bytes, offset 8, count 5 gives 2.
  std::string part = it->second.substr(offset, count);
  std::copy(part.begin(), part.end(), buffer);
  return static_cast<int32_t>(part.size());
}

}  // namespace

const ZkBookResourceOps kMemoryBook = {size_of, read_of};

}  // namespace zktest

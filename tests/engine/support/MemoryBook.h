// A book container stand-in for engine tests: resources by name, held in
// memory; a missing name answers -23.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/zkengine.h"

namespace zktest {

extern std::map<std::string, std::string> book;
extern std::vector<std::string> book_asked;  // every name sized or read, in order
extern const ZkBookResourceOps kMemoryBook;

}  // namespace zktest

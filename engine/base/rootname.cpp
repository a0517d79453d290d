// The root file of a binary book.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace {
// Every binary book's container keeps its root under this name.
constexpr const char* kDefaultRoot = "book.root";
}  // namespace

int eng_root_file_name(ZkEngineContext*, DocumentRecord* document, const char** out, int32_t no_ask) {
  if (!document || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  if (document->book_data && document->book_data->root_name) {
    *out = document->book_data->root_name;
    return ZK_OK;
  }
  if (no_ask) return ZK_ERR_GENERAL;
  *out = kDefaultRoot;
  return ZK_OK;
}

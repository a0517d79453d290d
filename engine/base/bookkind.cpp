// What the engine serves of an opened book.
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkhost.h"

int eng_book_kind_check(ZkEngineContext*, DocumentRecord* document) {
  if (!document) return ZK_ERR_GENERAL;
  if (document->content_kind == 2) document->open_flags = 0;
  return document->content_kind == 1 || document->content_kind == 2 ? ZK_OK : ZK_ERR_BOOK_FORMAT;
}

int eng_book_host_step(ZkEngineContext*, DocumentRecord* document) {
  if (!document) return ZK_ERR_GENERAL;
  return xsw_host_open_hook(&document->open_flags);
}

int eng_book_kind_of_file(ZkEngineContext*, const uint16_t* path) {
  return path ? xsw_path_kind(path) : 0;
}

// The redraw and bookmark entries the engine's general code reaches for a
// database-backed document (the test binaries below the layer stand in for them).
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

// After a decode the pages are shown when their images are all in, or the
// next missing image of the spread is asked for: one image per request.
int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int) {
  ImageBook* book = bvf_ib_of(document);
  return book ? bvf_ib_show(ctx, book, book->item) : ZK_ERR_GENERAL;
}

int bvf_bookmark_fill(ZkEngineContext*, DocumentRecord* document, BookmarkEntry* entry) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !entry) return ZK_ERR_GENERAL;
  entry->position = book->current;
  return ZK_OK;
}

// The redraw and bookmark entries the engine's general code reaches for a
// database-backed document (the test binaries below the layer stand in for them).
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int) { return bvf_ib_refresh(ctx, document); }

int bvf_bookmark_fill(ZkEngineContext*, DocumentRecord* document, BookmarkEntry* entry) {
  ImageBook* book = bvf_ib_of(document);
  if (!book || !entry) return ZK_ERR_GENERAL;
  entry->position = book->current;
  return ZK_OK;
}

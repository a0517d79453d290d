// A line drawn again by the item redraw: before drawing its derived state
// is brought back in line with its runs (a run may have changed size when
// its image arrived); after drawing it is aligned again. Kept apart so
// that nothing else of the composition comes along where only these two
// are wanted.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

int lay_line_rebuild(ZkEngineContext* ctx, LineRecord* line) {
  if (!ctx || !line) return ZK_ERR_GENERAL;
  DocumentRecord* doc = eng_current_document(ctx);
  if (!doc || !doc->style) return ZK_ERR_GENERAL;
  if (lay_line_update_object_flags(line) != ZK_OK || lay_line_text_last(line) != ZK_OK) return ZK_ERR_GENERAL;
  return lay_line_block_metrics(ctx, &line->runs, static_cast<uint32_t>(doc->style->direction));
}

int lay_line_relayout(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line) {
  if (!ctx || !document || !line) return ZK_ERR_GENERAL;
  // A line stays where it stood: only the ink range follows the new sizes.
  return lay_line_ink_range(ctx, nullptr, line);
}

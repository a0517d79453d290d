// The viewer record's own set-up and teardown, around the init and release
// of its typed record.
#include "engine/command/zkcommand.h"

int32_t cmd_viewer_setup(ZkEngineContext* ctx, ViewerRecord* viewer) {
  if (!ctx || !ctx->globals || !viewer) return ZK_OK;
  // Without pages every character would be taken for an external one: a
  // view starts with the engine's default pages.
  return eng_char_pages_copy_default(ctx, viewer->char_pages);
}

// Gives back what the settings keep: the viewer's copies and, while a book
// is open, the document's, before the document itself is destroyed.
int32_t cmd_viewer_teardown(ZkEngineContext* ctx, ViewerRecord* viewer) {
  cmd_doc_settings_release(ctx, viewer ? viewer->document : nullptr);
  cmd_viewer_settings_release(ctx, viewer);
  return ZK_OK;
}

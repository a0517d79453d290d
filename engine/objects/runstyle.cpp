// The style a run is drawn in, apart from the run handlers so that the
// background fills can ask it without them.
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

FontRecord* obj_run_style(const ContentNode* run) {
  if (!run) return nullptr;
  switch (run->kind) {
    case NODE_CHAR: return reinterpret_cast<const CharNode*>(run)->style;
    case NODE_TEXT_RUN: return reinterpret_cast<const TextRunNode*>(run)->style;
    case NODE_IMAGE:
    case NODE_IMAGE_STATE: return reinterpret_cast<const ImageNode*>(run)->style;
    case NODE_GROUP:
    case NODE_RUBY: return reinterpret_cast<const GroupNode*>(run)->style;
    default: return nullptr;
  }
}

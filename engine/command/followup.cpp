// After a command that can change what the object shows, the host hears
// the new page state through the viewer's notifier.
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

// Tells the host the page state after a command listed in notifies; other commands return at once.
// cmd_follow_up branches on the record's kind: panels and lists send one state word with -1 for
// the page values, while page views gather page numbers, position and rectangle first. The
// notifier comes from the viewer and the host value from its document, and a missing notifier is
// no error.
constexpr int32_t kStateUnreadable = -99;

bool notifies(uint16_t command) {
  static constexpr uint16_t kCommands[] = {17,  19,  32,  33,  48,  49,  64,  65,  96,  97,  112, 113, 114,
                                           128, 130, 160, 177, 194, 225, 256, 274, 512, 546, 547, 577};
  for (uint16_t c : kCommands)
    if (c == command) return true;
  return false;
}

PageStateNotifier notifier_of(const ViewerRecord* viewer) {
  return viewer ? reinterpret_cast<PageStateNotifier>(viewer->page_state_callback) : nullptr;
}

void* host_value_of(const ViewerRecord* viewer) {
  return viewer && viewer->document ? viewer->document->user_value : nullptr;
}

// The jump list's state word from its first and last shown entries, the
// current entry and the count.
int32_t list_state_word(int32_t first, int32_t last, int32_t current, int32_t count) {
  // The low four bits are repeated six bits higher. With first 0, last 4, current 2 and count 10,
  // g is 1 + 2 = 3 and f is 3 + 8 = 11; the word is 11 + 64 + 128 + 512 = 715, which is 11 | 11 <<
  // 6.
  int32_t g = (current != 0 ? 1 : 0) + 2 * (current + 1 < count ? 1 : 0);
  int32_t f = g + (first != 0 ? 4 : 0) + (last + 1 < count ? 8 : 0);
  return 64 * (current != 0 ? 1 : 0) | f | ((f * 64) & 0x80) | 256 * (first != 0 ? 1 : 0) | ((f * 64) & 0x200);
}

}  // namespace

int32_t cmd_follow_up(EngineContentObject* object, uint16_t command) {
  if (!notifies(command)) return ZK_OK;
  // The object and its record are not tested, so a listed command must come with both.
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  ViewerRecord* viewer = record->viewer;
  if (record->kind == 4) {
    int32_t state = 0;
    if (cmd_panel_scroll_state(object, &state) != ZK_OK) return kStateUnreadable;
    if (PageStateNotifier notify = notifier_of(viewer)) notify(-1, -1, -1, state, nullptr, host_value_of(viewer));
    return ZK_OK;
  }
  if (record->kind == 3) {
    int32_t first = 0, last = 0, current = 0, count = 0;
    if (cmd_list_get_state(object, &first, &last, &current, &count) != ZK_OK) return kStateUnreadable;
    if (PageStateNotifier notify = notifier_of(viewer))
      notify(-1, -1, -1, list_state_word(first, last, current, count), nullptr, host_value_of(viewer));
    return ZK_OK;
  }
  // Panels and lists may lack a viewer, since notifier_of accepts null; the calls below need one.
  if (!viewer) return kStateUnreadable;
  // Content opened for its properties only lays out no page: nothing to tell.
  if (record->kind == 15) return ZK_OK;
  PageStateNotifier notify = notifier_of(viewer);
  if (!notify) return ZK_OK;
  if (record->mode_word == 1) return bvf_cmd_notify(object);
  int16_t page = -1;
  int32_t current = -1, count = -1;
  // Kind 2 skips the page values and reports -1 for all three.
  if (record->kind != 2 && cmd_view_page_values(object->context, viewer, &page, &current, &count) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  int32_t value = 0;
  int16_t flags = 0;
  int32_t position[2] = {0, 0};
  int16_t rect[4] = {0, 0, 0, 0};
  if (cmd_view_state_values(object->context, viewer, &value, &flags, position, rect) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  PageStateRecord state{flags, {position[0], position[1]}, {rect[0], rect[1]}, {rect[2], rect[3]}};
  // The state record lives on this stack frame, so the notifier must copy what it wants to keep.
  notify(page, current, count, value, &state, host_value_of(viewer));
  return ZK_OK;
}

int32_t cmd_result_classify(EngineContentObject*, uint16_t, int32_t result) { return result; }

// Pointer input of the selection kinds: a press, move or release is looked
// up by kind, pointer state, event and the class of what lies under the
// point; the row's action runs, then the follow-ups over the selection's
// elements and the hit, and the pointer state becomes the row's next one.
#include <array>
#include <cstdint>

#include "engine/base/zkbase.h"
#include "engine/command/notesaccess.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// Drives pointer input for the selection kinds from constant tables. cmd_pointer_walk turns a
// command code into an event, hit-tests the point, reduces the hit's bits to one class and finds
// the row for kind, phase and event. It runs the row's action for that class, then the follow-ups
// over the selection's elements and, depending on the event, over the hit itself. The phase in the
// selection state and the press point in the object's record carry over from one event to the
// next, and both change only when the whole walk succeeded. The rows point into the action and
// follow-up arrays, so those arrays must have static lifetime.
constexpr int kClasses = 14;
using Actions = std::array<PointerActionEntry, kClasses>;
using FollowUps = std::array<PointerFollowUpEntry, kClasses>;

// A table whose every class holds one action and next state, or one
// follow-up pair; then the named classes changed.
constexpr Actions actions(PointerHandler h, uint64_t next) {
  // The builders take and return arrays by value, so with() changes a copy and a shared base such
  // as kNoFollowUps stays as it was.
  Actions a{};
  for (auto& e : a) e = {h, next};
  return a;
}
constexpr Actions with(Actions a, std::initializer_list<int> classes, PointerHandler h, uint64_t next) {
  for (int c : classes) a[c] = {h, next};
  return a;
}
// The plain handler runs when the point-off-start flag is 0, the flagged one when it is not.
constexpr FollowUps follow(PointerHandler plain, PointerHandler flagged) {
  FollowUps f{};
  for (auto& e : f) e = {plain, flagged};
  return f;
}
constexpr FollowUps with(FollowUps f, std::initializer_list<int> classes, PointerHandler plain,
                         PointerHandler flagged) {
  for (int c : classes) f[c] = {plain, flagged};
  return f;
}
// State sits in the low byte and event in the next, so state 2 with event 3 gives 2 + 768 = 770.
// The states in the tables start at 1, which keeps key 0 free as the end mark of a row list.
constexpr uint64_t key(uint8_t state, uint8_t event) { return uint64_t{state} | uint64_t{event} << 8; }

const FollowUps kNoFollowUps = follow(cmd_ptr_noop, cmd_ptr_noop);

// Kind 7.
const Actions k7_press = with(with(with(actions(cmd_ptr_noop, 1), {0, 3, 5, 6, 7}, cmd_ptr_select_start, 2), {4},
                                   cmd_ptr_select_word, 2),
                              {1, 2, 8, 9, 10, 11, 12, 13}, cmd_ptr_idle, 1);
// After a press only class 4 needs a follow-up, because its action selects a whole node that then
// has to be highlighted.
const FollowUps k7_press_f = with(kNoFollowUps, {4}, cmd_ptr_select_mark_range, cmd_ptr_select_mark_range);
const Actions k7_idle = actions(cmd_ptr_noop, 1);
// Shared by the rows of kinds 7, 9 and 6, so a change here alters all three. k7_idle is shared in
// the same way by kinds 7 and 6.
const Actions k7_selecting = actions(cmd_ptr_noop, 2);
const FollowUps k7_same_f =
    with(with(kNoFollowUps, {0, 3, 5, 6, 7}, cmd_ptr_highlight_hit, cmd_ptr_noop), {4}, cmd_ptr_select_fill_range,
         cmd_ptr_noop);
// The flagged handlers extend the selection over classes 0, 3, 5, 6 and 7 and stop the walk at
// most others. Classes 10 and 11 keep the no-op, so the walk passes over them.
const FollowUps k7_move_f = with(
    with(with(with(with(kNoFollowUps, {0, 3}, cmd_ptr_highlight_anchor, cmd_ptr_select_extend), {4},
                   cmd_ptr_select_fill_range, cmd_ptr_stop_walk),
              {5, 6}, cmd_ptr_select_rehighlight, cmd_ptr_select_extend_alt),
         {7}, cmd_ptr_select_rehighlight, cmd_ptr_select_extend),
    {1, 2, 8, 9, 12, 13}, cmd_ptr_noop, cmd_ptr_stop_walk);
const Actions k7_release = actions(cmd_ptr_release_unavailable, 1);
const FollowUps k7_release_f = follow(cmd_ptr_selection_clear, cmd_ptr_selection_clear);

const PointerStateRow kKind7[] = {
    {key(1, 0), k7_press.data(), k7_press_f.data()},     {key(1, 1), k7_idle.data(), kNoFollowUps.data()},
    {key(1, 2), k7_idle.data(), kNoFollowUps.data()},    {key(1, 3), k7_idle.data(), kNoFollowUps.data()},
    {key(2, 1), k7_selecting.data(), k7_same_f.data()},  {key(2, 2), k7_selecting.data(), k7_move_f.data()},
    {key(2, 3), k7_release.data(), k7_release_f.data()}, {0, nullptr, nullptr}};

// Kind 9.
const Actions k9_press = with(actions(cmd_ptr_idle_kind9, 1), {1}, cmd_ptr_marker_pick, 2);
const FollowUps k9_press_f = with(kNoFollowUps, {1}, cmd_ptr_selection_highlight, cmd_ptr_selection_highlight);
// Tracking is limited to class 1; the pointer over another class takes the highlight off but stays
// in state 2, so coming back can light it again.
const Actions k9_move = with(actions(cmd_ptr_marker_unhighlight, 2), {1}, cmd_ptr_marker_track, 2);
const FollowUps k9_move_f = with(follow(cmd_ptr_marker_unhighlight, cmd_ptr_marker_unhighlight), {1},
                                 cmd_ptr_marker_track, cmd_ptr_marker_track);
const Actions k9_release = with(actions(cmd_ptr_noop, 1), {1}, cmd_ptr_release_unavailable_2, 1);
const FollowUps k9_release_f = with(kNoFollowUps, {1}, cmd_ptr_marker_release, cmd_ptr_marker_release);
const Actions k9_idle_1 = actions(cmd_ptr_noop, 1), k9_idle_2 = actions(cmd_ptr_noop, 1),
              k9_idle_3 = actions(cmd_ptr_noop, 1);

const PointerStateRow kKind9[] = {
    {key(1, 0), k9_press.data(), k9_press_f.data()},     {key(1, 1), k9_idle_1.data(), kNoFollowUps.data()},
    {key(1, 2), k9_idle_2.data(), kNoFollowUps.data()},  {key(1, 3), k9_idle_3.data(), kNoFollowUps.data()},
    {key(2, 1), k7_selecting.data(), kNoFollowUps.data()}, {key(2, 2), k9_move.data(), k9_move_f.data()},
    {key(2, 3), k9_release.data(), k9_release_f.data()}, {0, nullptr, nullptr}};

// Kind 6.
const Actions k6_press =
    with(actions(cmd_ptr_noop, 1), {0, 1, 3, 4, 5, 6}, cmd_ptr_select_start, 2);
// Used for moves in state 1. Those rows pair it with k7_selecting, so such a move already leads to
// state 2 without a press.
const FollowUps k6_idle_move_f = with(kNoFollowUps, {0, 3, 4, 5, 6, 7}, cmd_ptr_highlight_hit, cmd_ptr_noop);
const FollowUps k6_same_f = with(kNoFollowUps, {0, 1, 3, 5, 6, 7, 8}, cmd_ptr_highlight_hit, cmd_ptr_noop);
const FollowUps k6_move_f = with(kNoFollowUps, {0, 1, 3, 4, 5, 6}, cmd_ptr_highlight_anchor, cmd_ptr_select_extend);
// State 3 has no row in kKind6, so after a release further events fail until the phase is set
// elsewhere.
const Actions k6_release = actions(cmd_ptr_release_done, 3);

const PointerStateRow kKind6[] = {
    {key(1, 0), k6_press.data(), kNoFollowUps.data()},      {key(1, 1), k7_selecting.data(), k6_idle_move_f.data()},
    {key(1, 2), k7_selecting.data(), k6_idle_move_f.data()}, {key(1, 3), k7_idle.data(), kNoFollowUps.data()},
    {key(2, 1), k7_selecting.data(), k6_same_f.data()},      {key(2, 2), k7_selecting.data(), k6_move_f.data()},
    {key(2, 3), k6_release.data(), kNoFollowUps.data()},     {0, nullptr, nullptr}};

// A new kind needs its entry before the closing zero, and cmd_pointer_row looks at no more than
// six tables of ten rows.
const PointerKindTable kTables[] = {{7, kKind7}, {9, kKind9}, {6, kKind6}, {0, nullptr}};

// The first bit of the order that is set.
int32_t first_of(int32_t bits, std::initializer_list<int> order) {
  for (int b : order)
    if (bits & (1 << b)) return b;
  // 14 is one past the last class, and cmd_pointer_class turns it into an error.
  return 14;
}

int32_t class_word(int32_t c) { return c * 16; }

ContentObjectRecord* record_of(EngObj* object) {
  return object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
}

}  // namespace

const PointerKindTable* cmd_pointer_tables() { return kTables; }

// Returns null for an unknown kind and for a state and event without a row, for example a press in
// state 2, which none of the tables lists.
const PointerStateRow* cmd_pointer_row(uint8_t kind, uint8_t state, uint8_t event) {
  for (int i = 0; i < 6 && kTables[i].kind; ++i) {
    if (kTables[i].kind != kind) continue;
    for (int r = 0; r < 10 && kTables[i].rows[r].key; ++r)
      if (kTables[i].rows[r].key == key(state, event)) return &kTables[i].rows[r];
    return nullptr;
  }
  return nullptr;
}

// Reduces a set of hit bits to one class, or to a negative error the callers test for. A single
// bit is its own class. With several bits the kind's priority order decides: 0x12, bits 1 and 4,
// gives class 4 for kind 6 but class 1 for kind 7.
int32_t cmd_pointer_class(uint8_t kind, int32_t bits) {
  bits &= 0x3FFF;
  if (!bits) return ZK_ERR_GENERAL;
  int32_t c = 14;
  // Clearing the lowest set bit leaves 0 only when one bit was set, and zero itself was turned
  // away above, which __builtin_ctz requires.
  if ((bits & (bits - 1)) == 0) {
    c = __builtin_ctz(uint32_t(bits));
  } else if (kind == 6) {
    c = first_of(bits, {2, 12, 10, 11, 8, 9, 7, 5, 6, 0, 4, 3, 1});
  } else if (kind == 9) {
    // The order leaves out some classes on purpose of the lookup: bits 5 and 6 together match none
    // of them, so the result is 14 and then ZK_ERR_GENERAL.
    c = first_of(bits, {1, 10, 2, 11, 4, 3});
  } else if (kind == 7) {
    c = first_of(bits, {1, 10, 11, 2, 9, 4, 3});
  } else {
    c = 4;
  }
  return c < kClasses ? c : ZK_ERR_GENERAL;
}

// As a trace, take kind 7 in state 1. A 272 on class 3 starts the selection and moves to state 2.
// A 273 on another character is then event 2, whose follow-ups highlight the anchor or extend the
// selection according to the flag.
int32_t cmd_pointer_walk(EngObj* object, uint16_t code, int16_t x, int16_t y) {
  ContentObjectRecord* rec = record_of(object);
  ViewerRecord* v = rec ? rec->viewer : nullptr;
  SelectionState* sel = rec ? rec->selection : nullptr;
  if (!v || !sel) return ZK_ERR_STEP_FAILED;
  ZkEngineContext* ctx = object->context;
  uint8_t event = 0;
  if (code == 272) {
    event = 0;
  } else if (code == 273) {
    int32_t same = 0;
    // A move is measured against the point of the last successful press, so jitter inside one
    // character stays event 1 and does not count as leaving it.
    if (cmd_points_on_same_char(ctx, v, rec->press_point, x, y, &same) != ZK_OK) return ZK_ERR_STEP_FAILED;
    event = same ? 1 : 2;
  } else if (code == 274) {
    event = 3;
  } else {
    return ZK_ERR_STEP_FAILED;
  }
  HitResult* hit = cmd_hit_result_new(ctx);
  if (!hit) return ZK_ERR_STEP_FAILED;
  int32_t r = cmd_hit_test(ctx, v, hit, x, y) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  const int32_t c = r == ZK_OK ? cmd_pointer_class(rec->kind, hit->kind) : ZK_ERR_GENERAL;
  // A failed hit test or a hit without a class gives a negative c and so no row; c is used as an
  // array index only after that.
  const PointerStateRow* row = c >= 0 ? cmd_pointer_row(rec->kind, sel->phase, event) : nullptr;
  if (!row) r = ZK_ERR_STEP_FAILED;
  if (r == ZK_OK && row->actions[c].handler(ctx, v, hit, class_word(c)) != ZK_OK) r = ZK_ERR_STEP_FAILED;
  int32_t flag = 0;
  // Asked after the action, since a press may just have set the selection start that the point is
  // compared with.
  if (r == ZK_OK && cmd_point_off_selection_start(ctx, v, x, y, &flag) != ZK_OK) r = ZK_ERR_STEP_FAILED;
  // On such a move kind 9 skips the element walk and gives only the hit its follow-up.
  const bool own_only = event == 2 && (rec->kind == 9 || rec->kind == 10);
  if (r == ZK_OK && !own_only) {
    ZkPtrArray elements{};
    if (eng_ptrarray_init(ctx, &elements, 0, 5) != ZK_OK ||
        cmd_collect_selection_elements(ctx, v, &elements) != ZK_OK) {
      r = ZK_ERR_STEP_FAILED;
    }
    bool stopped = false;
    for (uint32_t i = 0; r == ZK_OK && !stopped && i < elements.count; ++i) {
      auto* e = static_cast<HitResult*>(elements.items[i]);
      const int32_t ec = e ? cmd_pointer_class(rec->kind, e->kind) : ZK_ERR_GENERAL;
      // Elements without a class are skipped and do not fail the walk.
      if (ec < 0) continue;
      const PointerFollowUpEntry& f = row->follow_ups[ec];
      const int32_t fr = (flag ? f.flagged : f.plain)(ctx, v, e, flag ? flag : class_word(ec));
      // A stop ends the loop without an error, so the steps after it still run.
      if (fr == kPointerStopWalk) stopped = true;
      else if (fr != ZK_OK) r = ZK_ERR_STEP_FAILED;
    }
    // The collected hit results belong to this function. They are freed even after a stop or an
    // error, and before the array that holds their pointers.
    for (uint32_t i = 0; i < elements.count; ++i) cmd_hit_result_free(ctx, static_cast<HitResult*>(elements.items[i]));
    eng_ptrarray_free(ctx, &elements);
    if (r == ZK_OK && flag && cmd_ptr_select_mark_range(ctx, v, hit, 0) != ZK_OK) r = ZK_ERR_STEP_FAILED;
  }
  // On a move of the other kinds the hit gets no follow-up of its own.
  if (r == ZK_OK && (event != 2 || own_only)) {
    const PointerFollowUpEntry& f = row->follow_ups[c];
    const int32_t fr = (flag ? f.flagged : f.plain)(ctx, v, hit, flag ? flag : class_word(c));
    if (fr != ZK_OK && fr != kPointerStopWalk) r = ZK_ERR_STEP_FAILED;
  }
  if (r == ZK_OK) {
    // After an error the phase stays as it was, so the next event is looked up from the same
    // state.
    sel->phase = uint8_t(row->actions[c].next_state);
    if (event == 0) rec->press_point[0] = x, rec->press_point[1] = y;
  }
  cmd_hit_result_free(ctx, hit);
  return r;
}

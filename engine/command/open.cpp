// Commands 17 and 18: opening a book into a content object and closing it.
#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/markup/zkmarkup.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"

namespace {

// Opening builds a viewer, frame and style on the content object, opens the book, applies the
// caller's settings and start place, and lays out the first page. A failing step undoes the work
// through open_cleanup, and the record's kind becomes nonzero only at the end of a successful
// open. Closing can report the current place, then saves the history and releases the records, the
// document and the viewer. The settings code is shared with callers outside the open, and a
// separate check looks at a file's book kind without opening it here.
ContentObjectRecord* record_of(EngineContentObject* object) {
  return static_cast<ContentObjectRecord*>(object->record);
}

// The kind-6 record, the view frame and the style record.
void release_sub_records(ZkEngineContext* ctx, ContentObjectRecord* rec) {
  if (rec->selection) cmd_typed_array_free(ctx, rec->selection, kTypeDesc10, 1);
  if (rec->frame) cmd_frame_free(ctx, rec->frame);
  if (rec->style) cmd_typed_array_free(ctx, rec->style, kTypeDesc8, 1);
  // The pointers are cleared so that a second call finds nothing left to free.
  rec->selection = nullptr;
  rec->frame = nullptr;
  rec->style = nullptr;
}

// Gives back everything the open made; the object ends closed.
void open_cleanup(EngineContentObject* object, EngineValueRecord* start) {
  ZkEngineContext* ctx = object->context;
  ContentObjectRecord* rec = record_of(object);
  // The start value belongs to the open and not to the record, so it has to be handed in; null
  // means none was made yet.
  if (start) cmd_value_free(ctx, start);
  release_sub_records(ctx, rec);
  cmd_viewer_free(ctx, rec->viewer);
  rec->viewer = nullptr;
  // The viewer has just been freed, so the context must not keep it as its current one.
  cmd_viewer_set_current(ctx, nullptr);
  rec->kind = 0;
}

// Members of the host-callback record by their setters; 8 only when 11 does
// not take its slot. Member 13 is the object callback, called with the
// open record's host data.
int32_t store_host_callbacks(ZkEngineContext* ctx, ViewerRecord* v, const ReqHostCallbacks* cb, void* host_data) {
  void* const* m = cb->members - 1;  // members are counted from 1
  auto ok = [](int32_t r) { return r == ZK_OK; };
  if (!ok(cmd_viewer_set_host_pair(ctx, v, m[5], m[6]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_callback_1(ctx, v, m[1]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_view_set_callback(ctx, v, reinterpret_cast<PageStateNotifier>(m[2])))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_host_value_1(ctx, v, m[7]))) return ZK_ERR_VIEW_FRAME;
  // Members 8 and 11 share one slot. With member 11 set, 8 is skipped and 11 is stored further
  // down; with member 11 null, 8 is stored even if it is null too.
  if (!m[11] && !ok(cmd_viewer_set_callback_6(ctx, v, m[8]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_callback_2(ctx, v, m[3]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_host_value_2(ctx, v, m[9]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_callback_4(ctx, v, m[10]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_callback_3(ctx, v, m[4]))) return ZK_ERR_VIEW_FRAME;
  if (m[11] && !ok(cmd_viewer_set_callback_6(ctx, v, m[11]))) return ZK_ERR_VIEW_FRAME;
  if (!ok(cmd_viewer_set_callback_5(ctx, v, m[12]))) return ZK_ERR_VIEW_FRAME;
  // These two are plain assignments made last, so a failing setter above leaves them as they were.
  v->object_callback = reinterpret_cast<HostObjectCallback>(m[13]);
  v->object_callback_user = host_data;
  return ZK_OK;
}

// Steps 2 to 5: everything the viewer holds before the book is opened.
int32_t prepare(EngineContentObject* object, const EngineOpenParams* p) {
  ZkEngineContext* ctx = object->context;
  ContentObjectRecord* rec = record_of(object);
  // The viewer comes first, since the callbacks, names and options below are all stored on it.
  if (cmd_obj_viewer_renew(object) != ZK_OK) return ZK_ERR_VIEW_FRAME;
  cmd_viewer_set_current(ctx, rec->viewer);
  if (cmd_obj_frame_renew(object) != ZK_OK || cmd_obj_style_renew(object) != ZK_OK) return ZK_ERR_VIEW_FRAME;
  // Read the pointer only after the renewal, which replaces the viewer in the record.
  ViewerRecord* v = rec->viewer;
  if (p->host_callbacks) {
    if (int32_t r = store_host_callbacks(ctx, v, p->host_callbacks, p->host_data); r != ZK_OK) return r;
  }
  if (cmd_viewer_set_name_b(ctx, v, p->name_a, p->name_a_value) != ZK_OK ||
      cmd_viewer_set_name_a(ctx, v, p->name_b, p->name_b_value) != ZK_OK ||
      cmd_viewer_set_locator(ctx, v, p->locator) != ZK_OK)
    return ZK_ERR_VIEW_FRAME;
  // An option of 0 means none was asked for, and the viewer keeps its own default.
  if (p->viewer_option != 0 && cmd_viewer_set_option16a(ctx, v, p->viewer_option) != ZK_OK)
    return ZK_ERR_VIEW_FRAME;
  if (cmd_viewer_set_name16(ctx, v, p->name) != ZK_OK) return ZK_ERR_VIEW_FRAME;
  if (const ReqViewSettings* s = p->view_settings) {
    // The second size and table42 are set before the book is opened, and cmd_apply_view_settings
    // sets them again afterwards. A failing size gives ZK_ERR_STEP_FAILED, unlike the other steps,
    // and cmd_open_content returns that code unchanged.
    if ((s->flags & 0x4000000) && cmd_viewer_set_option16b(ctx, v, s->second_size) != ZK_OK)
      return ZK_ERR_STEP_FAILED;
    if (s->table42 && cmd_doc_set_table42(ctx, v, s->table42) != ZK_OK) return ZK_ERR_VIEW_FRAME;
  }
  return ZK_OK;
}

// Step 9: the place the first page starts at, or null for the book's start.
int32_t start_value(EngineContentObject* object, const EngineOpenParams* p, EngineValueRecord** out) {
  ZkEngineContext* ctx = object->context;
  *out = nullptr;
  const ReqPositionEntry* pos = p->position;
  ViewerRecord* viewer = record_of(object)->viewer;
  int32_t mark_offset = 0, mark_flow = 0;
  bool use_mark = false;
  // A position given by the caller wins over the resume mark, which is looked at only when
  // name_a_value is 1.
  if (!pos && p->name_a_value == 1 && cmd_mark_is_valid(ctx, viewer, 0) == 1) {
    int16_t pair[2] = {0, 0};
    // A mark that cannot be read is no error: the book then opens at its start.
    use_mark = cmd_mark_get(ctx, viewer, 0, &mark_offset, &mark_flow, pair, nullptr) == ZK_OK;
  }
  if (!pos && !use_mark) return ZK_OK;
  EngineValueRecord* v = cmd_value_new(ctx);
  if (!v) return ZK_ERR_STEP_FAILED;
  *out = v;
  // A mark supplies just the first and third members; the others stay as cmd_value_new left them.
  if (use_mark) {
    v->first = mark_flow;
    v->third = mark_offset;
    return ZK_OK;
  }
  v->first = pos->position;
  v->third = pos->third_value;
  // The entry index counts only when the position is 0. Position 0 with entry 3 starts at the
  // value looked up for entry 3, while position 120 with entry 3 stays at 120. The caller already
  // holds the record here, so open_cleanup frees it if the lookup fails.
  if (pos->position == 0 && pos->entry_index != -1) {
    if (cmd_item_entry_value(ctx, viewer, pos->entry_index, &v->first) != ZK_OK) return ZK_ERR_STEP_FAILED;
  }
  v->fourth = static_cast<uint16_t>(pos->fourth_value);
  v->fifth = static_cast<uint16_t>(pos->fifth_value);
  v->extra = static_cast<uint16_t>(pos->extra_value);
  v->second = pos->second_value;
  return ZK_OK;
}

// Steps 7 to 10, after the book is open.
int32_t place_and_set(EngineContentObject* object, const EngineOpenParams* p, EngineValueRecord** start) {
  ZkEngineContext* ctx = object->context;
  ContentObjectRecord* rec = record_of(object);
  ViewerRecord* v = rec->viewer;
  if (cmd_doc_set_user_value(ctx, v, p->host_data) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // Without a rectangle from the caller the view is 240 by 320 at the origin.
  int16_t r4[4] = {0, 0, 240, 320};
  if (p->rectangle) {
    r4[0] = p->rectangle->x;
    r4[1] = p->rectangle->y;
    r4[2] = p->rectangle->width;
    r4[3] = p->rectangle->height;
  }
  for (int i = 0; i < 4; ++i) rec->saved_rect[i] = r4[i];
  if (cmd_view_set_frame(object, rec->frame, r4[0], r4[1], r4[2], r4[3]) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // White behind black text is the starting point; it is set before the caller's settings so that
  // their colours can replace it.
  if (cmd_vs_set_back_colour(ctx, rec->style, 255, 255, 255) != ZK_OK ||
      cmd_vs_set_text_colour(ctx, rec->style, 0, 0, 0) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  if (rec->activate_switch == 1 && cmd_obj_activate_view(object) != ZK_OK) return ZK_ERR_STEP_FAILED;
  if (p->view_settings && cmd_apply_view_settings(object, p->view_settings, rec->style) != ZK_OK)
    return ZK_ERR_STEP_FAILED;
  // Calculated after the book is open, because marks and entries are read through the viewer.
  if (start_value(object, p, start) != ZK_OK) return ZK_ERR_STEP_FAILED;
  // A viewer that resumes at the resume mark has the user-data file's save
  // keep it at the page shown last.
  if (v->document) v->document->udt_save_mode = p->name_a_value == 1 ? 1 : 0;
  // From here on ok carries the result along: after the first failure the remaining setters are
  // skipped and the function returns ZK_ERR_STEP_FAILED.
  bool ok = cmd_doc_set_draw_mask(ctx, v, 254) == ZK_OK;
  if (ok && rec->switch_first == 1) ok = cmd_doc_set_switch_a(ctx, v, 1) == ZK_OK;
  if (ok && (p->option_flags & 0x4)) ok = cmd_doc_set_tristate(ctx, v, 1) == ZK_OK;
  if (ok && (p->option_flags & 0x10)) ok = cmd_doc_set_option_b(ctx, v, 1) == ZK_OK;
  if (ok) ok = cmd_doc_set_link_mode(ctx, v, p->link_flags) == ZK_OK;
  // The two bytes count only as a pair: 3 and 0 would be ignored, 3 and 1 are set.
  if (ok && p->document_bytes[0] != 0 && p->document_bytes[1] != 0)
    ok = cmd_doc_set_byte_pair(ctx, v, p->document_bytes[0], p->document_bytes[1]) == ZK_OK;
  if (ok && p->document_value != 0) ok = cmd_doc_set_option16(ctx, v, p->document_value) == ZK_OK;
  int32_t db = 0;
  if (ok) ok = cmd_view_doc_flag(ctx, v, &db) == ZK_OK;
  // Stored on failure as well, when it is 0 unless the flag was read.
  rec->db_backed = db;
  if (ok && (p->option_flags & kOpenRestricted)) ok = cmd_doc_set_defer_layout(ctx, v, 1) == ZK_OK;
  return ok ? ZK_OK : ZK_ERR_STEP_FAILED;
}

}  // namespace

int32_t cmd_open_result_map(int32_t r) {
  switch (r) {
    case ZK_ERR_CHARSET: return ZK_ERR_OPEN_CHARSET;
    case ZK_ERR_BOOK_FORMAT: return ZK_ERR_OPEN_FORMAT;
    case ZK_ERR_BOOK_DATA: return ZK_ERR_OPEN_DATA;
    case ZK_ERR_BOOK_PART: return ZK_ERR_OPEN_PART;
    case ZK_ERR_VERSION: return ZK_ERR_OPEN_VERSION;
    case ZK_ERR_BOOK_OLD: return ZK_ERR_OPEN_OLD_FORMAT;
    // A file that will not open is reported with the same code as a null argument, so the caller
    // cannot tell the two apart.
    case ZK_ERR_NULL_ARGUMENT:
    case ZK_ERR_FILE_OPEN: return ZK_ERR_NULL_ARGUMENT;
    // Results without a case of their own, running out of memory among them, end up here.
    default: return ZK_ERR_STEP_FAILED;
  }
}

int32_t cmd_open_content(EngObj* object, void* argument) {
  auto* p = static_cast<EngineOpenParams*>(argument);
  if (!p) return ZK_ERR_NULL_ARGUMENT;
  EngineValueRecord* start = nullptr;
  if (cmd_open_params_check(p) != ZK_OK) {
    open_cleanup(object, start);
    return ZK_ERR_NULL_ARGUMENT;
  }
  // The code from prepare is returned as it is, while the codes from cmd_doc_open go through
  // cmd_open_result_map.
  if (int32_t r = prepare(object, p); r != ZK_OK) {
    open_cleanup(object, start);
    return r;
  }
  ZkEngineContext* ctx = object->context;
  ContentObjectRecord* rec = record_of(object);
  ViewerRecord* v = rec->viewer;
  // The access string goes to the open only to be length-checked there.
  if (int32_t r = cmd_doc_open(ctx, v, p->path, p->access); r != ZK_OK) {
    open_cleanup(object, start);
    return cmd_open_result_map(r);
  }
  int32_t r = place_and_set(object, p, &start);
  // The layout needs the frame, style and start place that place_and_set has just filled, so it
  // runs only if that succeeded.
  if (r == ZK_OK) r = cmd_doc_first_layout(ctx, v, rec->frame, rec->style, start) == ZK_OK ? ZK_OK : ZK_ERR_STEP_FAILED;
  if (r != ZK_OK) {
    // open_cleanup frees the viewer but does not close its document, so the close has to come
    // first.
    cmd_doc_close(ctx, v);
    open_cleanup(object, start);
    return ZK_ERR_STEP_FAILED;
  }
  // The layout is the last user of the start value; on the failing paths open_cleanup frees it
  // instead.
  if (start) cmd_value_free(ctx, start);
  // The book's viewer state, once its first page is laid out; a missing or
  // damaged file leaves the defaults, so the result does not stop the open.
  doc_state_load(ctx, v->document);
  // Set only now, so a failed open leaves the kind at 0. Kind 15 also makes cmd_position_and_close
  // skip reading the place.
  rec->kind = (p->option_flags & kOpenRestricted) ? 15 : 1;
  // From here on the image book's own dispatcher serves the object.
  if (DbDocumentState* db = v->document->db_state; v->document->kind == 1 && db && db->image_part == 1)
    rec->mode_word = 1;
  return ZK_OK;
}

int32_t cmd_position_and_close(EngObj* object, void* argument) {
  ZkEngineContext* ctx = object->context;
  ContentObjectRecord* rec = record_of(object);
  // The old kind is kept because cmd_kind_records_release below needs it after the record has been
  // set to 0.
  uint8_t kind = rec->kind;
  rec->kind = 0;
  if (rec->viewer) cmd_viewer_set_current(ctx, rec->viewer);
  auto* pos = static_cast<ReqPositionEntry*>(argument);
  int32_t result = ZK_OK;
  bool to_close = false;
  // The place is read before anything is released, since it comes from the viewer. Passing no
  // argument closes without reporting one.
  if (kind != 15 && pos) {
    EngineValueRecord* value = cmd_value_new(ctx);
    int32_t db = 0;
    bool ok = value && cmd_view_current_value(ctx, rec->viewer, value) == ZK_OK;
    if (ok) {
      // The caller's entry is filled as soon as the place is known, so it may hold new values even
      // if a later step fails. The second and extra values and the entry index are not written.
      pos->position = value->first;
      pos->third_value = value->third;
      pos->fourth_value = static_cast<int16_t>(value->fourth);
      pos->fifth_value = static_cast<int16_t>(value->fifth);
      ok = cmd_view_doc_flag(ctx, rec->viewer, &db) == ZK_OK;
    }
    // The extra data is asked for only when the document flag is 0 and the caller gave room for
    // it.
    if (ok && db == 0 && pos->data) ok = cmd_view_part_command(ctx, rec->viewer, 512, pos->data) == ZK_OK;
    if (value) cmd_value_free(ctx, value);
    // Failing to read the place does not stop the close; it changes the result and the kind passed
    // to the release below.
    if (!ok) {
      result = ZK_ERR_STEP_FAILED;
      to_close = true;
    }
  }
  if (!to_close) {
    int32_t r = cmd_kind_records_release(object, kind);
    // An aborted release counts as done, and the same holds for the document close below.
    if (r != ZK_OK && r != ZK_ERR_ABORTED) result = ZK_ERR_STEP_FAILED;
  } else {
    // The lists and the panel go also when the place could not be read.
    cmd_kind_records_release(object, 0);
  }
  // The sub-records go on every path: nothing else would give them back.
  release_sub_records(ctx, rec);
  if (rec->viewer) {
    // The viewer state is written while the document is still open.
    if (rec->viewer->document) {
      eng_history_save(ctx, rec->viewer->document);
      doc_glyph_sets_close_book(ctx);
    }
    // The document is closed through the viewer, so the viewer may be freed only afterwards.
    int32_t r = cmd_doc_close(ctx, rec->viewer);
    if (r != ZK_OK && r != ZK_ERR_ABORTED) result = ZK_ERR_STEP_FAILED;
    cmd_viewer_free(ctx, rec->viewer);
    rec->viewer = nullptr;
    cmd_viewer_set_current(ctx, nullptr);
  }
  // A failure code here does not mean the object is still open: the viewer and the sub-records are
  // gone on every path.
  return result;
}

namespace {

// Collects the results of the setters whose failure ends the apply; the
// others are called without looking at their result.
struct Apply {
  bool ok = true;
  // Once false, ok stays false. The setter has already run by the time its result arrives here, so
  // skipping later setters is left to the tests of ok at the call sites.
  void must(int32_t r) { ok = ok && r == ZK_OK; }
};

}  // namespace

// Settings are applied one after another with no rollback: when a required setter fails, the
// earlier changes remain and the rest are skipped.
int32_t cmd_apply_view_settings(EngineContentObject* object, const ReqViewSettings* s, ViewSettingsRecord* style) {
  if (!s) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  ViewerRecord* v = record_of(object)->viewer;
  const uint32_t f = s->flags;
  Apply a;
  // A setting is applied if its bit is set and nothing required has failed yet.
  auto on = [&](uint32_t bit) { return (f & bit) != 0 && a.ok; };
  auto one = [](int32_t value) { return static_cast<uint8_t>(value == 1 ? 1 : 0); };
  if (on(0x2000)) cmd_vs_set_font_name(ctx, style, s->style_name);
  if (on(0x1)) cmd_vs_set_word_d(ctx, style, s->first_size);
  if (on(0x4000000)) a.must(cmd_viewer_set_option16b(ctx, v, s->second_size));
  if (on(0x2)) a.must(cmd_vs_set_binding_flag(ctx, style, one(s->switch_2)));
  if (on(0x8)) a.must(cmd_vs_set_flag3(ctx, style, s->switch_8 == 1 ? 8 : 0));
  // A direction code above 2 is passed over without an error.
  if (on(0x10) && s->direction_code <= 2) cmd_vs_set_mode3(ctx, style, s->direction_code);
  // This switch, like those for 0x4000 and 0x40000, can only be turned on here; another value
  // leaves the style as it is. The switch for 0x40 is written both ways.
  if (on(0x20) && s->switch_20 == 1) cmd_vs_set_switch_d(ctx, style, 1);
  if (on(0x40)) a.must(cmd_vs_set_switch_e(ctx, style, s->switch_40 != 0 ? 1 : 0));
  if (on(0x4000) && s->switch_4000 == 1) a.must(cmd_vs_set_switch_a(ctx, style, 1));
  if (on(0x40000) && s->switch_40000 == 1) a.must(cmd_vs_set_switch_b(ctx, style, 1));
  // The rate is stored in tenths of a percent: 85 becomes 850, and -1 stands for 100 percent,
  // 1000.
  if (on(0x1000)) a.must(cmd_vs_set_rate(ctx, style, s->percentage == -1 ? 1000 : s->percentage * 10));
  if (on(0x4)) cmd_vs_set_word_a(ctx, style, s->first_spacing);
  if (on(0x100)) cmd_vs_set_word_b(ctx, style, s->second_spacing);
  if (on(0x200)) cmd_vs_set_word_c(ctx, style, s->alignment);
  if (on(0x400)) cmd_vs_set_switch_c(ctx, style, s->switch_400 != 0 ? 1 : 0);
  using ColourSetter = int32_t (*)(ZkEngineContext*, ViewSettingsRecord*, uint8_t, uint8_t, uint8_t);
  auto colour = [&](bool wanted, ColourSetter setter, const ReqColour& c) {
    if (wanted && a.ok) setter(ctx, style, c.red, c.green, c.blue);
  };
  // Bit 0x800 sets all three colours at once, while 0x8000, 0x10000 and 0x20000 each set a single
  // one.
  colour(on(0x800) || on(0x8000), cmd_vs_set_text_colour, s->first_colour);
  colour(on(0x800) || on(0x10000), cmd_vs_set_back_colour, s->second_colour);
  colour(on(0x800) || on(0x20000), cmd_vs_set_third_colour, s->third_colour);
  // The tables have no flag bit; a non-null pointer is what asks for them.
  if (a.ok && s->table10) a.must(cmd_doc_set_table10(ctx, v, s->table10));
  if (on(0x200000)) a.must(cmd_doc_set_option_c(ctx, v, s->switch_200000 != 0 ? 1 : 0));
  if (on(0x400000)) a.must(cmd_vs_set_switch_f(ctx, style, s->switch_400000 != 0 ? 1 : 0));
  if (on(0x1000000)) a.must(cmd_doc_set_local_image(ctx, v, s->local_image_name));
  if (a.ok && s->table6) a.must(cmd_doc_set_table6(ctx, v, s->table6));
  if (a.ok && s->table4) a.must(cmd_doc_set_table4(ctx, v, s->table4));
  if (a.ok && s->table42) a.must(cmd_doc_set_table42(ctx, v, s->table42));
  if (on(0x800000)) {
    // Any nonzero count is stored as 1: a count of 5 with value 7 gives 1 and 7, and a count of 0
    // gives 0 and 0 whatever the value.
    uint16_t count = s->count == 0 ? 0 : 1;
    a.must(cmd_vs_set_count(ctx, style, count));
    if (a.ok) a.must(cmd_vs_set_count_flag(ctx, style, count == 1 ? s->count_value : 0));
  }
  if (on(0x8000000)) a.must(cmd_vs_set_switch_g(ctx, style, s->switch_8000000 != 0 ? 1 : 0));
  return a.ok ? ZK_OK : ZK_ERR_STEP_FAILED;
}

int32_t cmd_open_check_16(EngObj* object, void* argument, void* out) {
  auto* p = static_cast<EngineOpenParams*>(argument);
  if (!p || !out || cmd_open_params_check(p) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  ZkEngineContext* ctx = object->context;
  // The probe viewer is not passed to the kind test; failing to make or free it fails the whole
  // check.
  ViewerRecord* probe = cmd_viewer_new(ctx);
  if (!probe) return ZK_ERR_STEP_FAILED;
  int kind = eng_book_kind_of_file(ctx, p->path);
  int32_t result = ZK_OK;
  // Kind 0 is a failure only when memory ran out, and then the out value is not written. Otherwise
  // the answer is 1 for kind 2 and 0 for the rest, an unrecognised file included.
  if (kind == 0 && ctx->globals->last_error == ZK_ERR_NO_MEMORY) result = ZK_ERR_STEP_FAILED;
  else *static_cast<int32_t*>(out) = kind == 2 ? 1 : 0;
  if (cmd_viewer_free(ctx, probe) != ZK_OK) result = ZK_ERR_STEP_FAILED;
  return result;
}

// Opening a book in the engine: profile, format check, declared character
// sets, user data and the section's index; the plain-text opener.
#include <cstdlib>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"

namespace {

constexpr const char* kProfileName = "profile.txt";
constexpr uint32_t kPlainWindow = 8192;

// The size of a member of the book, or a negative code; a missing member
// is an answer here, so what the size query records of it is undone.
int32_t quiet_size(ZkEngineContext* ctx, uint32_t content_id, const char* name) {
  ZkEngineGlobals* g = ctx->globals;
  if (!g->book_resources) return -1;
  ViewerRecord* v = g->viewer;
  int32_t saved_status = v ? v->abort_status : 0;
  uint8_t saved_missing = v ? v->missing_resource : 0;
  int32_t size = eng_resource_size(ctx, content_id, name);
  if (v && size < 0) {
    v->abort_status = saved_status;
    v->missing_resource = saved_missing;
  }
  return size;
}

// A book that asks for its flows to be laid out in region boxes says so in
// the document's setting record (bit 0x40), which entering a flow reads.
int ask_placement(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!d->setting_record) {
    d->setting_record =
        static_cast<DocSettingRecord*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(DocSettingRecord)));
    if (!d->setting_record) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
  }
  d->setting_record->flags |= 0x40;
  return ZK_OK;
}

// Reads the book's profile into the document's header profile; a book
// without one keeps the defaults.
int read_profile(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkEngineGlobals* g = ctx->globals;
  if (!d->header_profile) {
    d->header_profile = static_cast<BookProfile*>(eng_pool_calloc(&g->pool, 1, sizeof(BookProfile)));
    if (!d->header_profile) {
      g->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
  }
  eng_profile_free(ctx, d->header_profile);
  eng_profile_init(d->header_profile);
  d->epub = d->header_profile->epub_content;
  // A book without a profile is no error.
  int32_t size = quiet_size(ctx, d->content_kind, kProfileName);
  if (size <= 0) return ZK_OK;
  if (size > 1 << 20) return ZK_ERR_DATA_PART;  // a profile is a few lines
  auto* text = static_cast<char*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(size) + 1));
  if (!text) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int32_t got = eng_resource_read(ctx, d->content_kind, kProfileName, 0, reinterpret_cast<uint8_t*>(text),
                                  static_cast<uint32_t>(size));
  int r = got == size ? eng_profile_read(ctx, d->header_profile, text, size) : ZK_ERR_DATA_PART;
  eng_pool_free(&g->pool, text);
  if (r == ZK_OK) d->epub = d->header_profile->epub_content;
  if (r == ZK_OK && d->header_profile->object_placement) r = ask_placement(ctx, d);
  return r;
}

// A book held in a BVF container is read through the container layer,
// unless the host installed a reader of its own.
int install_container_reader(ZkEngineContext* ctx, DocumentRecord* d) {
  ZkEngineGlobals* g = ctx->globals;
  bool ours = g->book_resources == &kBvfBookResources;
  if (!ours && (g->book_resources || g->book_format)) return ZK_OK;
  if (!bvf_path_is_container(d->path)) return ZK_OK;
  return bvf_book_reader_install(ctx, d->path);
}

// The character sets a container declares become the document's list; a
// container that names none (or a host's own reader) declares nothing.
int read_declared_charsets(ZkEngineContext* ctx, DocumentRecord* d) {
  if (d->charsets || ctx->globals->book_resources != &kBvfBookResources) return ZK_OK;
  char name[256];
  if (bvf_book_reader_charsets(ctx, name) != ZK_OK || !name[0]) return ZK_OK;
  eng_pool_free(&ctx->globals->pool, d->declared_charsets);
  d->charsets = d->declared_charsets = eng_strdup(ctx, name);
  if (d->charsets) return ZK_OK;
  ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return ZK_ERR_NO_MEMORY;
}

// The book's user-data file (marks, notes); the viewer state follows the
// first layout (the open command reads it).
int load_side_files(ZkEngineContext* ctx, DocumentRecord* d) {
  // A user-data file that cannot be read is replaced by a fresh one.
  if (doc_udt_load(ctx, d) != ZK_OK && doc_udt_create(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

// A book whose root member opens with a book header (record 256 or 257)
// is in the binary book format: its pages are page-object records, read
// by the page-object layer rather than started as markup flows.
bool holds_binary_book(ZkEngineContext* ctx, DocumentRecord* d) {
  const char* root = nullptr;
  if (eng_root_file_name(ctx, d, &root, 0) != ZK_OK || !root) return false;
  if (quiet_size(ctx, d->book_file, root) < 2) return false;
  uint8_t type[2] = {};
  if (eng_resource_read(ctx, d->book_file, root, 0, type, 2) != 2) return false;
  uint32_t code = uint32_t(type[0]) << 8 | type[1];
  return code == 256 || code == 257;
}

// The binary book's root, page list, contents and style, then the item's
// entries for its pages.
int open_binary(ZkEngineContext* ctx, DocumentRecord* d) {
  if (int r = obj_book_open(ctx, d); r != ZK_OK) return r;
  return obj_book_item_entries(ctx, d);
}

int open_flow(ZkEngineContext* ctx, DocumentRecord* d, bool header_only) {
  int r = install_container_reader(ctx, d);
  if (r != ZK_OK) return r;
  r = read_profile(ctx, d);
  if (r != ZK_OK) return r;
  r = eng_book_format_check(ctx, d, &d->book_type);
  if (r != ZK_OK) return r;
  bool database = d->book_type.flags & 1;
  if (database && ((r = bvf_dbpart_open(ctx, d, 1)) != ZK_OK || (r = bvf_db_text_flow(ctx, d)) != ZK_OK))
    return r;
  if (!database && d->epub) {
    if ((r = bvf_dbpart_open(ctx, d, 0)) != ZK_OK) return r;
    // Its characters take their classes from the book's rotation table.
    if (d->db_state && d->db_state->rotation_class) {
      d->class_table = d->db_state->rotation_class;
      d->class_table_mode = 1;
    }
  }
  if (!database && holds_binary_book(ctx, d)) d->content_format = 1;
  d->state = 1;
  if (!(d->book_type.flags & 2)) {
    if (d->content_format == 1) {
      // A header-only open reads the root for its declared sets alone.
      r = header_only ? obj_book_open(ctx, d) : open_binary(ctx, d);
      if (r != ZK_OK) return r;
    } else if ((r = cmd_markup_startup(ctx, d)) != ZK_OK) {
      return r;
    }
    if ((r = read_declared_charsets(ctx, d)) != ZK_OK) return r;
    if ((r = eng_book_charsets_check(d->charsets)) != ZK_OK) return r;
  }
  if (header_only) return ZK_OK;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  if (load_side_files(ctx, d) != ZK_OK) return ZK_ERR_GENERAL;
  if (!database && d->book_type.type >= 1 && d->book_type.type <= 4) {
    int built = d->book_type.type == 1 ? doc_item_build_index_counted(ctx, item) : doc_item_build_index(ctx, item);
    if (built != ZK_OK) return ZK_ERR_GENERAL;  // negative, so that callers testing < 0 see it
  }
  item->opened = 1;
  return ZK_OK;
}

int open_plain(ZkEngineContext* ctx, DocumentRecord* d) {
  int r = doc_item_prepare_plain(ctx, d);
  if (r != ZK_OK) return r;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  ZkFileReader* reader = eng_filereader_alloc(ctx);
  if (!reader) return ZK_ERR_NO_MEMORY;
  r = eng_filereader_open(ctx, reader, kPlainWindow, d->path, 0);
  if (r != ZK_OK) {
    eng_pool_free(&ctx->globals->pool, reader);
    return r;
  }
  ZkFlowRecord* flow = eng_flow_alloc(ctx);
  if (!flow || eng_flow_init(flow) != ZK_OK) {
    if (flow) eng_pool_free(&ctx->globals->pool, flow);
    eng_filereader_free(ctx, reader);
    return flow ? ZK_ERR_LAYOUT_STEP : ZK_ERR_NO_MEMORY;
  }
  d->text_reader = reader;
  flow->header.owner = d;
  item->content = flow;
  item->flow = flow;
  d->state = 2;
  d->kind = 2;  // plain text: its marks hold without a page id
  flow->flow_kind = 6;
  // Plain books keep their marks in the same side file as the others.
  return load_side_files(ctx, d);
}

int open_book(ZkEngineContext* ctx, DocumentRecord* d, bool header_only) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer) return ZK_ERR_GENERAL;
  ViewerRecord* v = ctx->globals->viewer;
  if (v->type != 2 && v->type != 3) return ZK_ERR_WRONG_TYPE;
  v->last_result = ZK_OK;
  if (!d || !d->path || !d->path[0]) return ZK_ERR_GENERAL;
  int r = ZK_OK;
  switch (eng_book_kind_of_file(ctx, d->path)) {
    case 1: r = open_flow(ctx, d, header_only); break;
    case 2: r = header_only ? ZK_OK : open_plain(ctx, d); break;
    default: r = ZK_ERR_FILE_OPEN; break;
  }
  v->last_result = r;
  return r;
}

}  // namespace

int eng_book_format_check(ZkEngineContext* ctx, DocumentRecord* d, ZkBookType* out) {
  if (!ctx || !ctx->globals || !d || !out) return ZK_ERR_GENERAL;
  *out = ZkBookType{};
  ZkEngineGlobals* g = ctx->globals;
  if (!g->book_format) return ZK_ERR_BOOK_FORMAT;
  int32_t r = g->book_format(ctx, g->book_resources_user, d->path, out);
  if (r != ZK_OK) *out = ZkBookType{};
  return r;
}

int eng_book_open(ZkEngineContext* ctx, DocumentRecord* d, uint32_t) { return open_book(ctx, d, false); }

int eng_book_open_plain(ZkEngineContext* ctx, DocumentRecord* d, uint32_t) { return open_book(ctx, d, true); }

int eng_selection_state(ZkEngineContext* ctx, DocumentRecord* d, uint32_t* out_kind, uint32_t* out_small) {
  if (!out_kind || !out_small) return ZK_ERR_GENERAL;
  *out_kind = *out_small = 0;
  if (!d) return ZK_ERR_GENERAL;
  SectionItem* item = eng_current_item(ctx);
  if (!item) return ZK_ERR_GENERAL;
  if (item->view_state == 1 || item->view_state == 2 || !d->selection_word) return ZK_OK;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  const ZkPtrArray* lines = flow && flow->comp_state ? flow->comp_state->lines : nullptr;
  auto* first = lines && lines->count ? static_cast<LineRecord*>(lines->items[0]) : nullptr;
  bool runs = first && first->runs.items.count;
  *out_kind = runs ? 1 : 2;
  *out_small = runs && first->runs.kind <= 2 ? 1 : 0;
  return ZK_OK;
}

int eng_bookmark_entry_set(ZkEngineContext* ctx, ZkPtrArray* list, uint32_t index, const uint16_t* name) {
  DocumentRecord* d = eng_current_document(ctx);
  if (!d || !list || index > list->count) return ZK_ERR_GENERAL;
  if (name) {
    uint32_t n = 0;
    while (n < 64 && name[n]) ++n;
    if (n >= 64) return ZK_ERR_GENERAL;
  }
  SectionItem* item = eng_current_item(ctx);
  bool fresh = index == list->count;
  BookmarkEntry* e = fresh ? eng_bookmark_entry_new(ctx) : static_cast<BookmarkEntry*>(list->items[index]);
  if (!e) return fresh ? ZK_ERR_NO_MEMORY : ZK_ERR_GENERAL;
  auto drop = [&](int code) {
    if (fresh) eng_pool_free(&ctx->globals->pool, e);
    return code;
  };
  uint32_t content_flags = 8;
  if (d->kind == 1) {
    if (bvf_bookmark_fill(ctx, d, e) != ZK_OK) return drop(ZK_ERR_GENERAL);
  } else {
    if ((d->state != 1 && d->state != 2) || !item) return drop(ZK_ERR_GENERAL);
    if (d->state == 1) e->section_flags = item->flags;
    if (obj_bookmark_fill(ctx, d, e, &content_flags) != ZK_OK) return drop(ZK_ERR_GENERAL);
  }
  eng_iso_timestamp(e->time_stamp, sizeof e->time_stamp);
  if (!(content_flags & 8) && item) {
    e->position = static_cast<uint32_t>(item->position);
    e->line_attribute = obj_line_attribute(ctx, d, item->position);
  }
  if (name) eng_bookmark_entry_name(e, name);
  if (fresh && eng_array_append(ctx, list, e) != ZK_OK) return drop(ZK_ERR_NO_MEMORY);
  return ZK_OK;
}

namespace {

// The content-type operations of the current item's flow.
const ZkContentTypeOps* type_ops(ZkEngineContext* ctx, DocumentRecord* d, SectionItem** item) {
  *item = d ? eng_current_item(ctx) : nullptr;
  auto* flow = *item ? static_cast<ZkFlowRecord*>((*item)->flow) : nullptr;
  return flow ? obj_content_type_ops(flow->header.kind_flags) : nullptr;
}

}  // namespace

int eng_item_prepare_type(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item) return ZK_ERR_GENERAL;
  if (!ops || !ops->prepare) return ZK_ERR_ARGUMENT;
  return ops->prepare(ctx, d, item) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int eng_item_attach_type(ZkEngineContext* ctx, DocumentRecord* d, int32_t flag) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item) return ZK_ERR_GENERAL;
  if (!ops || !ops->attach) return ZK_ERR_ARGUMENT;
  return ops->attach(ctx, d, item, flag) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

int eng_item_kind_op(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item) return ZK_ERR_GENERAL;
  if (!ops || !ops->measure) return ZK_ERR_ARGUMENT;
  return ops->measure(ctx, d, item);
}

int eng_flow_refresh(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item) return ZK_ERR_GENERAL;
  if (!ops || !ops->refresh) return ZK_ERR_ARGUMENT;
  uint32_t count = 0;
  int r = ops->refresh(ctx, d, &count);
  if (r == ZK_OK) d->refresh_count = count;
  return r;
}

int eng_text_ops_run(ZkEngineContext* ctx, const ZkTextOp* ops, void* argument) {
  if (!ops) return ZK_ERR_GENERAL;
  for (; *ops; ++ops)
    if ((*ops)(ctx, argument) != ZK_OK) return ZK_ERR_GENERAL;
  return ZK_OK;
}

int eng_history_save(ZkEngineContext* ctx, DocumentRecord* d) {
  if (!ctx || !ctx->globals || !ctx->globals->viewer || !d) return ZK_ERR_GENERAL;
  // The state file's own enable word decides whether anything is written.
  doc_state_save(ctx, d);
  return ZK_OK;
}

int eng_sel_clear(DocumentRecord* d) {
  if (!d) return ZK_ERR_GENERAL;
  d->selection_word = 0;
  return ZK_OK;
}

int eng_sel_get(const DocumentRecord* d, int32_t* out) {
  if (!d || !out) return ZK_ERR_GENERAL;
  *out = d->selection_word;
  return ZK_OK;
}

int eng_item_release_records(ZkEngineContext* ctx, DocumentRecord* d) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item) return ZK_ERR_GENERAL;
  if (!ops || !ops->release_line) return ZK_ERR_ARGUMENT;
  auto* flow = static_cast<ZkFlowRecord*>(item->flow);
  ZkPtrArray* lines = flow->comp_state ? flow->comp_state->lines : nullptr;
  for (uint32_t i = 0; lines && lines->items && i < lines->count;) {
    auto* line = static_cast<LineRecord*>(lines->items[i]);
    if (line && ops->release_line(ctx, d, item, line) != ZK_OK) return ZK_ERR_GENERAL;
    // A line released for good leaves the array; the next one takes its slot.
    if (i < lines->count && lines->items[i] == line) ++i;
  }
  if (obj_item_images_free(ctx, item) != ZK_OK) return ZK_ERR_GENERAL;
  item->window_first = item->window_last = -1;
  return ZK_OK;
}

namespace {

int item_redraw(ZkEngineContext* ctx, DocumentRecord* d, LineRecord* line, int32_t variant) {
  SectionItem* item = nullptr;
  const ZkContentTypeOps* ops = type_ops(ctx, d, &item);
  if (!item || !line) return ZK_ERR_GENERAL;
  if (!ops || !ops->draw) return ZK_ERR_ARGUMENT;
  // Drawing may change the item's draw state; the caller's stays.
  uint16_t saved = item->draw_state;
  int r = lay_line_rebuild(ctx, line);
  if (r == ZK_OK) r = ops->draw(ctx, d, item, line, variant);
  if (r == ZK_OK) r = lay_line_relayout(ctx, d, line);
  item->draw_state = saved;
  return r;
}

}  // namespace

int eng_item_redraw(ZkEngineContext* ctx, DocumentRecord* d, LineRecord* line) {
  return item_redraw(ctx, d, line, 0);
}

int eng_item_redraw_alt(ZkEngineContext* ctx, DocumentRecord* d, LineRecord* line) {
  return item_redraw(ctx, d, line, 1);
}

// The book-information panel's composition and drawing: the book's
// bibliographic lists and its distribution stamp composed into a flow of
// the panel's own, drawn line by line into the panel's area, and given back
// with the panel.
#include <algorithm>
#include <cstring>

#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"

namespace {

// Black serves as the text colour and white as the background while the panel is composed and
// drawn; the fill in cmd_panel_draw uses the same white.
constexpr uint8_t kBlack[3] = {0x00, 0x00, 0x00};
constexpr uint8_t kWhite[3] = {0xFF, 0xFF, 0xFF};
constexpr uint32_t kParagraphMark = 0x8000;
constexpr uint32_t kHorizontal = 1;
// Sizes the buffer for a converted heading: 2 * 511 + 2 = 1024 bytes.
constexpr int32_t kHeadingMax = 511;

// Headings by block, language 0 then 1; the publisher's depends on whether
// the publisher is a person.
struct Heading {
  const char* text[2];
};
// Indexed by the same k as the metadata's lists in compose, so the order must follow those lists
// and there must be an entry for each k below kMetaListCount.
constexpr Heading kHeadings[] = {
    {{"[\xE3\x82\xB7\xE3\x83\xAA\xE3\x83\xBC\xE3\x82\xBA]", "[Series]"}},  // シリーズ
    {{"[\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB]", "[Title]"}},   // タイトル
    {{"[\xE3\x82\xB5\xE3\x83\x96\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB]",
      "[Subtitle]"}},                                             // サブタイトル
    {{"[\xE8\x91\x97\xE8\x80\x85]", "[Author]"}},                 // 著者
    {{"[\xE5\x87\xBA\xE7\x89\x88\xE7\xA4\xBE]", "[Publisher]"}},  // 出版社
    {{"[\xE8\xA6\x81\xE7\xB4\x84]", "[Summary]"}},                // 要約
};
constexpr const char* kPublisherPerson = "[\xE5\x87\xBA\xE7\x89\x88\xE4\xBA\xBA]";  // 出版人
constexpr Heading kStampHeading = {
    {"[\xE9\x85\x8D\xE5\xB8\x83\xE6\x99\x82\xE3\x81\xAE\xE5\x88\xBB\xE5\x8D\xB0\xE6\x83\x85\xE5\xA0\xB1]",
     "[Stamp]"}};  // 配布時の刻印情報

// Tells a requested abort from a real failure. Composition steps that fail after an abort report
// ZK_OK on the strength of this.
bool stopped(ZkEngineContext* ctx) {
  ViewerRecord* v = ctx->globals->viewer;
  return v && v->abort_status == ZK_ERR_ABORTED;
}

// The signed 64-bit index lets callers ask for the line before the first or after the last and get
// null, without testing the ends themselves.
LineRecord* line_at(const ZkPtrArray* lines, int64_t i) {
  if (!lines || i < 0 || i >= int64_t{lines->count}) return nullptr;
  return static_cast<LineRecord*>(lines->items[i]);
}

// Searches backwards, as the line being composed lies at or near the end. Counting i from count
// down to 1 keeps the unsigned index from wrapping. The list itself must not be null.
int64_t index_of(const ZkPtrArray* lines, const LineRecord* line) {
  for (uint32_t i = lines->count; i > 0; --i)
    if (lines->items[i - 1] == line) return i - 1;
  return -1;
}

// Does not test the holder's type; cmd_panel_release does that itself, so that it can answer a
// wrong type with an error of its own.
TextBlockHolder* panel_of(EngObj* object) {
  auto* r = object ? static_cast<ContentObjectRecord*>(object->record) : nullptr;
  return r ? r->panel : nullptr;
}

// Frees what the panel holds: its composed lines (or, for a holder that
// never held lines, its range entries), leaving it empty and undrawn.
int32_t panel_clear(ZkEngineContext* ctx, TextBlockHolder* panel) {
  if (panel->text) {
    // The flag decides how the contents are given back, so it must be set together with text, as
    // compose_panel does. If a release fails, the function returns with text and the flag
    // unchanged.
    if (panel->holds_lines) {
      if (lay_lines_free(ctx, panel->text) != ZK_OK) return ZK_ERR_GENERAL;
    } else {
      if (doc_text_block_release(ctx, panel->text) != ZK_OK) return ZK_ERR_GENERAL;
      eng_ptrarray_free(ctx, panel->text);
      eng_pool_free(&ctx->globals->pool, panel->text);
    }
    panel->text = nullptr;
  }
  // First 0 and last -1 are the undrawn state: last - first + 1 comes to 0 visible lines.
  panel->holds_lines = 0;
  panel->count = 0;
  panel->first_visible = 0;
  panel->last_visible = -1;
  return ZK_OK;
}

// The document's text and background colours, saved and put back.
struct SavedColours {
  DocumentStyle* style;
  uint8_t text[3];
  uint8_t back[3];
  // Keeps a pointer to the style, so the style must live until restore. Build and draw each use a
  // copy of their own: the draw inside a build saves black on white and puts that back, and the
  // build then puts back the document's own colours.
  void save_and_set(DocumentStyle* s) {
    style = s;
    std::memcpy(text, s->colour_1, 3);
    std::memcpy(back, s->colour_2, 3);
    // The settings carry no colours of the panel: black on white.
    std::memcpy(s->colour_1, kBlack, 3);
    std::memcpy(s->colour_2, kWhite, 3);
  }
  void restore() const {
    std::memcpy(style->colour_1, text, 3);
    std::memcpy(style->colour_2, back, 3);
  }
};

// 8-bit text through the panel flow.
int append_text(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const uint8_t* text,
                int64_t length) {
  // Empty text counts as done, which lets the cutting loop in cmd_panel_append_list pass empty
  // stretches without a test. The upper bound protects the narrowing to 32 bits below.
  if (length <= 0) return ZK_OK;
  if (length > INT32_MAX) return ZK_ERR_GENERAL;
  return lay_text_append(ctx, flow, lines, text, static_cast<int32_t>(length), 1, 0);
}

// The headings are stored as UTF-8, so they are converted when the flow currently reads Shift_JIS
// and passed as they are otherwise. The encoding is taken from the flow at each call, which
// matters because compose changes it before the stamp.
int append_heading(ZkEngineContext* ctx, ZkFlowRecord* flow, ZkPtrArray* lines, const char* utf8) {
  const auto* in = reinterpret_cast<const uint8_t*>(utf8);
  const uint32_t n = static_cast<uint32_t>(std::strlen(utf8));
  if (flow->header.seven != ENC_SHIFT_JIS) return append_text(ctx, flow, lines, in, n);
  uint8_t sjis[2 * kHeadingMax + 2];
  // The length handed on is capped at the buffer's size, so the text is not read past its end
  // whatever count the converter returns.
  const uint32_t written = eng_utf8_to_sjis(in, n, sjis, sizeof sjis);
  return append_text(ctx, flow, lines, sjis, std::min<uint32_t>(written, sizeof sjis));
}

int32_t build_in(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, const ViewGeometry* area,
                 int32_t language, DocumentRecord* d, SectionItem* item);

}  // namespace

// Ends the open line and opens a fresh one at the end of the list. It needs a style state whose
// open line is in the list, which compose_panel sets up before the first text. Callers use it both
// for line ends inside the text and for the gaps between blocks.
int32_t cmd_panel_break_line(ZkEngineContext* ctx, ViewerRecord*, ZkFlowRecord* flow, ZkPtrArray* lines) {
  if (!ctx || !ctx->globals || !flow || !(flow->header.kind_flags & 1) || !flow->comp_state || !lines)
    return ZK_ERR_GENERAL;
  StyleState* top = lay_style_top(flow->comp_state);
  if (!top || !top->line) return ZK_ERR_GENERAL;
  LineRecord* line = top->line;
  const int64_t at = index_of(lines, line);
  if (at < 0) return ZK_ERR_GENERAL;
  // A break on an empty line first marks the line before it as ending a
  // paragraph; only a second one leaves an empty line.
  if (line->runs.items.count == 0) {
    // Say a text line ends without the mark and two more breaks follow the one that ended it: the
    // second break sets the mark on that line and returns, and the third finds it set and finishes
    // the empty line as a blank one. At the top of the panel there is no previous line, so the
    // first break already leaves a blank line.
    LineRecord* previous = line_at(lines, at - 1);
    if (previous && !(previous->runs.flags & kParagraphMark)) {
      previous->runs.flags |= kParagraphMark;
      return ZK_OK;
    }
  }
  line->break_end = 1;  // ends in a forced break
  int rc = lay_line_finish(ctx, flow, line, &line->runs, lines, kHorizontal);
  // The rules may have pushed the line's tail onto a line of its own.
  const int64_t now = index_of(lines, line);
  // The position is looked up again because finishing may have changed the list. A following line
  // is finished as well, unless it is the one the style state holds open, which is still to
  // receive text.
  if (rc == ZK_OK && now >= 0) {
    if (LineRecord* next = line_at(lines, now + 1); next && next != top->line)
      rc = lay_line_finish(ctx, flow, next, &next->runs, lines, kHorizontal);
  }
  if (rc == ZK_OK) {
    // The style state moves to the new line once that line is in the list; if the append fails it
    // keeps the old one.
    LineRecord* fresh = nullptr;
    rc = lay_line_new_append(ctx, &fresh, lines, static_cast<int32_t>(lines->count), top);
    if (rc == ZK_OK) top->line = fresh;
  }
  // After an abort a failed step is reported as ZK_OK, so callers do not take the abort for a
  // composition error.
  if (rc != ZK_OK) return stopped(ctx) ? ZK_OK : rc;
  return ZK_OK;
}

// Turns one bibliographic list into text, objects and breaks on the open line. It leaves the last
// line open, so the caller decides what follows. Null pieces and pieces without text are skipped.
int32_t cmd_panel_append_list(ZkEngineContext* ctx, ViewerRecord* viewer, ZkFlowRecord* flow,
                              const ZkPtrArray* list, ZkPtrArray* lines) {
  if (!ctx || !ctx->globals || !flow || !list || !lines) return ZK_ERR_GENERAL;
  int rc = ZK_OK;
  for (uint32_t i = 0; i < list->count && rc == ZK_OK; ++i) {
    const auto* piece = static_cast<const MetaPiece*>(list->items[i]);
    if (!piece) continue;
    // An external piece goes in as an object known by its name, not as text; a missing name
    // becomes an empty one.
    if (piece->is_external) {
      const char* name = piece->echar_name ? piece->echar_name : "";
      const size_t n = std::strlen(name);
      if (n > INT32_MAX) return ZK_ERR_GENERAL;
      rc = lay_text_add_object(ctx, flow, lines, 0, 0, reinterpret_cast<const uint8_t*>(name),
                               static_cast<int32_t>(n), nullptr, 7);
      continue;
    }
    const uint8_t* text = piece->text;
    const int64_t length = text ? piece->length : 0;
    if (length <= 0) continue;
    // A piece made of a single CR or LF is a line end by itself.
    if (length == 1 && (text[0] == '\r' || text[0] == '\n')) {
      rc = cmd_panel_break_line(ctx, viewer, flow, lines);
      continue;
    }
    // Cut at each CR, or when there is none at each LF.
    const uint8_t cut = std::memchr(text, '\r', static_cast<size_t>(length)) ? '\r' : '\n';
    // start marks the beginning of the stretch not yet passed on. For the six bytes "ab", CR, CR,
    // "cd" the loop appends "ab", breaks, appends nothing, breaks again, and the call after the
    // loop adds "cd".
    int64_t start = 0;
    for (int64_t at = 0; at < length && rc == ZK_OK; ++at) {
      // A plain byte comparison is enough in both encodings: neither CR nor LF occurs inside a
      // multi-byte character of Shift_JIS or UTF-8.
      if (text[at] != cut) continue;
      rc = append_text(ctx, flow, lines, text + start, at - start);
      if (rc == ZK_OK) rc = cmd_panel_break_line(ctx, viewer, flow, lines);
      start = at + 1;
    }
    if (rc == ZK_OK) rc = append_text(ctx, flow, lines, text + start, length - start);
  }
  if (rc != ZK_OK && stopped(ctx)) return ZK_OK;
  return rc;
}

// Checks what a build needs, swaps the colours for its duration and leaves the work to build_in. A
// language other than 1 gets the headings of language 0.
int32_t cmd_panel_build(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel,
                        const ViewGeometry* area, int32_t, int32_t language) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  // From here on errors are kept in rc and not returned at once, so that each path ends in
  // view_result below.
  zkcmd::view_begin(viewer);
  int32_t rc = ZK_OK;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkcmd::current_item(viewer);
  if (!panel || !area || !d || !item || !d->style) {
    rc = ZK_ERR_GENERAL;
  } else if (!cmd_typed_is(panel, 4)) {
    rc = ZK_ERR_WRONG_TYPE;
  } else if (d->content_kind != 1) {
    // Only markup content composes the panel's flow; a plain-text book
    // reads every flow as Shift_JIS and gets no panel.
    rc = ZK_ERR_GENERAL;
  } else {
    SavedColours colours{};
    colours.save_and_set(d->style);
    rc = build_in(ctx, viewer, panel, area, language, d, item);
    // Reached whether the build succeeded or not, so the document does not keep the panel's black
    // on white.
    colours.restore();
  }
  return zkcmd::view_result(viewer, rc);
}

namespace {

// Writes the blocks in list order, each as heading, break, contents and two breaks, then the
// stamp. The flow's encoding must still be the book's while the lists go in, so the stamp has to
// come last.
int32_t compose(ZkEngineContext* ctx, ViewerRecord* viewer, ZkFlowRecord* f, ZkPtrArray* lines,
                int32_t language, const MetadataRecord* meta, const NavRecord* stamp) {
  const int lang = language == 1 ? 1 : 0;
  for (uint32_t k = 0; k < kMetaListCount; ++k) {
    const ZkPtrArray* list = &meta->lists[k];
    // An empty list leaves no trace, not even its heading.
    if (list->count == 0) continue;
    const char* heading = kHeadings[k].text[lang];
    // The separate heading exists for language 0 alone; language 1 uses the same publisher heading
    // in both cases.
    if (k == kMetaPublisher && meta->publisher_kind != 0 && lang == 0) heading = kPublisherPerson;
    int rc = append_heading(ctx, f, lines, heading);
    if (rc == ZK_OK) rc = cmd_panel_break_line(ctx, viewer, f, lines);
    if (rc == ZK_OK) rc = cmd_panel_append_list(ctx, viewer, f, list, lines);
    if (rc == ZK_OK) rc = cmd_panel_break_line(ctx, viewer, f, lines);
    // The break before this one ends the block's last text line. This one meets an empty line, so
    // it marks the line above as a paragraph's end, or leaves a blank line if that mark is already
    // there.
    if (rc == ZK_OK) rc = cmd_panel_break_line(ctx, viewer, f, lines);
    if (rc != ZK_OK) return rc;
  }
  // The stamp's strings are UTF-8 whatever the book's encoding.
  f->header.seven = ENC_UTF8;
  if (!stamp) return ZK_OK;
  const auto* first = reinterpret_cast<const uint8_t*>(stamp->name);
  const auto* second = reinterpret_cast<const uint8_t*>(stamp->text);
  const int64_t first_len = first ? static_cast<int64_t>(std::strlen(stamp->name)) : 0;
  const int64_t second_len = second ? static_cast<int64_t>(std::strlen(stamp->text)) : 0;
  int rc = ZK_OK;
  // Kind 3 gives the heading, a break and the second string, and keeps the heading even if that
  // string is empty. Kind 4 runs heading, first and second string together without a break, and is
  // left out when the second is empty. Other kinds add nothing.
  if (stamp->kind == 3) {
    rc = append_heading(ctx, f, lines, kStampHeading.text[lang]);
    if (rc == ZK_OK) rc = cmd_panel_break_line(ctx, viewer, f, lines);
    if (rc == ZK_OK) rc = append_text(ctx, f, lines, second, second_len);
  } else if (stamp->kind == 4 && second_len > 0) {
    rc = append_heading(ctx, f, lines, kStampHeading.text[lang]);
    if (rc == ZK_OK) rc = append_text(ctx, f, lines, first, first_len);
    if (rc == ZK_OK) rc = append_text(ctx, f, lines, second, second_len);
  }
  return rc;
}

// The open line the composition leaves: finished when it holds text, else
// dropped.
int32_t close_last_line(ZkEngineContext* ctx, ZkFlowRecord* f, ZkPtrArray* lines) {
  StyleState* top = lay_style_top(f->comp_state);
  LineRecord* open = top ? top->line : nullptr;
  if (!open) return ZK_OK;
  // Cleared first, as the line may be freed below and the style state must not go on pointing at
  // it.
  top->line = nullptr;
  const int64_t at = index_of(lines, open);
  if (open->runs.items.count != 0)
    return lay_line_finish(ctx, f, open, &open->runs, lines, kHorizontal) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  if (at >= 0) {
    // Closes the gap and shortens the list before the line is freed; otherwise the later freeing
    // of the list would meet the same line again. With 8 lines and the open one at 7, nothing has
    // to move.
    std::memmove(lines->items + at, lines->items + at + 1, (lines->count - at - 1) * sizeof(void*));
    --lines->count;
  }
  return lay_line_free(ctx, open) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

// The panel flow: made on the current item, composed, its lines kept and
// the rest freed on every path.
int32_t compose_panel(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel,
                      const ViewGeometry* area, int32_t language, DocumentRecord* d, SectionItem* item) {
  ZkFlowRecord* f = eng_flow_alloc(ctx);
  if (!f) return ZK_ERR_NO_MEMORY;
  if (eng_flow_init(f) != ZK_OK) {
    // Nothing else has been made yet, so the flow record is all there is to give back.
    eng_pool_free(&ctx->globals->pool, f);
    return ZK_ERR_GENERAL;
  }
  auto* owner_flow = static_cast<ZkContentHeader*>(item->flow);
  f->header.owner = owner_flow ? owner_flow->owner : nullptr;
  // Tells the flow how to read the book's 8-bit text; an encoding other than Shift_JIS is read as
  // UTF-8.
  f->header.seven = d->metadata->encoding == ENC_SHIFT_JIS ? uint8_t{ENC_SHIFT_JIS} : uint8_t{ENC_UTF8};
  ZkPtrArray* lines = lay_lines_alloc(ctx);
  CompositionState* st = lay_compstate_alloc(ctx);
  int32_t rc = lines && st ? ZK_OK : ZK_ERR_NO_MEMORY;
  if (rc == ZK_OK && (eng_ptrarray_init(ctx, lines, 5, 5) != ZK_OK || lay_compstate_init(ctx, st) != ZK_OK))
    rc = ZK_ERR_NO_MEMORY;
  if (rc == ZK_OK) {
    // The link goes both ways: the helpers above find the style state through the flow, and the
    // state refers back to its flow.
    st->flow = f;
    f->comp_state = st;
    FontRecord font;
    eng_font_desc_init(ctx, &font);
    StyleState base;
    rc =
        lay_style_init(ctx, &base, area->values[10], item->insets[0], item->insets[1], 0, 0, -1, &font, 0, 0);
    // If the push fails, the references taken by base are released here, because the cleanup below
    // reaches only styles that are on the stack. After a successful push the cleanup releases
    // them, so doing it here too would release them twice.
    if (rc == ZK_OK && lay_style_push(ctx, st, &base, nullptr) != ZK_OK) {
      lay_style_release_refs(ctx, &base);
      rc = ZK_ERR_GENERAL;
    }
  }
  if (rc == ZK_OK && !(f->header.kind_flags & 1)) rc = ZK_ERR_GENERAL;
  if (rc == ZK_OK) {
    // The first line must be open before any text or break: cmd_panel_break_line rejects a style
    // state without one.
    StyleState* top = lay_style_top(st);
    LineRecord* first = nullptr;
    rc = top ? lay_line_new_append(ctx, &first, lines, 0, top) : ZK_ERR_GENERAL;
    if (rc == ZK_OK) top->line = first;
  }
  // Comes before the first text, so that the panel's break rules are in place when its lines are
  // filled and finished.
  if (rc == ZK_OK) rc = cmd_panel_install_break_sets(ctx, &f->rules);
  if (rc == ZK_OK) rc = compose(ctx, viewer, f, lines, language, d->metadata, d->navigation);
  if (rc == ZK_OK) rc = close_last_line(ctx, f, lines);
  // Each line's joints against its neighbours.
  for (uint32_t i = 0; rc == ZK_OK && i < lines->count; ++i) {
    LineRecord* line = line_at(lines, i);
    LineRecord* previous = line_at(lines, int64_t{i} - 1);
    LineRecord* next = line_at(lines, int64_t{i} + 1);
    if (!line || lay_line_justify(ctx, &line->runs, previous ? &previous->runs : nullptr,
                                  next ? &next->runs : nullptr) != ZK_OK)
      rc = ZK_ERR_GENERAL;
  }
  // Hands the lines over. Setting the local pointer to null is what keeps the cleanup from freeing
  // lines the panel now holds.
  if (rc == ZK_OK) {
    panel->text = lines;
    panel->count = lines->count;
    panel->holds_lines = 1;
    lines = nullptr;
  }
  if (st) {
    // Cuts the state's ties to the lines before it is taken apart, as those lines either belong to
    // the panel now or are freed separately below.
    if (StyleState* top = lay_style_top(st)) top->line = nullptr;
    st->lines = nullptr;
    // Its style references and its record; the flow has no blocks.
    auto* styles = reinterpret_cast<StyleState*>(st->styles.data);
    // The references are released entry by entry before the stack's storage goes, since they can
    // no longer be reached afterwards.
    for (uint32_t i = 0; styles && i < st->styles.count; ++i) lay_style_release_refs(ctx, &styles[i]);
    if (st->styles.data) eng_elemstack_free(ctx, &st->styles);
    f->comp_state = nullptr;
    eng_pool_free(&ctx->globals->pool, st);
  }
  // Lines are still held here only when a step failed. An error in freeing them does not replace
  // the one that came first.
  if (lines && lay_lines_free(ctx, lines) != ZK_OK && rc == ZK_OK) rc = ZK_ERR_GENERAL;
  // The break sets hang on the flow record, so they go before it.
  lay_strtriple_free(ctx, &f->rules);
  eng_pool_free(&ctx->globals->pool, f);
  return rc;
}

int32_t build_in(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel, const ViewGeometry* area,
                 int32_t language, DocumentRecord* d, SectionItem* item) {
  // The old lines go first, so a build that fails while composing leaves an empty panel and not
  // the previous text.
  if (int32_t rc = panel_clear(ctx, panel); rc != ZK_OK) return rc;
  // The panel keeps its own copy of the area, and scrolling and redrawing use that copy later
  // without being given a rectangle.
  panel->area = *area;
  panel->area.type = 6;
  // The bibliographic record and the stamp, made on first use. A binary
  // book keeps its record in the file its root names; a failed read leaves
  // no half-filled record behind.
  if (!d->metadata) {
    d->metadata = eng_meta_create(ctx);
    if (!d->metadata) return ZK_ERR_NO_MEMORY;
    // For other formats, or a book that names no such file, the new record stays as
    // eng_meta_create made it.
    const ObjBookData* book = d->content_format == 1 ? d->book_data : nullptr;
    if (book && book->bib_name && book->bib_name[0]) {
      if (int rc = obj_read_metadata(ctx, d->book_file, book->bib_name, d); rc != ZK_OK) {
        eng_meta_free(ctx, d->metadata);
        d->metadata = nullptr;
        return rc;
      }
    }
  }
  {
    // The strings themselves are not needed and are freed at once; the stamp is read from
    // d->navigation during composition. Only a lack of memory stops the build. After another error
    // it goes on, and compose accepts a missing stamp.
    int32_t kind = 0;
    uint16_t* first = nullptr;
    uint16_t* second = nullptr;
    if (int32_t rc = cmd_doc_get_stamp(ctx, viewer, &kind, &first, &second); rc == ZK_ERR_NO_MEMORY)
      return rc;
    eng_pool_free(&ctx->globals->pool, first);
    eng_pool_free(&ctx->globals->pool, second);
  }
  // Composed across: the direction for the duration of the build.
  const int16_t direction = d->style->direction;
  const uint16_t writing = d->writing_mode;
  // Both the style's direction and the document's writing mode are switched, and both are put back
  // before rc is looked at, so a failed composition does not leave the page's settings changed.
  d->style->direction = 1;
  d->writing_mode = 1;
  int32_t rc = compose_panel(ctx, viewer, panel, area, language, d, item);
  d->style->direction = direction;
  d->writing_mode = writing;
  if (rc != ZK_OK) return rc;
  // Items of kind 3 are left alone here, as in cmd_panel_release. This waits until composition has
  // succeeded, so a failed build returns before touching the item's resources.
  if (item->item_kind != 3 && cmd_item_release_resources(ctx, viewer) != ZK_OK) return ZK_ERR_GENERAL;
  // Shows the panel from its top; the draw also records which lines are visible.
  return cmd_panel_draw(ctx, viewer, panel, &panel->area, 0);
}

// The item's drawing geometry, saved while the panel is drawn in its area.
struct SavedGeometry {
  SectionItem* item;
  int16_t rect[4];
  int16_t full[2];
  int16_t area[4];
  uint16_t writing;
  // Must run before the first change to the item or the writing mode, and be followed by restore
  // on the same item and document.
  void save(SectionItem* it, DocumentRecord* d) {
    item = it;
    rect[0] = it->x, rect[1] = it->y, rect[2] = it->width, rect[3] = it->height;
    std::copy(it->full_size, it->full_size + 2, full);
    std::copy(it->area, it->area + 4, area);
    writing = d->writing_mode;
  }
  void restore(DocumentRecord* d) const {
    // The setter runs first and the saved sizes and area are written after it, so the saved values
    // stand whatever the setter works out for them.
    doc_item_set_geometry(item, rect[0], rect[1], rect[2], rect[3]);
    std::copy(full, full + 2, item->full_size);
    std::copy(area, area + 4, item->area);
    d->writing_mode = writing;
  }
};

int32_t draw_lines(ZkEngineContext* ctx, TextBlockHolder* panel, SectionItem* item, int32_t first,
                   int32_t* last) {
  const int64_t height = panel->area.values[11];
  // With height 400 and an inset of 10, drawing starts at 10 and must not pass 390: a line of
  // extent 20 is drawn at position 370, but not at 371.
  const int64_t limit = height - item->insets[0];
  int16_t pos = item->insets[0];
  *last = first - 1;
  for (int64_t i = first; i < int64_t{panel->count}; ++i) {
    LineRecord* line = line_at(panel->text, i);
    if (!line) return ZK_ERR_GENERAL;
    // A negative extent signals failure and would also move the fit test the wrong way, so it ends
    // the draw.
    const int32_t extent = lay_line_extent(ctx, line);
    if (extent < 0) return ZK_ERR_GENERAL;
    // The first line that would pass the area's end is not drawn.
    if (int64_t{pos} + extent > limit) break;
    // pos goes in by address, and its updated value is where the next line is tested and drawn.
    if (obj_draw_line(ctx, line, static_cast<uint32_t>(i), 0, -1, &pos, kHorizontal) != ZK_OK)
      return ZK_ERR_GENERAL;
    *last = static_cast<int32_t>(i);
  }
  return ZK_OK;
}

}  // namespace

// Draws from the given line as far as the area allows and records the visible range for the
// scrolling functions. The item, the colours and the writing mode are borrowed for the draw: they
// are saved first, and from then on failures travel in rc so that the restores at the end are
// reached.
int32_t cmd_panel_draw(ZkEngineContext* ctx, ViewerRecord* viewer, TextBlockHolder* panel,
                       const ViewGeometry* area, int32_t first) {
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  if (!zkcmd::is_view(viewer)) return ZK_ERR_WRONG_TYPE;
  if (!panel || !area) return ZK_ERR_GENERAL;
  if (!cmd_typed_is(panel, 4)) return ZK_ERR_WRONG_TYPE;
  DocumentRecord* d = viewer->document;
  SectionItem* item = zkcmd::current_item(viewer);
  if (!d || !item || !d->style) return ZK_ERR_GENERAL;
  const int32_t start = cmd_panel_draw_start(first, panel->count);
  if (start < 0) return ZK_ERR_GENERAL;
  // An empty panel may have no line list at all, so the list is required only when there are lines
  // to draw.
  if (start == 1 && !panel->text) return ZK_ERR_GENERAL;
  // Copied because callers such as the scroll handlers pass the panel's own area; the draw then
  // works from fixed values.
  const ViewGeometry where = *area;
  SavedGeometry geometry{};
  geometry.save(item, d);
  SavedColours colours{};
  colours.save_and_set(d->style);
  // The area is the view's frame: the item's origin stays where it is.
  int32_t rc = obj_item_set_geometry(ctx, item, where.values) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  item->area[0] = item->area[1] = 0;
  item->area[2] = where.values[10];
  item->area[3] = where.values[11];
  d->writing_mode = 1;
  // Page objects do not run while the panel is drawn over them.
  auto* po = static_cast<PageObject*>(d->page_object);
  // Only a running page object is stopped, and only such a one is started again after the drawing.
  const bool restart = po && po->state == kPageObjectRunning;
  if (rc == ZK_OK && restart && cmd_object_stop(ctx, po) != ZK_OK) rc = ZK_ERR_GENERAL;
  const uint16_t background = eng_rgb565(kWhite[0], kWhite[1], kWhite[2]);
  // The fill covers the whole area before the lines are drawn, so nothing of the previous position
  // shows through below a short last page.
  if (rc == ZK_OK && eng_fill_rect565(ctx, 0, 0, where.values[10], where.values[11], background) != ZK_OK)
    rc = ZK_ERR_GENERAL;
  int32_t last = first - 1;
  if (rc == ZK_OK && start == 1) rc = draw_lines(ctx, panel, item, first, &last);
  // Also runs when the drawing failed, so the page does not stay halted; a failure here is
  // reported only if there was no earlier one.
  if (restart && cmd_object_start(ctx, po) != ZK_OK && rc == ZK_OK) rc = ZK_ERR_GENERAL;
  // The range changes only after a complete success, so after a failed draw the next scroll still
  // starts from the last good position. An empty panel goes back to 0 and -1.
  if (rc == ZK_OK) {
    panel->first_visible = start == 1 ? first : 0;
    panel->last_visible = start == 1 ? last : -1;
  }
  colours.restore();
  geometry.restore(d);
  return rc;
}

// Empties the panel but keeps the holder, which cmd_panel_free gives back afterwards. Without a
// panel it succeeds at once, so it can be called on a view that shows none.
int32_t cmd_panel_release(EngineContentObject* object) {
  if (!object || !object->record) return ZK_ERR_GENERAL;
  TextBlockHolder* panel = panel_of(object);
  if (!panel) return ZK_OK;
  if (!cmd_typed_is(panel, 4)) return ZK_ERR_WRONG_TYPE;
  ZkEngineContext* ctx = object->context;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  ViewerRecord* viewer = static_cast<ContentObjectRecord*>(object->record)->viewer;
  if (SectionItem* item = zkcmd::current_item(viewer); item && item->item_kind != 3) {
    if (cmd_item_release_resources(ctx, viewer) != ZK_OK) return ZK_ERR_GENERAL;
  }
  return panel_clear(ctx, panel);
}

// Replaces the panel with a newly built one, first moving the frame if a rectangle is given.
// Success returns from the middle; the other outcomes fall through to the end, which goes back to
// the page and gives the panel up.
int32_t cmd_panel_show(EngObj* object, const ReqRect* rectangle, int32_t mode) {
  if (!object || !object->record) return ZK_ERR_NULL_ARGUMENT;
  if (rectangle && cmd_rect_check(rectangle) != ZK_OK) return ZK_ERR_NULL_ARGUMENT;
  auto* r = static_cast<ContentObjectRecord*>(object->record);
  ZkEngineContext* ctx = object->context;
  r->kind = 4;
  int32_t result = ZK_OK;
  uint32_t flags = 0;
  // If the read succeeds but bit 0x02 is not set, no panel is made and result stays ZK_OK; the
  // part at the end still runs and sets kind back to 1.
  if (cmd_view_flags_read(object, &flags) != ZK_OK) {
    result = ZK_ERR_STEP_FAILED;
  } else if (flags & 0x02) {
    if (rectangle && cmd_view_set_frame(object, r->frame, rectangle->x, rectangle->y, rectangle->width,
                                        rectangle->height) != ZK_OK) {
      result = ZK_ERR_STEP_FAILED;
    } else if (cmd_panel_release(object) != ZK_OK || cmd_panel_free(object) != ZK_OK ||
               !(r->panel = cmd_panel_new(ctx)) || !r->frame || !r->style || !r->viewer) {
      // The steps of this test run in order: contents, then holder, then the new panel. A new,
      // empty panel may therefore already be in place when the frame, style or viewer turns out to
      // be missing; the release and free at the end give it back.
      result = ZK_ERR_VIEW_FRAME;
    } else if (obj_doc_apply_style(ctx, r->viewer->document, r->style) != ZK_OK) {
      result = ZK_ERR_STEP_FAILED;
    } else {
      r->panel_mode = mode;
      // Mode 1 selects language 1, and other modes select language 0.
      if (cmd_panel_build(ctx, r->viewer, r->panel, r->frame, 0, mode == 1 ? 1 : 0) == ZK_OK) return ZK_OK;
      result = ZK_ERR_STEP_FAILED;
    }
  }
  // Nothing shown: back to the page, the view where it was.
  r->kind = 1;
  // The frame was touched only if a rectangle came in, so only then is the saved one put back. The
  // result of this call is not looked at.
  if (rectangle)
    cmd_view_set_frame(object, r->frame, r->saved_rect[0], r->saved_rect[1], r->saved_rect[2],
                       r->saved_rect[3]);
  // Contents before holder again. A failure here replaces an earlier result, including ZK_OK.
  if (cmd_panel_release(object) != ZK_OK || cmd_panel_free(object) != ZK_OK) result = ZK_ERR_STEP_FAILED;
  return result;
}

int32_t cmd_panel_show_48(EngObj* object, void* argument, void* out) {
  // The mode is the second record's first 16-bit word after its type code.
  const auto* words = static_cast<const uint16_t*>(out);
  // words[2] lies 4 bytes into the record. Being an unsigned 16-bit value, it gives a mode from 0
  // to 65535; without a second record the mode is 0. The record is read here and not written.
  return cmd_panel_show(object, static_cast<const ReqRect*>(argument), words ? words[2] : 0);
}

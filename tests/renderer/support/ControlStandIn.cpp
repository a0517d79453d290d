/*
 * Answers engine commands in-process from one global state object, so host code can be driven and
 * its calls inspected afterwards. cmd_control logs a command, applies any preset failure, checks
 * the handle and passes the work to serve, which acts on a small model of pages, links, notes and
 * texts. Commands that turn the page change currentPage, then report it through the host's
 * notifier, and mostly paint a colour that identifies the page. Argument records are made by
 * cmd_record_new_on and released by cmd_record_free_on, which must know the buffers serve hangs on
 * them. A content object has to be created, then opened, before notifications can reach the host.
 */
#include "tests/renderer/support/ControlStandIn.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/zkhost.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/host/RenderHost.h"
#include "renderer/host/RenderTarget.h"

namespace standin {

// The shared state behind the free functions below. Nothing here locks it.
Engine engine;

// Replaces the whole state, including the table of live objects. A content handle from before the
// reset is then unknown, and cmd_control answers it with ZK_ERR_NULL_ARGUMENT.
void Engine::reset() {
  *this = Engine{};
}

// Page ends are inclusive, hence the + 1: pages 0..99 and 100..199 of a flow give 200. A flow with
// no page gives 0.
uint32_t Engine::flowLength(uint32_t flowIndex) const {
  uint32_t n = 0;
  for (const Page& p : pages)
    if (p.flowIndex == flowIndex) n = std::max(n, p.end + 1);
  return n;
}

std::vector<uint16_t> Engine::commands() const {
  std::vector<uint16_t> out;
  for (const Sent& s : sent) out.push_back(s.command);
  return out;
}

// Takes a flow id, not a flow index, and treats both page ends as inclusive. Where page ranges
// overlap, the first page in the list wins; -1 means no page holds the offset.
int Engine::pageOf(uint32_t flowId, uint32_t offset) const {
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& p = pages[i];
    if (kFlowIds[p.flowIndex] == flowId && p.start <= offset && offset <= p.end) return int(i);
  }
  return -1;
}

// The right and bottom edges lie outside the link: x 10 with width 5 covers 10 to 14. The first
// matching link wins. The pointer refers into links, so it must not be kept across a change to
// that vector.
const Engine::Link* Engine::linkAt(int16_t x, int16_t y) const {
  for (const Link& l : links)
    if (x >= l.x && x < l.x + l.width && y >= l.y && y < l.y + l.height) return &l;
  return nullptr;
}

// A text set for the flow takes precedence. Otherwise one is generated from charAt, so that the
// index into the string equals the offset in the flow and a search hit can be used directly as a
// position.
std::u16string Engine::flowText(uint32_t flowIndex) const {
  if (auto it = flowTexts.find(flowIndex); it != flowTexts.end()) return it->second;
  std::u16string text;
  for (uint32_t i = 0, n = flowLength(flowIndex); i < n; ++i) text.push_back(charAt(i));
  return text;
}

// Packs a 5-6-5 pixel: page 0 gives parts 3, 7 and 1, which is 0x18E1, and page 1 gives 8, 18 and
// 4, which is 0x4244. The middle part takes 64 different values before it repeats, so the first 64
// pages differ in colour.
uint16_t Engine::pageColour(size_t page) {
  return uint16_t(((page * 5 + 3) & 31) << 11 | ((page * 11 + 7) & 63) << 5 | ((page * 3 + 1) & 31));
}

// Paints when the draw switch was set to 255 and an open supplied host data. A page is added to
// drawn after the fill, so an attempt that finds no target or owner leaves no entry.
void Engine::drawPage() {
  if (drawSwitch != 255 || !hostData) return;
  // Like the engine's drawing-target record: the handle first.
  void* cell = drawingCell ? drawingCell : hostData;
  // The binding expects a pointer to the cell that holds the handle, not the handle itself. cell
  // is a local, so holder is good for the calls in this function and must not be stored.
  const void* holder = &cell;
  RenderTarget* target = xsw_target_of_holder(holder);
  RenderHost* owner = target ? target->owner : nullptr;
  if (!owner) return;
  xsw_fill_rect(xsw_point(0, 0), xsw_point(int16_t(owner->width()), int16_t(owner->height())),
                pageColour(currentPage), holder);
  drawn.push_back(currentPage);
}

// Lays n pages of 100 offsets in flow 0: n = 3 gives 0..99, 100..199 and 200..299. currentPage is
// left as it was, and serve indexes pages with it on entry, so the book needs more pages than that
// value.
void Engine::makeFlatBook(size_t n) {
  pages.clear();
  for (size_t i = 0; i < n; ++i) pages.push_back({0, uint32_t(i * 100), uint32_t(i * 100 + 99)});
}

namespace {

using Notifier = int32_t (*)(int32_t, int32_t, int32_t, int32_t, void*, void*);

// Stops at the first zero unit or after most units, whichever comes first, so a full buffer
// without a terminator is not overrun. Null gives an empty string.
std::u16string text16(const uint16_t* text, size_t most) {
  std::u16string out;
  for (size_t i = 0; text && i < most && text[i]; ++i) out.push_back(char16_t(text[i]));
  return out;
}

// count is in 16-bit units, not bytes. A null block gives an empty vector, which keeps an absent
// table distinct from one filled with zeros.
std::vector<uint16_t> units(const uint8_t* block, size_t count) {
  std::vector<uint16_t> out(count);
  if (block) std::memcpy(out.data(), block, count * 2);
  else out.clear();
  return out;
}

// Writes both names of the flow, id and index, so the record can be passed back to commands that
// look at either one.
void fillPosition(ReqPositionEntry* record, const Page& page, uint32_t offset) {
  record->position = int32_t(Engine::kFlowIds[page.flowIndex]);
  record->third_value = int32_t(offset);
  record->first_short = 0;
  record->extra_value = -1;
  record->entry_index = int32_t(page.flowIndex);
}

// Keeps copies of the texts and small tables, so they can be examined after the caller has
// released its records. recordTypes starts with the parameter block and then lists the optional
// blocks that were present, in the order rectangle, view settings, callbacks. An absent optional
// block leaves its earlier values in engine.open.
void copyOpen(const EngineOpenParams* params) {
  OpenSeen& o = engine.open;
  o.seen = true;
  o.recordTypes = {params->type};
  o.path = text16(params->path, 4096);
  o.member1 = params->member1;
  o.nameAValue = params->name_a_value;
  o.nameBValue = params->name_b_value;
  o.viewerOption = params->viewer_option;
  o.hostData = params->host_data;
  if (const ReqRect* r = params->rectangle) {
    o.recordTypes.push_back(r->type);
    o.rect[0] = r->x, o.rect[1] = r->y, o.rect[2] = r->width, o.rect[3] = r->height;
  }
  if (const ReqViewSettings* v = params->view_settings) {
    o.recordTypes.push_back(v->type);
    o.flags = v->flags;
    o.firstSize = v->first_size;
    o.percentage = v->percentage;
    o.styleName = text16(v->style_name, 256);
    o.count = v->count;
    o.firstSpacing = v->first_spacing;
    o.secondSpacing = v->second_spacing;
    o.table6 = units(v->table6, 3);
    o.table4 = units(v->table4, 2);
    // For these two tables just their presence is noted, not their contents.
    o.table10 = v->table10 != nullptr;
    o.table42 = v->table42 != nullptr;
  }
  if (const ReqHostCallbacks* c = params->host_callbacks) {
    o.recordTypes.push_back(c->type);
    // Records which of the 13 callback slots were filled. Slot 1 is the one that notifyPage later
    // calls.
    for (size_t i = 0; i < 13; ++i) o.members[i] = c->members[i] != nullptr;
    engine.notifier = c->members[1];
  }
  // drawPage falls back to this pointer and notifyPage passes it to the callback, so it has to be
  // stored before either of them runs.
  engine.hostData = params->host_data;
}

}  // namespace

// The meaning of argument and out depends on the command: a record, an output word, or a plain
// number carried in the pointer itself. The caller must have checked that object is live, as
// cmd_control does.
int32_t serve(EngineContentObject* object, uint16_t command, void* argument, void* out) {
  Engine& e = engine;
  // Bound on entry, before any page turn. A case that moves currentPage must not use page
  // afterwards for the new page. The lookup also runs for commands that need no page, so pages
  // must not be empty.
  const Page& page = e.pages[e.currentPage];
  switch (command) {
    case CMD_CONTENT_CLOSE: {
      // The close argument is the host object, passed on to stop the context. The handle leaves
      // the table before it is deleted, so a second close is turned away by cmd_control.
      EngineContextInit init{};
      init.host_object = argument;
      xsw_host_context_stop(&init);
      e.objects.erase(object);
      delete object;
      return ZK_OK;
    }
    case CMD_OPEN_CONTENT:
      if (!argument) return ZK_ERR_NULL_ARGUMENT;
      copyOpen(static_cast<EngineOpenParams*>(argument));
      // Has to follow copyOpen, which stores the notifier and host data this call uses. Opening
      // reports the page but does not paint it.
      e.notifyPage();
      return ZK_OK;
    case CMD_POSITION_AND_CLOSE:
      return ZK_OK;
    case CMD_SET_SWITCH:
      e.drawSwitch = reinterpret_cast<uintptr_t>(argument);
      return ZK_OK;
    case CMD_STEP_COMMAND: {
      // The step code is in the low 16 bits: 5 and 7 go forward, 4 and 6 go back. At either end of
      // the book the page stays put, yet the command still notifies, draws and succeeds.
      uint32_t code = uint32_t(reinterpret_cast<uintptr_t>(argument)) & 0xFFFF;
      if ((code == 5 || code == 7) && e.currentPage + 1 < e.pages.size()) ++e.currentPage;
      if ((code == 4 || code == 6) && e.currentPage > 0) --e.currentPage;
      // Computed after the move: stepping from the second to the third of three pages sets the
      // flag to 1. An output record of another type is ignored.
      if (auto* step = static_cast<ReqStep*>(out); step && step->type == REQ_STEP)
        step->result_flag = e.currentPage + 1 == e.pages.size() ? 1 : 0;
      e.notifyPage();
      e.drawPage();
      return ZK_OK;
    }
    case CMD_GOTO_ITEM_START:
      e.currentPage = 0;
      e.notifyPage();
      e.drawPage();
      return ZK_OK;
    case CMD_GOTO_ITEM_END:
      e.currentPage = e.pages.size() - 1;
      e.notifyPage();
      e.drawPage();
      return ZK_OK;
    case CMD_UPDATE_VIEW:
      // Like the engine's update: the page is composed again, not painted.
      e.notifyPage();
      return ZK_OK;
    case CMD_KIND_VALUE_SET: {
      auto value = size_t(reinterpret_cast<uintptr_t>(argument));
      // Turns a percentage into a page. With three pages, 50 gives 150 / 100 = 1, and 100 gives 3,
      // which the min brings back to the last index, 2.
      e.currentPage = std::min(e.pages.size() - 1, value * e.pages.size() / 100);
      e.notifyPage();
      e.drawPage();
      return ZK_OK;
    }
    case CMD_PAGE_VALUE_GET: {
      // Although the argument is taken as a 32-bit word, just 16 bits of it are written, so the
      // caller should clear the word first. With three pages the answers are 33, 66 and 100.
      auto* word = static_cast<uint32_t*>(argument);
      if (!word) return ZK_ERR_NULL_ARGUMENT;
      *reinterpret_cast<uint16_t*>(word) = uint16_t((e.currentPage + 1) * 100 / e.pages.size());
      return ZK_OK;
    }
    case CMD_KIND_ITEM_GET_160: {
      auto* record = static_cast<ReqPositionEntry*>(argument);
      auto* mode = static_cast<ReqPair*>(out);
      if (!record || !mode) return ZK_ERR_NULL_ARGUMENT;
      // Logged before the position is looked up, so a jump that fails still shows which mode was
      // asked for.
      e.jumpModes.push_back({mode->first_value, mode->second_value});
      // A position without a flow id names its flow by index.
      uint32_t flowId = uint32_t(record->position);
      if (flowId == 0 && record->entry_index >= 0 && record->entry_index < 3)
        flowId = Engine::kFlowIds[record->entry_index];
      int at = e.pageOf(flowId, uint32_t(record->third_value));
      // An unknown position leaves the current page alone, with no notification and no drawing.
      if (at < 0) return ZK_ERR_GENERAL;
      e.currentPage = size_t(at);
      e.notifyPage();
      e.drawPage();
      return ZK_OK;
    }
    case CMD_USER_VALUE_SET:
      // From here on drawPage uses this cell instead of the host data. Passing null goes back to
      // the host data.
      e.drawingCell = argument;
      return ZK_OK;
    case CMD_VIEW_RECT_SET:
      if (auto* r = static_cast<ReqRect*>(argument)) e.viewRects.push_back(*r);
      return ZK_OK;
    case CMD_VIEW_FLAGS_GET:
      if (!argument) return ZK_ERR_NULL_ARGUMENT;
      *static_cast<uint32_t*>(argument) = e.viewFlags528;
      return ZK_OK;
    case CMD_VIEW_SETTINGS_SET: {
      auto* v = static_cast<ReqViewSettings*>(argument);
      if (!v) return ZK_ERR_NULL_ARGUMENT;
      // The push is recorded whole, whatever its flags say, while the live settings further down
      // change according to the flags. Flags 0x8002 update vertical and textColour, and leave ruby
      // and backgroundColour as they were.
      PushSeen p;
      p.flags = v->flags;
      p.fontSize = v->first_size;
      p.vertical = v->switch_2;
      p.ruby = v->switch_8;
      p.count = v->count;
      p.countValue = v->count_value;
      p.table10 = units(v->table10, 5);
      p.table6 = units(v->table6, 3);
      p.table4 = units(v->table4, 2);
      p.styleName = text16(v->style_name, 256);
      p.text = v->first_colour;
      p.background = v->second_colour;
      p.marker = v->third_colour;
      // Keeps a null path apart from an empty one, since text16 turns both into an empty string.
      p.hasImagePath = v->local_image_name != nullptr;
      p.imagePath = text16(v->local_image_name, 4096);
      if (v->flags & 0x2) e.vertical = v->switch_2;
      if (v->flags & 0x8) e.ruby = v->switch_8;
      if (v->flags & 0x8000) e.textColour = v->first_colour;
      if (v->flags & 0x10000) e.backgroundColour = v->second_colour;
      e.pushes.push_back(std::move(p));
      return ZK_OK;
    }
    case CMD_VIEW_PROPS_GET: {
      auto* v = static_cast<ReqViewSettings*>(argument);
      if (!v) return ZK_ERR_NULL_ARGUMENT;
      v->switch_2 = e.vertical;
      v->switch_8 = e.ruby;
      v->first_colour = e.textColour;
      v->second_colour = e.backgroundColour;
      // Clearing the whole array first removes any longer earlier name and supplies the
      // terminator, because the copy writes just the ten letters.
      std::fill(std::begin(v->style_name), std::end(v->style_name), 0);
      std::copy_n(u"EngineFont", 10, v->style_name);
      return ZK_OK;
    }
    case CMD_BOOK_PROPERTIES_GET: {
      auto* r = static_cast<ReqBookProperties*>(argument);
      if (!r) return ZK_ERR_NULL_ARGUMENT;
      // A fixed value, independent of how many entries pages has.
      r->page_count = 3;
      r->flags = e.packageFlags;
      // The caller chooses the extras through option bits: 0x4 for the footer text, 0x40 for the
      // package bytes. Both buffers come from calloc because cmd_record_free_on releases them with
      // free. An empty source leaves its pointer as it was.
      if ((r->options & 0x4) && r->stamp && !e.footer.empty()) {
        r->stamp->first = static_cast<uint16_t*>(std::calloc(e.footer.size() + 1, 2));
        std::copy(e.footer.begin(), e.footer.end(), r->stamp->first);
      }
      if ((r->options & 0x40) && !e.opf.empty()) {
        // The four extra bytes stay zero, so the data is followed by a terminator.
        r->opf = static_cast<uint8_t*>(std::calloc(e.opf.size() + 4, 1));
        std::memcpy(r->opf, e.opf.data(), e.opf.size());
      }
      return ZK_OK;
    }
    case CMD_NAME_LOOKUP: {
      auto* r = static_cast<ReqBookInfo*>(out);
      if (!r || !argument) return ZK_ERR_NULL_ARGUMENT;
      const std::u16string* texts[3] = {&e.title, &e.author, &e.publisher};
      for (int i = 0; i < 3; ++i) {
        // An empty text leaves its slot untouched, which is null in a fresh record.
        if (texts[i]->empty()) continue;
        r->texts[i] = static_cast<uint16_t*>(std::calloc(texts[i]->size() + 1, 2));
        std::copy(texts[i]->begin(), texts[i]->end(), r->texts[i]);
      }
      return ZK_OK;
    }
    case CMD_ITEM_PROPS: {
      auto* r = static_cast<ReqItemStyle*>(argument);
      if (!r) return ZK_ERR_NULL_ARGUMENT;
      ReqItemStyle answer = e.style;
      // The caller's type tag survives the overwrite. The face name is cleared because
      // cmd_record_free_on does not release one for this record.
      answer.type = r->type;
      answer.face_name = nullptr;
      *r = answer;
      return ZK_OK;
    }
    case CMD_LAYOUT_PROPS: {
      auto* r = static_cast<ReqPageProperties*>(out);  // page index in the argument
      if (!r || !r->flow_style) return ZK_ERR_NULL_ARGUMENT;
      r->page_class = e.detailClass;
      r->flow_style->direction_mode = e.detailDirection;
      return ZK_OK;
    }
    case CMD_JUMP_COUNT_GET:
      if (!argument) return ZK_ERR_NULL_ARGUMENT;
      *static_cast<uint32_t*>(argument) = uint32_t(e.index.size());
      return ZK_OK;
    case CMD_JUMP_TARGET_GET: {
      auto i = size_t(reinterpret_cast<uintptr_t>(argument));
      auto* record = static_cast<ReqPositionEntry*>(out);
      // Entries are numbered from 1, so 0 is refused and the entry count itself is valid.
      if (!record || i < 1 || i > e.index.size()) return ZK_ERR_ARGUMENT;
      const IndexItem& item = e.index[i - 1];
      const Page& p = e.pages[item.page];
      record->position = int32_t(Engine::kFlowIds[p.flowIndex]);
      record->third_value = int32_t(p.start);
      std::fill_n(record->title, kReqTitleChars, 0);
      // Copies at most kReqTitleChars - 1 units, so the last unit stays zero and a long title is
      // cut but still terminated.
      std::copy_n(item.title.begin(), std::min<size_t>(item.title.size(), kReqTitleChars - 1), record->title);
      return ZK_OK;
    }
    // Works in both directions: position 0 means the index is given and the id is wanted,
    // otherwise the index is filled in from the id. An id that matches no flow leaves entry_index
    // unchanged and still returns ZK_OK.
    case CMD_POSITION_CONVERT: {
      auto* record = static_cast<ReqPositionEntry*>(argument);
      if (!record) return ZK_ERR_NULL_ARGUMENT;
      // Given a flow index instead, the flow id is filled in.
      if (record->position == 0) {
        if (record->entry_index < 0 || record->entry_index >= 3) return ZK_ERR_GENERAL;
        record->position = int32_t(Engine::kFlowIds[record->entry_index]);
        return ZK_OK;
      }
      for (uint32_t i = 0; i < 3; ++i)
        if (Engine::kFlowIds[i] == uint32_t(record->position)) record->entry_index = int32_t(i);
      return ZK_OK;
    }
    case CMD_KIND_ITEM_GET_161: {
      auto* record = static_cast<ReqPositionEntry*>(argument);
      if (!record) return ZK_ERR_NULL_ARGUMENT;
      // Position 0 asks for the start of the current page; any other id just has its flow index
      // filled in.
      if (record->position == 0) {
        fillPosition(record, page, page.start);
      } else {
        for (uint32_t i = 0; i < 3; ++i)
          if (Engine::kFlowIds[i] == uint32_t(record->position)) record->entry_index = int32_t(i);
      }
      return ZK_OK;
    }
    case CMD_PAGE_RANGE: {
      auto* start = static_cast<ReqPositionEntry*>(argument);
      auto* end = static_cast<ReqPositionEntry*>(out);
      if (!start || !end) return ZK_ERR_NULL_ARGUMENT;
      fillPosition(start, page, page.start);
      fillPosition(end, page, page.end);
      return ZK_OK;
    }
    case CMD_POSITION_VALUE_4371:
    case CMD_POSITION_VALUE_4375: {
      auto* record = static_cast<ReqPositionEntry*>(argument);
      auto* value = static_cast<int32_t*>(out);
      if (!record || !value) return ZK_ERR_NULL_ARGUMENT;
      // For a position on the second of three pages, 4375 answers page number 2 and 4371 answers
      // 200 / 3 = 66 percent.
      int at = e.pageOf(uint32_t(record->position), uint32_t(record->third_value));
      if (at < 0) return ZK_ERR_GENERAL;
      *value = command == CMD_POSITION_VALUE_4375 ? at + 1 : int32_t((at + 1) * 100 / int(e.pages.size()));
      return ZK_OK;
    }
    case CMD_RANGE_RECTS: {
      // One line box for each 50 offsets of the range on the current page.
      auto* request = static_cast<ReqRangeRects*>(argument);
      if (!request) return ZK_ERR_NULL_ARGUMENT;
      // Set before the early returns, so a range that is not visible reads as a success with no
      // boxes.
      request->count = 0;
      if (uint32_t(request->entry_index) != page.flowIndex) return ZK_OK;
      // A hidden entry matches on flow and start offset; the end of the request is not compared.
      for (const auto& h : e.hidden)
        if (h[0] == request->entry_index && h[1] == request->start) return ZK_OK;
      uint32_t from = std::max(uint32_t(request->start), page.start);
      uint32_t to = std::min(uint32_t(request->end), page.end);
      if (from > to) return ZK_OK;
      // Example: request 120..260 on page 100..199 is clipped to 120..199, giving 79 / 50 + 1 = 2
      // boxes. They stand at x 10 and 30, both with y 20 and height 80.
      uint32_t lines = (to - from) / 50 + 1;
      request->rects = static_cast<ReqRect**>(std::calloc(lines, sizeof(ReqRect*)));
      for (uint32_t i = 0; i < lines; ++i) {
        // Each box is a separate allocation, matching the loop in cmd_record_free_on that frees
        // them one by one and then the array.
        auto* r = static_cast<ReqRect*>(std::calloc(1, sizeof(ReqRect)));
        *r = ReqRect{REQ_RECT, int16_t(10 + 20 * i), int16_t(from - page.start), 16, int16_t(to - from + 1)};
        request->rects[i] = r;
      }
      request->count = lines;
      return ZK_OK;
    }
    case CMD_GET_KIND_STATUS: {
      // While selecting, the kind reads as 6 and hides contentKind until CMD_LEAVE_MODE.
      if (argument) *static_cast<uint16_t*>(argument) = e.selecting ? 6 : e.contentKind;
      if (out) *static_cast<uint32_t*>(out) = e.contentStatus;
      return ZK_OK;
    }
    case CMD_FOLLOW_SWITCH_GET:
      if (argument) *static_cast<uint32_t*>(argument) = 0;
      return ZK_OK;
    case CMD_VIEWER_MODE_SET:
      e.viewerModes.push_back({reinterpret_cast<uintptr_t>(argument), reinterpret_cast<uintptr_t>(out)});
      e.selecting = true;
      return ZK_OK;
    case CMD_LEAVE_MODE:
      e.selecting = false;
      return ZK_OK;
    case CMD_POINT_INFO: {
      auto* point = static_cast<ReqPoint*>(argument);
      auto* hit = static_cast<PointHitInfo*>(out);
      if (!point || !hit) return ZK_ERR_NULL_ARGUMENT;
      // Misses are logged too. The answer is reset before the lookup, so nothing from an earlier
      // probe stays in a reused record.
      e.probes.push_back({point->x, point->y});
      *hit = PointHitInfo{};
      if (const Engine::Link* l = e.linkAt(point->x, point->y)) {
        if (l->kind == 1) hit->detail = zkbinding::kWebLinkDetail;
        if (l->kind == 2) hit->detail = zkbinding::kJumpLinkDetail;
        if (l->kind == 3) hit->classFlags = 0x100;
      }
      return ZK_OK;
    }
    case CMD_ITEM_SEARCH: {
      auto* request = static_cast<ReqSearch*>(argument);
      auto* answer = static_cast<ReqSearchResult*>(out);
      if (!request || !answer || !request->start || !request->text || !request->text[0]) return ZK_ERR_NULL_ARGUMENT;
      const std::u16string needle = text16(request->text, 4096);
      const int32_t flow = request->start->entry_index, offset = request->start->third_value;
      e.searches.push_back({flow, offset, request->switch_one, needle});
      // The answer record can be reused from search to search, so the previous result is released
      // first. A caller must copy what it needs before searching again with the same record.
      for (void* owned : {static_cast<void*>(answer->start), static_cast<void*>(answer->end),
                          static_cast<void*>(answer->before), static_cast<void*>(answer->hit),
                          static_cast<void*>(answer->after)})
        std::free(owned);
      *answer = ReqSearchResult{answer->type, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
      if (flow < 0 || flow >= 3) return ZK_ERR_GENERAL;
      const std::u16string text = e.flowText(uint32_t(flow));
      // Forward search may hit at the offset itself; backward search finds hits that start before
      // it, so offset 120 allows starts up to 119. Offset 0 is handled apart because 0 - 1 as
      // size_t would search the whole text. A negative offset means from the beginning going
      // forward and from the end going backward.
      size_t at = request->switch_one == 1 ? text.find(needle, offset < 0 ? 0 : size_t(offset))
                                           : (offset < 0 ? text.rfind(needle) : offset == 0 ? std::u16string::npos : text.rfind(needle, size_t(offset - 1)));
      // No hit is not an error: the result is ZK_OK with found at 0 and null pointers.
      if (at == std::u16string::npos) return ZK_OK;
      const size_t last = at + needle.size() - 1;
      auto entry = [&](size_t o) {
        auto* r = static_cast<ReqPositionEntry*>(std::calloc(1, sizeof(ReqPositionEntry)));
        r->type = REQ_POSITION_ENTRY;
        r->position = int32_t(Engine::kFlowIds[flow]);
        r->entry_index = flow;
        r->third_value = int32_t(o);
        return r;
      };
      auto copy = [](std::u16string_view t) {
        auto* out = static_cast<uint16_t*>(std::calloc(t.size() + 1, 2));
        std::copy(t.begin(), t.end(), out);
        return out;
      };
      // Up to 70 units of context are given on either side, cut at the ends of the text. A 5-unit
      // hit at 100 has last = 104, before covering 30..99 and after starting at 105.
      const size_t from = at > 70 ? at - 70 : 0;
      answer->found = 1;
      answer->start = entry(at);
      answer->end = entry(last);
      answer->before = copy(std::u16string_view(text).substr(from, at - from));
      answer->hit = copy(std::u16string_view(text).substr(at, needle.size()));
      answer->after = copy(std::u16string_view(text).substr(last + 1, 70));
      return ZK_OK;
    }
    case CMD_HISTORY_FORWARD:
    case CMD_FOLLOW_SWITCH_SET:
      return ZK_OK;
    case CMD_MEDIA_FILE: {
      auto* block = static_cast<ReqLinkBlock*>(argument);
      // Works on the link under the last point set outside selection, so CMD_POINT_SET must come
      // first. This command gives the image size, with which the caller can size its buffer for
      // CMD_DOC_FILE_READ.
      const Engine::Link* l = e.linkAt(e.linkPoint[0], e.linkPoint[1]);
      if (!block) return ZK_ERR_NULL_ARGUMENT;
      if (!l || l->kind != 3) return ZK_ERR_GENERAL;
      block->size = uint32_t(l->image.size());
      block->name = static_cast<uint16_t*>(std::calloc(4, 2));
      return ZK_OK;
    }
    case CMD_DOC_FILE_READ: {
      auto* read = static_cast<ReqFileRead*>(argument);
      const Engine::Link* l = e.linkAt(e.linkPoint[0], e.linkPoint[1]);
      if (!read || !read->buffer || !l || l->kind != 3) return ZK_ERR_GENERAL;
      // Copies the smaller of the buffer size and the image size, so a short buffer gets the
      // beginning of the image.
      std::memcpy(read->buffer, l->image.data(), std::min<size_t>(read->size, l->image.size()));
      return ZK_OK;
    }
    case CMD_POINT_SET:
    case CMD_POINT_MOVE: {
      auto* point = static_cast<ReqPoint*>(argument);
      // Outside selection a set point picks the link for later media commands. During selection it
      // marks where the press began instead, and a move is accepted without being recorded.
      if (point && !e.selecting && command == CMD_POINT_SET) {
        e.linkPoint[0] = point->x, e.linkPoint[1] = point->y;
        return ZK_OK;
      }
      if (!point || !e.selecting) return ZK_ERR_GENERAL;
      if (command == CMD_POINT_SET) e.pressed[0] = point->x, e.pressed[1] = point->y;
      return ZK_OK;
    }
    case CMD_POINT_ACT: {
      auto* point = static_cast<ReqPoint*>(argument);
      // Outside selection the act follows the link under the point. A jump link turns the page and
      // notifies but does not draw; a web link returns its address in the result, replacing any
      // earlier text there.
      if (point && !e.selecting) {
        auto* result = static_cast<ReqActionResult*>(out);
        const Engine::Link* l = e.linkAt(point->x, point->y);
        if (!result || !l) return ZK_ERR_GENERAL;
        if (l->kind == 2) {
          e.currentPage = l->targetPage;
          e.notifyPage();
        }
        if (l->kind == 1) {
          result->code = 1024;
          std::free(result->text);
          result->text = static_cast<uint16_t*>(std::calloc(l->address.size() + 1, 2));
          std::copy(l->address.begin(), l->address.end(), result->text);
        }
        return ZK_OK;
      }
      if (!point || !e.selecting) return ZK_ERR_GENERAL;
      // The release draws the page with its selection, as the engine's does.
      e.drawPage();
      std::array<uint32_t, 3> range{};
      if (e.selectRange) {
        range = e.selectRange(e.pressed[0], e.pressed[1], point->x, point->y);
      } else {
        auto offsetAt = [&](int16_t y) {
          // x plays no part: y counts offsets from the page start and is clamped to the page. On
          // page 100..199, a press at y 20 and release at y 5 give 120 and 105, which are sorted
          // into 105..120.
          return page.start + std::min<uint32_t>(uint32_t(std::max<int16_t>(y, 0)), page.end - page.start);
        };
        uint32_t a = offsetAt(e.pressed[1]), b = offsetAt(point->y);
        range = {page.flowIndex, std::min(a, b), std::max(a, b)};
      }
      // The same point record may carry an earlier selection, so its buffers go before new ones
      // are attached.
      std::free(point->member);
      std::free(point->geometry);
      point->member = nullptr;
      point->geometry = nullptr;
      // A start beyond the end, which selectRange can return, means nothing was selected: success,
      // with both pointers null.
      if (range[1] > range[2]) return ZK_OK;
      auto* g = static_cast<ReqObjectGeometry*>(std::calloc(1, sizeof(ReqObjectGeometry)));
      *g = ReqObjectGeometry{REQ_OBJECT_GEOMETRY, int32_t(range[0]), int32_t(range[1]), int32_t(range[2]), 0,
                             nullptr, nullptr};
      point->geometry = g;
      // Both ends are inclusive, so 105..120 is 16 characters. The buffer has one more unit for
      // the terminator.
      const uint32_t n = range[2] - range[1] + 1;
      auto* text = static_cast<uint16_t*>(std::calloc(n + 1, 2));
      for (uint32_t i = 0; i < n; ++i) text[i] = Engine::charAt(range[1] + i);
      point->member = text;
      return ZK_OK;
    }
    case CMD_MARKER_ADD: {
      auto* range = static_cast<ReqNoteEntry*>(argument);
      if (!range) return ZK_ERR_NULL_ARGUMENT;
      std::free(range->text);
      range->text = nullptr;
      // The note is stored before its range is checked. An invalid range is therefore still listed
      // and still returns ZK_OK, but gets no text.
      e.notes.push_back({range->entry_index, range->start, range->end});
      const uint32_t length = e.flowLength(uint32_t(range->entry_index));
      if (range->start < 0 || range->end < range->start || uint32_t(range->end) >= length) return ZK_OK;
      const uint32_t n = uint32_t(range->end - range->start) + 1;
      range->text = static_cast<uint16_t*>(std::calloc(n + 1, 2));
      for (uint32_t i = 0; i < n; ++i) range->text[i] = Engine::charAt(uint32_t(range->start) + i);
      return ZK_OK;
    }
    case CMD_RANGE_END_POINTS: {
      // Character o of the page sits at (0, o - page start), one unit square.
      auto* range = static_cast<ReqNoteEntry*>(argument);
      auto* ends = static_cast<ReqRangeEndPoints*>(out);
      if (!range || !ends) return ZK_ERR_NULL_ARGUMENT;
      ends->first_flags = ends->second_flags = 0;
      if (uint32_t(range->entry_index) != page.flowIndex || range->start < 0 || range->end < range->start)
        return ZK_OK;
      // Clips the range to the page, so the end points are those of the visible part. Flags left
      // at 0 tell the caller that none of it is on this page.
      const uint32_t first = std::max(uint32_t(range->start), page.start);
      const uint32_t last = std::min(uint32_t(range->end), page.end);
      if (first > last) return ZK_OK;
      auto box = [&](ReqRect*& r, uint32_t offset) {
        // Reuses a rectangle from an earlier query. The pointer is taken by reference so that a
        // new one is stored in the record, which then owns it.
        if (!r) r = static_cast<ReqRect*>(std::calloc(1, sizeof(ReqRect)));
        *r = ReqRect{REQ_RECT, 0, int16_t(offset - page.start), 1, 1};
      };
      box(ends->first, first);
      box(ends->second, last);
      ends->first_flags = ends->second_flags = 1;
      return ZK_OK;
    }
    case CMD_MARKER_REMOVE: {
      auto* range = static_cast<ReqNoteEntry*>(argument);
      if (!range) return ZK_ERR_NULL_ARGUMENT;
      for (auto it = e.notes.begin(); it != e.notes.end(); ++it)
        if (*it == std::array<int32_t, 3>{range->entry_index, range->start, range->end}) {
          // Removes one matching note per call, so a duplicate survives. The loop must stop here
          // because erase invalidates the iterator. Finding no match is also a success.
          e.notes.erase(it);
          break;
        }
      return ZK_OK;
    }
    case CMD_MARKER_QUERY: {
      // The point comes as one place, x in the low half and y in the high;
      // a hit names its flow counted from 1, a miss leaves 0.
      const auto place = uint32_t(reinterpret_cast<uintptr_t>(argument));
      // The cast restores the sign, so a point above the page is a miss. Place 0x00140005 has y
      // 20, which on page 100..199 is offset 120.
      const int16_t py = int16_t(place >> 16);
      auto* found = static_cast<ReqNoteEntry*>(out);
      if (!found) return ZK_ERR_NULL_ARGUMENT;
      found->entry_index = 0;
      if (py < 0 || uint32_t(py) > page.end - page.start) return ZK_OK;
      const int32_t at = int32_t(page.start) + py;
      // The loop runs on after a hit, so where notes overlap the one added last is reported.
      for (const auto& n : e.notes)
        if (n[0] == int32_t(page.flowIndex) && n[1] <= at && at <= n[2]) {
          found->entry_index = n[0] + 1;
          found->start = n[1];
          found->end = n[2];
        }
      return ZK_OK;
    }
    default:
      return ZK_ERR_REFUSED;
  }
}

// Returns a zeroed record with its type tag set. It comes from calloc because the records are
// released with free, so T has to be plain data that needs no constructor.
template <class T>
T* make(uint32_t type) {
  auto* record = static_cast<T*>(std::calloc(1, sizeof(T)));
  record->type = type;
  return record;
}

void Engine::notifyPage() {
  if (!notifier) return;
  // On three pages the first page reports 33 percent, number 1 and flags 0xA; the second 66, 2 and
  // 0xF; the third 100, 3 and 0x5. The percentage divides by the page count, so pages must not be
  // empty.
  int32_t count = int32_t(pages.size());
  int32_t number = int32_t(currentPage) + 1;
  // Previous in bits 0 and 2, next in bits 1 and 3.
  int32_t flags = (currentPage > 0 ? 0x5 : 0) | (currentPage + 1 < pages.size() ? 0xA : 0);
  // Lives on the stack, so the callback must read it before it returns. It holds the plain edge
  // flags, while the flags argument also carries flagsHighBits.
  struct {
    uint16_t edges;
    int32_t a, b;
  } record{uint16_t(flags), 0, 0};
  reinterpret_cast<Notifier>(notifier)(number * 100 / count, number, count, flags | flagsHighBits, &record,
                                       hostData);
}

}  // namespace standin

using standin::engine;
using standin::make;
using standin::serve;

int32_t cmd_control(EngineContentObject* object, uint16_t command, void* argument, void* out, void*) {
  // Logged before any check, so refused and failing commands appear in sent as well.
  engine.sent.push_back({command, reinterpret_cast<uintptr_t>(argument), object != nullptr});
  auto failure = engine.failures.find(command);
  int32_t result = failure == engine.failures.end() ? ZK_OK : failure->second;
  // Without an object, start, shutdown and create are the accepted commands. Start and shutdown
  // are counted even when a failure is preset for them, but a failing create makes no object.
  if (!object) {
    switch (command) {
      case CMD_ENGINE_START:
        ++engine.starts;
        return result;
      case CMD_ENGINE_SHUTDOWN:
        ++engine.shutdowns;
        return result;
      case CMD_CONTENT_CREATE: {
        if (result != ZK_OK) return result;
        auto* created = static_cast<ContentCreateOut*>(out);
        if (!created) return ZK_ERR_NULL_ARGUMENT;
        EngineContextInit init{};
        xsw_host_context_start(&init);
        auto* made = new EngineContentObject{};
        // Registering the object is what makes its handle valid for the other entry points; the
        // mapped value is the host object obtained from the context start.
        engine.objects[made] = init.host_object;
        created->object = made;
        created->host_value = init.host_object;
        return ZK_OK;
      }
      default:
        return ZK_ERR_NULL_ARGUMENT;
    }
  }
  if (!engine.objects.count(object)) return ZK_ERR_NULL_ARGUMENT;
  // Closing commands release what they close even when they report a failure.
  bool closing = command == CMD_CONTENT_CLOSE || command == CMD_POSITION_AND_CLOSE;
  if (result != ZK_OK && !closing) return result;
  int32_t served = serve(object, command, argument, out);
  // For a closing command with a preset failure the work has been done by now, and the preset code
  // is still what the caller sees.
  return result != ZK_OK ? result : served;
}

void* cmd_record_new_on(EngineContentObject* object, uint32_t type) {
  if (!object || !engine.objects.count(object)) return nullptr;
  // Noted before the refusal test, so a type listed in refusedTypes shows up as requested even
  // though the caller gets null.
  engine.requested.push_back(type);
  if (std::find(engine.refusedTypes.begin(), engine.refusedTypes.end(), type) != engine.refusedTypes.end())
    return nullptr;
  void* record = nullptr;
  switch (type) {
    case REQ_OPEN_PARAMS: {
      auto* r = make<EngineOpenParams>(type);
      r->name_a_value = 1;
      r->name_b_value = 1;
      record = r;
      break;
    }
    case REQ_POSITION_ENTRY: {
      auto* r = make<ReqPositionEntry>(type);
      // -1 marks these fields as not set, since 0 is a valid offset and flow index. The title and
      // text buffers belong to the record and are freed with it.
      r->first_short = r->extra_value = -1;
      r->third_value = r->fifth_value = r->entry_index = -1;
      r->title = static_cast<uint16_t*>(std::calloc(kReqTitleChars, 2));
      r->text = static_cast<uint16_t*>(std::calloc(kReqTextChars, 2));
      record = r;
      break;
    }
    case REQ_RECT: record = make<ReqRect>(type); break;
    case REQ_POINT: record = make<ReqPoint>(type); break;
    case REQ_NOTE_ENTRY: record = make<ReqNoteEntry>(type); break;
    case REQ_ACTION_RESULT: record = make<ReqActionResult>(type); break;
    case REQ_LINK_BLOCK: record = make<ReqLinkBlock>(type); break;
    case REQ_SEARCH: record = make<ReqSearch>(type); break;
    case REQ_SEARCH_RESULT: record = make<ReqSearchResult>(type); break;
    case REQ_FILE_READ: record = make<ReqFileRead>(type); break;
    case REQ_VIEW_SETTINGS: {
      auto* r = make<ReqViewSettings>(type);
      r->first_size = r->second_size = 10;
      r->percentage = -1;
      record = r;
      break;
    }
    case REQ_HOST_CALLBACKS: record = make<ReqHostCallbacks>(type); break;
    case REQ_PAIR: {
      auto* r = make<ReqPair>(type);
      r->first_value = 1;
      record = r;
      break;
    }
    case REQ_STEP: record = make<ReqStep>(type); break;
    case REQ_BOOK_INFO: record = make<ReqBookInfo>(type); break;
    case REQ_BOOK_PROPERTIES: {
      auto* r = make<ReqBookProperties>(type);
      // The nested record is created here and is not entered in records itself, so it is released
      // along with its parent and not through cmd_record_free_on.
      r->stamp = make<ReqStamp>(REQ_STAMP);
      record = r;
      break;
    }
    case REQ_ITEM_STYLE: record = make<ReqItemStyle>(type); break;
    case REQ_PAGE_PROPERTIES: {
      auto* r = make<ReqPageProperties>(type);
      r->flow_style = make<ReqFlowStyle>(REQ_FLOW_STYLE);
      record = r;
      break;
    }
    case REQ_RANGE_END_POINTS: record = make<ReqRangeEndPoints>(type); break;
    case REQ_RANGE_RECTS: {
      auto* r = make<ReqRangeRects>(type);
      r->entry_index = r->start = r->end = -1;
      record = r;
      break;
    }
    default: return nullptr;
  }
  // The stored type later decides which nested buffers are freed. A new record type that owns
  // memory needs a matching branch in cmd_record_free_on.
  engine.records[record] = type;
  return record;
}

int32_t cmd_record_free_on(EngineContentObject* object, void* record) {
  if (!object || !engine.objects.count(object)) return ZK_ERR_NULL_ARGUMENT;
  // Looks the pointer up before touching it, so a record that was already freed, or was not made
  // here, gives ZK_ERR_ARGUMENT instead of a double free.
  auto it = engine.records.find(record);
  if (it == engine.records.end()) return ZK_ERR_ARGUMENT;
  if (it->second == REQ_POSITION_ENTRY) {
    auto* r = static_cast<ReqPositionEntry*>(record);
    std::free(r->title);
    std::free(r->text);
  }
  if (it->second == REQ_POINT) {
    auto* r = static_cast<ReqPoint*>(record);
    std::free(r->member);
    std::free(r->geometry);
  }
  if (it->second == REQ_ACTION_RESULT) std::free(static_cast<ReqActionResult*>(record)->text);
  if (it->second == REQ_SEARCH_RESULT) {
    auto* r = static_cast<ReqSearchResult*>(record);
    std::free(r->start), std::free(r->end), std::free(r->before), std::free(r->hit), std::free(r->after);
  }
  if (it->second == REQ_LINK_BLOCK) std::free(static_cast<ReqLinkBlock*>(record)->name);
  // The name is not released here: while it is set the free is refused and the record stays
  // registered. The caller has to clear it and free the record again.
  if (it->second == REQ_FILE_READ && static_cast<ReqFileRead*>(record)->name) return ZK_ERR_ARGUMENT;
  if (it->second == REQ_NOTE_ENTRY) std::free(static_cast<ReqNoteEntry*>(record)->text);
  if (it->second == REQ_RANGE_END_POINTS) {
    auto* r = static_cast<ReqRangeEndPoints*>(record);
    std::free(r->first);
    std::free(r->second);
  }
  if (it->second == REQ_RANGE_RECTS) {
    auto* r = static_cast<ReqRangeRects*>(record);
    // Reads count entries from the array, so count and rects must agree. A fresh record has count
    // 0 and a null array, which free accepts.
    for (uint32_t i = 0; i < r->count; ++i) std::free(r->rects[i]);
    std::free(r->rects);
  }
  if (it->second == REQ_BOOK_PROPERTIES) {
    auto* r = static_cast<ReqBookProperties*>(record);
    if (r->stamp) std::free(r->stamp->first), std::free(r->stamp->second);
    std::free(r->stamp);
    std::free(r->opf);
    std::free(r->page_list);
  }
  if (it->second == REQ_BOOK_INFO) {
    auto* r = static_cast<ReqBookInfo*>(record);
    for (uint16_t* t : r->texts) std::free(t);
  }
  if (it->second == REQ_PAGE_PROPERTIES) std::free(static_cast<ReqPageProperties*>(record)->flow_style);
  // Comes after the nested buffers, because it uses up the iterator that the type checks above
  // depend on.
  engine.records.erase(it);
  std::free(record);
  return ZK_OK;
}

// Markup books through the control entry: a container written by the BVF
// writer and a book the host serves from memory open with 17, compose their
// markup flows and draw the first page on the recording host; the page keys
// turn pages; 18, 1 and 4097 give everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HitClassFakes.h"
#include "tests/engine/support/HostDrawLog.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/SwitchFakes.h"
#include "tests/engine/support/TypedFakes.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"

namespace {

using zktest::utf8_codes;

constexpr const char* kBase = "\xE6\x9C\xAC\xE5\xB1\xB1";   // 本山
constexpr const char* kReading = "\xE3\x81\xBB\xE3\x82\x93";  // ほん

// Two markup flows of paragraphs, one line of the generated text each; the
// first paragraph opens with a ruby.
struct MarkupBook {
  std::vector<std::string> flows;
  std::string first_text;  // the first paragraph after its ruby
};

MarkupBook make_book() {
  const zktools::Book text = zktools::generate_plain_book(31, 40, 60);
  // Paragraphs of about 120 bytes, cut at character boundaries.
  std::vector<std::string> lines;
  const std::string& all = text.visible;
  for (size_t at = 0; at < all.size();) {
    size_t n = std::min<size_t>(120, all.size() - at);
    while (at + n < all.size() && (uint8_t(all[at + n]) & 0xC0) == 0x80) ++n;
    lines.push_back(all.substr(at, n));
    at += n;
  }
  MarkupBook b;
  b.first_text = lines[0];
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>";
  std::string flow = head + "<p><ruby><rbase>" + kBase + "</rbase><rtop>" + kReading + "</rtop></ruby>" +
                     lines[0] + "</p>\n";
  for (size_t i = 1; i < lines.size(); ++i) {
    flow += "<p id=\"p" + std::to_string(i) + "\">" + lines[i] + "</p>\n";
    if (i == lines.size() / 2) {
      b.flows.push_back(flow + "</body>\n");
      flow = head;
    }
  }
  b.flows.push_back(flow + "</body>\n");
  return b;
}

// The name of the book's n-th markup flow.
std::string member_name(size_t n) {
  const std::string digits = std::to_string(n);
  return "flow" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits + ".bvf";
}

// An empty charsets leaves the container's extension out (nothing declared).
bvfwriter::Bytes container_of(const std::vector<std::string>& flows, const std::string& charsets = "",
                              bvfwriter::Layout* layout = nullptr) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  if (!charsets.empty()) {
    c.long_extension = true;
    c.charset = charsets;
  }
  c.members.resize(1);  // the profile
  for (size_t k = 0; k < flows.size(); ++k) {
    c.members.push_back({member_name(k + 1), bvfwriter::Bytes(flows[k].begin(), flows[k].end()), "", 0, {}});
  }
  return bvfwriter::WriteContainer(c, layout);
}

// The host's own reader answers for a book it serves from memory.
int32_t memory_format(ZkEngineContext*, void*, const uint16_t*, ZkBookType* out) {
  out->type = 2;
  out->sub_type = 30;
  out->flags = 0;
  return ZK_OK;
}

class MarkupRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::real_road_begin();
    zktest::real_text_release = true;  // notes are given back for real
  }
  void TearDown() override {
    // A test that stopped half-way still ends the engine.
    if (cmd_global_state()) {
      send(CMD_CONTENT_CLOSE, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
    zktest::real_text_release = false;
    zktest::book.clear();
  }

  // 4096, 0 and 4339; the pool's free bytes are taken before 17.
  bool start() {
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    record_ = static_cast<ContentObjectRecord*>(object_->record);
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;

    return eng_pool_free_bytes(ctx_, &pool_before_) == 0;
  }
  // 17 on a 400x300 view, vertical or horizontal; the first page's glyphs.
  int open(const std::string& file, bool vertical, std::vector<std::string>* drawn = nullptr,
           ReqPositionEntry* start = nullptr) {
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    ReqViewSettings settings{};
    // The binding flag turns the text upright; without it lines run across.
    settings.flags = 0x2;
    settings.switch_2 = vertical ? 1 : 0;
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_data = &host_;
    params.name_a_value = resume_;
    params.position = start;
    zktest::draw_host_record();
    const int r = send(17, &params);
    if (drawn) *drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return r;
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string file = zktest::temp_dir() + "/" + name;
    zktest::write_file(file, bytes);
    return file;
  }
  std::string write_container(const std::vector<std::string>& flows, const std::string& charsets = "") {
    const bvfwriter::Bytes bytes = container_of(flows, charsets);
    return write("markup-road.zbf", std::string(bytes.begin(), bytes.end()));
  }
  // After a failed 17: kind 0, no viewer, the pool as before.
  void expect_nothing_kept() {
    EXPECT_EQ(record_->kind, 0);
    EXPECT_EQ(record_->viewer, nullptr);
    uint32_t pool_after = 0;
    ASSERT_EQ(eng_pool_free_bytes(ctx_, &pool_after), 0);
    EXPECT_EQ(pool_after, pool_before_);
    EXPECT_EQ(ctx_->globals->book_resources, nullptr);
  }
  // The pool back as before 17 also says the container was closed.
  void close_book(ReqPositionEntry* reported = nullptr) { zktest::road_close(object_, ctx_, pool_before_, reported); }
  void finish() {
    EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
    EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(cmd_global_state(), nullptr);
  }
  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }
  // 4096, 0, 4339 and 17 (horizontal) on a book file.
  bool start_and_open(const std::string& file) { return start() && open(file, false) == 0; }
  // A page key (96; 5 forward, 4 back) that may cross a flow's last page;
  // what it drew.
  std::vector<std::string> press(uint32_t key, int* result) {
    zktest::draw_host_record();
    ReqStep step{16, 1, 1, 0};
    *result = cmd_control(object_, 96, reinterpret_cast<void*>(uintptr_t{key}), &step, nullptr);
    std::vector<std::string> drawn = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return drawn;
  }

  // The page the item shows, drawn again by the renderer.
  std::vector<std::string> render_shown() {
    SectionItem* item = eng_current_item(ctx_);
    DocumentRecord* d = record_->viewer->document;
    DrawRequest r{};
    EXPECT_EQ(obj_region_init(&r, item->first_line, 0, item->last_line, 0x7FFF, 0, d->writing_mode, 1, 0), 0);
    zktest::draw_host_record();
    EXPECT_EQ(obj_flow_render(ctx_, static_cast<ZkContentHeader*>(item->flow), item, &r), 0);
    std::vector<std::string> out = zktest::draw_host_glyphs(zktest::draw_host.log);
    zktest::draw_host.log.clear();
    return out;
  }

  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ContentObjectRecord* record_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqRect rect_{15, 0, 0, 400, 300};
  int host_ = 0;
  int32_t resume_ = 0;  // 1: the first layout may use the resume mark
};

std::vector<std::string> codes(const std::vector<std::string>& glyphs) {
  std::vector<std::string> out;
  for (const std::string& g : glyphs) out.push_back(g.substr(0, 4));
  return out;
}

// The x (vertical) or y (horizontal) of a glyph entry "code x,y".
int along(const std::string& glyph, bool vertical) {
  int x = 0, y = 0;
  std::sscanf(glyph.c_str() + 5, "%d,%d", &x, &y);
  return vertical ? x : y;
}

// Both forms of the book, both directions: the first page begins with the
// ruby's base, draws its reading, lies along the writing direction and is
// the page the item shows.
TEST_F(MarkupRoad, AMarkupBookDrawsItsFirstPageInEitherDirection) {
  const MarkupBook book = make_book();
  // The ruby's base, its reading, then the paragraph's own text.
  std::vector<std::string> opening = utf8_codes(kBase);
  for (const std::string& c : utf8_codes(kReading)) opening.push_back(c);
  for (const std::string& c : utf8_codes(book.first_text.substr(0, 12))) opening.push_back(c);
  for (bool memory : {false, true}) {
    for (bool vertical : {true, false}) {
      SCOPED_TRACE(std::string(memory ? "memory" : "container") + (vertical ? ", vertical" : ", horizontal"));
      ASSERT_TRUE(start());
      std::string file;
      if (memory) {
        zktest::book.clear();
        zktest::book["profile.txt"] = bvfwriter::SampleProfile();
        for (size_t k = 0; k < book.flows.size(); ++k) zktest::book[member_name(k + 1)] = book.flows[k];
        ctx_->globals->book_resources = &zktest::kMemoryBook;
        ctx_->globals->book_format = memory_format;
        // The book's file is where its side files go; its bytes are the host's.
        file = write("served-from-memory.zbf", "");
      } else {
        file = write_container(book.flows);
      }
      std::vector<std::string> drawn;
      ASSERT_EQ(open(file, vertical, &drawn), 0);
      EXPECT_EQ(record_->kind, 1);
      DocumentRecord* d = record_->viewer->document;
      EXPECT_EQ(d->book_type.type, 2);
      EXPECT_EQ(d->writing_mode & 1, vertical ? 0 : 1);
      SectionItem* item = eng_current_item(ctx_);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->entry_count, 2);
      ASSERT_EQ(item->flow, item->entries[0].record);
      ASSERT_GE(drawn.size(), 20u) << "17 drew no page";
      const std::vector<std::string> drawn_codes = codes(drawn);
      EXPECT_EQ(std::vector<std::string>(drawn_codes.begin(), drawn_codes.begin() + 8), opening);
      // The paragraph's characters lie along one column or row.
      EXPECT_EQ(along(drawn[5], vertical), along(drawn[6], vertical));
      EXPECT_NE(along(drawn[5], !vertical), along(drawn[6], !vertical));
      EXPECT_EQ(drawn, render_shown());
      close_book();
    }
  }
}

// Turning the direction with 194 parses the flow again for the new one: the
// open composes at its own direction, and the first paragraph's ruby is a
// group beside its base in vertical writing, inline in horizontal writing.
TEST_F(MarkupRoad, TurningTheDirectionSetsTheRubyForTheNewDirection) {
  const MarkupBook book = make_book();
  auto groups = [this]() {
    auto* flow = static_cast<ZkFlowRecord*>(eng_current_item(ctx_)->flow);
    int n = 0;
    for (uint32_t i = 0; flow->comp_state && i < flow->comp_state->lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(flow->comp_state->lines->items[i]);
      for (uint32_t k = 0; k < l->runs.items.count; ++k)
        n += static_cast<ContentNode*>(l->runs.items.items[k])->kind == NODE_RUBY;
    }
    return n;
  };
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "opened vertical" : "opened horizontal");
    ASSERT_TRUE(start());
    ASSERT_EQ(open(write_container(book.flows), vertical), 0);
    DocumentRecord* d = record_->viewer->document;
    EXPECT_EQ(groups(), vertical ? 1 : 0);
    ReqViewSettings settings{};
    settings.type = 16;
    settings.flags = 0x2;
    for (bool turned : {!vertical, vertical}) {
      settings.switch_2 = turned ? 1 : 0;
      ASSERT_EQ(send(194, &settings), 0);
      ASSERT_EQ(d->writing_mode & 1, turned ? 0 : 1);
      EXPECT_EQ(groups(), turned ? 1 : 0) << (turned ? "turned vertical" : "turned horizontal");
    }
    close_book();
  }
}

// A markup book's view offers its distribution stamp, and its jump list
// once the book lists jump targets; 34 and 528 read the word.
TEST_F(MarkupRoad, AMarkupBooksViewOffersItsStampAndJumpList) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start_and_open(write_container(book.flows)));
  DocumentRecord* d = record_->viewer->document;
  uint32_t flags = 0;
  ASSERT_EQ(cmd_view_capabilities(ctx_, record_->viewer, &flags), 0);
  for (uint32_t bit : {0x02u, 0x10u, 0x20u, 0x200u, 0x400u, 0x1000u}) EXPECT_TRUE(flags & bit) << std::hex << bit;
  EXPECT_FALSE(flags & 0x01) << "a jump list without targets";
  EXPECT_FALSE(flags & 0x20000) << "zoom on a text flow";
  EXPECT_NE(d->navigation, nullptr) << "the stamp record was not kept";
  int32_t offered = -1;
  ASSERT_EQ(send(34, &offered), 0);
  EXPECT_EQ(offered, 0);
  d->jump_count = 2;
  ASSERT_EQ(send(34, &offered), 0);
  EXPECT_EQ(offered, 1);
  d->jump_count = 0;
  close_book();
}

struct PageNotes {
  int calls = 0;
  int32_t page = 0, count = 0;
};
PageNotes page_notes;

int32_t note_page(int32_t, int32_t page, int32_t count, int32_t, const PageStateRecord*, void*) {
  ++page_notes.calls;
  page_notes.page = page;
  page_notes.count = count;
  return 0;
}

// The page keys on the same road: forward (5) page by page into the second
// flow and back (4) to the first page, each page drawn and told.
TEST_F(MarkupRoad, PageKeysTurnAcrossTheFlowsAndBack) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  std::vector<std::string> first;
  ASSERT_EQ(open(write_container(book.flows), true, &first), 0);
  ASSERT_GE(first.size(), 20u) << "17 drew no page";
  ASSERT_EQ(cmd_view_set_callback(ctx_, record_->viewer, &note_page), 0);
  page_notes = PageNotes{};
  SectionItem* item = eng_current_item(ctx_);
  const void* first_flow = item->flow;

  struct Place {
    const void* flow;
    int32_t line;
  };
  std::vector<Place> places{{item->flow, item->first_line}};
  std::vector<std::vector<std::string>> pages{first};
  int32_t numbered = 1;
  for (int i = 1; i <= 40 && item->flow == first_flow; ++i) {
    int r = 0;
    pages.push_back(press(5, &r));
    ASSERT_EQ(r, 0) << "forward " << i;
    item = eng_current_item(ctx_);
    places.push_back({item->flow, item->first_line});
    ASSERT_FALSE(pages.back().empty()) << "forward " << i << " drew nothing";
    EXPECT_NE(pages.back(), pages[pages.size() - 2]) << "forward " << i << " drew the same page";
    EXPECT_EQ(page_notes.calls, i);
    // Numbered within the book's pages, never lower than the page before.
    EXPECT_GE(page_notes.page, numbered) << "forward " << i;
    EXPECT_LE(page_notes.page, page_notes.count) << "forward " << i;
    numbered = page_notes.page;
  }
  EXPECT_GT(numbered, 1) << "the second flow's page is numbered as the first";
  ASSERT_NE(item->flow, first_flow) << "the pages never reached the second flow";
  EXPECT_EQ(item->flow, item->entries[1].record);
  EXPECT_EQ(item->flow_id, item->entries[1].id) << "marks would name the first flow's page";

  // Back through the second flow the same pages come again; the first flow
  // is entered at its end and paged back to its first page.
  const int turned = page_notes.calls;
  int back = 0;
  std::vector<std::string> drawn;
  for (size_t i = places.size() - 1; i-- > 0 && places[i].flow != first_flow;) {
    int r = 0;
    drawn = press(4, &r);
    ASSERT_EQ(r, 0) << "back to " << i;
    ++back;
    item = eng_current_item(ctx_);
    EXPECT_EQ(item->flow, places[i].flow) << "back to " << i;
    EXPECT_EQ(item->first_line, places[i].line) << "back to " << i;
    // A turn may draw the page more than once: the last drawing counts.
    ASSERT_GE(drawn.size(), pages[i].size()) << "back to " << i;
    EXPECT_EQ(std::vector<std::string>(drawn.end() - pages[i].size(), drawn.end()), pages[i]) << "back to " << i;
  }
  int32_t line = INT32_MAX;
  while (item->flow != first_flow || item->first_line != places[0].line) {
    ASSERT_LT(back, 80) << "never back at the first page";
    int r = 0;
    drawn = press(4, &r);
    ASSERT_EQ(r, 0) << "back " << back;
    ++back;
    item = eng_current_item(ctx_);
    ASSERT_EQ(item->flow, first_flow);
    EXPECT_LT(item->first_line, line) << "back " << back << " did not move back";
    line = item->first_line;
  }
  // Paged back from the flow's end, the book's first page may hold fewer
  // lines; it begins as the first page did.
  const std::vector<std::string> shown = render_shown();
  ASSERT_FALSE(shown.empty());
  ASSERT_LE(shown.size(), first.size());
  EXPECT_EQ(shown, std::vector<std::string>(first.begin(), first.begin() + shown.size())) << "the first page again";
  ASSERT_GE(drawn.size(), shown.size());
  EXPECT_EQ(std::vector<std::string>(drawn.end() - shown.size(), drawn.end()), shown);
  EXPECT_EQ(page_notes.calls, turned + back);
  EXPECT_EQ(page_notes.page, 1) << "the first page again";
  close_book();
}

// A variable of a live set (made owned by the document when there is none)
// whose value differs from its initial one, so that the file keeps it.
void set_variable(ZkEngineContext* ctx, NamedValueList** list, const char* name, int32_t value) {
  if (!*list) {
    *list = obj_named_list_alloc(ctx);
    ASSERT_NE(*list, nullptr);
    ASSERT_EQ(obj_named_list_init(ctx, *list, 4, 1, 0), 0);
  }
  NamedValueEntry* e = obj_named_entry_alloc(ctx);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(obj_named_entry_init(ctx, e), 0);
  e->name = eng_strdup(ctx, name);
  e->value32 = value;
  ASSERT_EQ(eng_array_append(ctx, &(*list)->entries, e), 0);
}

int32_t variable(const NamedValueList* list, const char* name) {
  uint32_t at = 0;
  if (!list || obj_named_list_find(list, name, 0, &at) != 0) return INT32_MIN;
  return static_cast<NamedValueEntry*>(list->entries.items[at])->value32;
}

// The reader's marks on a markup book: two named marks on different pages,
// a document and a page variable and a note of the shown page go with 18's
// item release into the user-data file; opened again, 169 and 165 give the
// same marks, the resume mark holds the place 18 reported, and the
// variables and the note are back.
TEST_F(MarkupRoad, MarksVariablesAndNotesSurviveCloseAndReopen) {
  const MarkupBook book = make_book();
  const std::string file = write_container(book.flows);
  const std::string udt = std::filesystem::path(file).replace_extension(".udt").string();
  const std::vector<uint16_t> names[2] = {zktest::u16("Opening"), zktest::u16("Further on")};
  const std::vector<uint16_t> note_text = zktest::u16("mine");
  auto marks = [&]() {
    int16_t n = -1;
    EXPECT_EQ(cmd_control(object_, 169, nullptr, &n, nullptr), 0);
    return n;
  };
  auto mark = [&](uintptr_t i, std::vector<uint16_t>* title) {
    title->assign(kReqTitleChars, 0);
    ReqPositionEntry e{};
    e.title = title->data();
    EXPECT_EQ(cmd_control(object_, 165, &e, reinterpret_cast<void*>(i), nullptr), 0) << i;
    return e;
  };

  // Visit 1: two pages on, a mark; two more, a second one and the rest.
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  EXPECT_EQ(marks(), 0);
  int r = 0;
  for (int i = 0; i < 2; ++i) {
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  ASSERT_EQ(send(162, const_cast<uint16_t*>(names[0].data())), 0);
  for (int i = 0; i < 2; ++i) {
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  ASSERT_EQ(send(162, const_cast<uint16_t*>(names[1].data())), 0);
  ASSERT_EQ(marks(), 2);
  std::vector<uint16_t> titles[2];
  const ReqPositionEntry saved[2] = {mark(0, &titles[0]), mark(1, &titles[1])};
  DocumentRecord* d = record_->viewer->document;
  SectionItem* item = eng_current_item(ctx_);
  uint32_t page = 0;
  ASSERT_EQ(doc_flow_entry_index(ctx_, item, static_cast<ZkContentHeader*>(item->flow), &page), 0);
  UdtPage* pages = doc_udt_pages(ctx_, item);
  ASSERT_NE(pages, nullptr);
  set_variable(ctx_, &d->udt_variables, "chapter", 4);
  set_variable(ctx_, &pages[page].variables, "seen", -2);
  EngineRangeEntry* n = cmd_range_entry_alloc(ctx_);
  ASSERT_NE(n, nullptr);
  constexpr uint32_t kNoteStart = 10;
  n->start = kNoteStart;
  n->end = kNoteStart + 4;
  n->text = static_cast<uint16_t*>(eng_pool_calloc(&ctx_->globals->pool, note_text.size() + 1, 2));
  std::copy(note_text.begin(), note_text.end(), n->text);
  if (!pages[page].notes.capacity) {
    ASSERT_EQ(eng_ptrarray_init(ctx_, &pages[page].notes, 4, 4), 0);
  }
  ASSERT_EQ(eng_array_append(ctx_, &pages[page].notes, n), 0);
  pages[page].notes_loaded = 1;
  ReqPositionEntry closed{};
  close_book(&closed);
  ASSERT_TRUE(std::filesystem::exists(udt)) << "no user-data file beside the book";

  // Visit 2: the same marks, the resume mark, variables and note.
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  ASSERT_EQ(marks(), 2);
  for (uintptr_t i = 0; i < 2; ++i) {
    std::vector<uint16_t> title;
    const ReqPositionEntry e = mark(i, &title);
    EXPECT_EQ(std::vector<uint16_t>(title.begin(), title.begin() + names[i].size()), names[i]) << i;
    EXPECT_EQ(e.position, saved[i].position) << i;
    EXPECT_EQ(e.second_value, saved[i].second_value) << i;
  }
  d = record_->viewer->document;
  item = eng_current_item(ctx_);
  EXPECT_EQ(variable(d->udt_variables, "chapter"), 4);
  pages = doc_udt_pages(ctx_, item);
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(variable(pages[page].variables, "seen"), -2);
  ASSERT_EQ(doc_udt_load_page_notes(ctx_, &pages[page], 0), 0);
  ASSERT_EQ(pages[page].notes.count, 1u);
  const auto* back = static_cast<const EngineRangeEntry*>(pages[page].notes.items[0]);
  EXPECT_EQ(back->start, kNoteStart);
  ASSERT_NE(back->text, nullptr);
  EXPECT_EQ(std::vector<uint16_t>(back->text, back->text + note_text.size()), note_text);
  close_book();
}

// The sets a container declares are the document's list: known ones open.
// The engine's own suffix table names the kind of a book's file, whatever
// the case of its letters, so the host need not know the suffix.
TEST_F(MarkupRoad, TheEnginesSuffixTableNamesTheBooksKind) {
  const MarkupBook book = make_book();
  const bvfwriter::Bytes bytes = container_of(book.flows);
  for (const char* name : {"suffix-road.zb0", "suffix-road.ZBF"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(start());
    std::vector<std::string> drawn;
    ASSERT_EQ(open(write(name, std::string(bytes.begin(), bytes.end())), false, &drawn), 0);
    EXPECT_EQ(record_->kind, 1);
    EXPECT_EQ(record_->viewer->document->content_kind, 1u);
    EXPECT_GE(drawn.size(), 20u);
    close_book();
  }
}

// An animation object reads its sound-and-image record: the page shows a
// media run of the first image's size with one frame per image, and the
// record's sound is what the host is asked to play.
TEST_F(MarkupRoad, AnAnimationShowsItsFirstImageWithAFramePerImage) {
  zktools::BookWriter w;
  zktools::BookFile& show = w.file("show.bin");
  show.begin(1056).time_ms(300).u8(1).str("audio/mp4").file_name("s.m4a").empty_record().u16(3);
  show.str("image/png").file_name("a.png").u8(0).u8(0);
  show.str("image/png").file_name("b.png").u8(1).time_ms(120).u8(0);
  show.str("image/jpeg").file_name("c.jpg").u8(0).u8(0);
  show.end();
  const std::map<std::string, zktools::BookBytes> files = w.finish();
  const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><p>ab"
                           "<o t=\"animation\" s=\"show.bin\"/>cd</p></body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  auto member = [&](const std::string& name, const std::string& bytes) {
    c.members.push_back({name, bvfwriter::Bytes(bytes.begin(), bytes.end()), "", 0, {}});
  };
  member(member_name(1), flow);
  const zktools::BookBytes& record = files.at("show.bin");
  member("show.bin", std::string(record.begin(), record.end()));
  member("a.png", zktest::png_header(40, 20));
  member("b.png", zktest::png_header(40, 20));
  member("c.jpg", zktest::jpeg_header(40, 20));
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write("animation-road.zbf", std::string(bytes.begin(), bytes.end())), false), 0);
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item, nullptr);
  auto* flow_record = static_cast<ZkFlowRecord*>(item->flow);
  ASSERT_NE(flow_record->comp_state, nullptr);
  std::vector<const MediaNode*> media;
  const ZkPtrArray* lines = flow_record->comp_state->lines;
  for (uint32_t i = 0; lines && i < lines->count; ++i) {
    const auto* l = static_cast<const LineRecord*>(lines->items[i]);
    for (uint32_t k = 0; k < l->runs.items.count; ++k)
      if (const auto* r = static_cast<const ContentNode*>(l->runs.items.items[k]); r->kind == NODE_MEDIA)
        media.push_back(reinterpret_cast<const MediaNode*>(r));
  }
  ASSERT_EQ(media.size(), 1u);
  const MediaNode* m = media[0];
  EXPECT_EQ(m->object.base.inline_extent, 40);
  EXPECT_EQ(m->object.base.cross_extent, 20);
  ASSERT_EQ(m->frames.count, 3u);
  const int32_t delays[] = {300, 120, 300};
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<const MediaFrame*>(m->frames.items[i])->delay_ms, delays[i]);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m->name.data), static_cast<size_t>(m->name.length)), "s.m4a");
  close_book();
}

TEST_F(MarkupRoad, DeclaredCharacterSetsReachTheDocument) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container(book.flows, "JIS X 0201,ISO 8859-1"), false), 0);
  const DocumentRecord* d = record_->viewer->document;
  ASSERT_NE(d->charsets, nullptr);
  EXPECT_STREQ(d->charsets, "JIS X 0201,ISO 8859-1");
  close_book();
}

// A host that refuses the opened book ends the open: nothing is kept.
TEST_F(MarkupRoad, AHostThatRefusesTheBookEndsTheOpen) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  zktest::open_hook_result = -3;
  const int r = open(write_container(book.flows), false);
  zktest::open_hook_result = 0;
  EXPECT_NE(r, 0);
  expect_nothing_kept();
  finish();
}

// Books 17 cannot open leave nothing behind: a bare markup file (only
// containers carry the format a flow book is checked by), a flow whose
// paragraph never closes (also after a flow that loaded), a container
// without markup flows, and containers cut short (a flow's entry reaching
// past the end of the file is no book of a known format).
TEST_F(MarkupRoad, BooksThatCannotOpenLeaveNothing) {
  const MarkupBook book = make_book();
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    int result;
  };
  const bvfwriter::Bytes unclosed = container_of({"<body><p>" + book.first_text + "</body>"});
  const bvfwriter::Bytes second = container_of({book.flows[0], "<body><p>" + book.first_text + "</body>"});
  const bvfwriter::Bytes none = container_of({});
  const bvfwriter::Bytes wide = container_of(book.flows, "JIS X 0201,X-SH-JIS 0213:2004");
  const bvfwriter::Bytes unknown = container_of(book.flows, "JIS X 0208:1997, KOI8-R");
  // Files cut short: inside the directory, and inside the last flow, whose
  // entry then reaches past the end of the file.
  bvfwriter::Layout layout;
  const bvfwriter::Bytes whole = container_of(book.flows, "", &layout);
  const std::string in_directory(whole.begin(), whole.begin() + layout.directory_body + 4);
  const std::string in_last_flow(whole.begin(), whole.begin() + layout.members.back() + 16);
  const Case cases[] = {
      {"bare markup file", "bare-markup.zbf", book.flows[0], ZK_ERR_OPEN_FORMAT},
      {"unclosed paragraph", "unclosed.zbf", std::string(unclosed.begin(), unclosed.end()), ZK_ERR_OPEN_DATA},
      {"second flow unclosed", "second-unclosed.zbf", std::string(second.begin(), second.end()), ZK_ERR_OPEN_DATA},
      {"no markup flow", "no-flow.zbf", std::string(none.begin(), none.end()), -3},
      {"declares a set the engine cannot show", "wide-set.zbf", std::string(wide.begin(), wide.end()),
       ZK_ERR_OPEN_CHARSET},
      {"declares an unknown set", "unknown-set.zbf", std::string(unknown.begin(), unknown.end()),
       ZK_ERR_OPEN_CHARSET},
      {"cut inside its directory", "cut-directory.zbf", in_directory, ZK_ERR_OPEN_FORMAT},
      {"cut inside its last flow", "cut-flow.zbf", in_last_flow, ZK_ERR_OPEN_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(start());
    EXPECT_EQ(open(write(c.name, c.bytes), false), c.result);
    expect_nothing_kept();
    finish();
  }
}

// A search of its own from the start of the second flow (4353's search)
// finds text of that flow in that flow, with the hit's own text, and leaves
// no search open.
TEST_F(MarkupRoad, ASearchFromAPlaceFindsTextOfTheSecondFlow) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container(book.flows), false), 0);
  ViewerRecord* viewer = record_->viewer;
  ctx_->globals->viewer = viewer;
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_GE(item->entry_count, 2);
  // Four characters of the second flow's first paragraph.
  const std::string& flow = book.flows[1];
  const size_t open_tag = flow.find("\">", flow.find("<p id=")) + 2;
  const std::string word = flow.substr(open_tag, 12);
  std::vector<uint16_t> key = zktest::u16(word);
  if (key.empty() || key.back() != 0) key.push_back(0);

  SearchPosition* from = cmd_search_position_new(ctx_);
  SearchPosition* to = cmd_search_position_new(ctx_);
  SearchHit* hit = cmd_search_hit_new(ctx_);
  ASSERT_TRUE(from && to && hit);
  from->first = static_cast<int32_t>(item->entries[1].id);
  from->second = from->third = 0;
  int32_t found = 0, wrapped = 0;
  ASSERT_EQ(cmd_search_collect(ctx_, viewer, key.data(), 0x01, from, to, hit, &found, &wrapped), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(to->first, from->first);
  EXPECT_GE(to->third, to->second);
  ASSERT_NE(hit->hit, nullptr);
  EXPECT_EQ(std::vector<uint16_t>(hit->hit, hit->hit + key.size()), key);
  EXPECT_EQ(viewer->document->search_state, nullptr);
  EXPECT_EQ(cmd_search_hit_free(ctx_, hit), 0);
  EXPECT_EQ(cmd_search_position_free(ctx_, to), 0);
  EXPECT_EQ(cmd_search_position_free(ctx_, from), 0);
  close_book();
}

// Selecting on a markup page: the mode puts the caret on the page, phase 0
// refuses a move, a started selection grows, cancel gives paging back.
TEST_F(MarkupRoad, AViewerModeSelectsOnTheMarkupPage) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container(book.flows), true), 0);
  ViewerRecord* viewer = record_->viewer;
  ctx_->globals->viewer = viewer;
  zktest::hit_fakes.selectable_3 = zktest::hit_fakes.selectable_b0b = 1;
  SelectionState* state = cmd_selection_state_new(ctx_);
  ASSERT_NE(state, nullptr);
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_EQ(cmd_viewer_mode_1(ctx_, state, viewer, 0), 0);
  EXPECT_EQ(item->interaction_mode, 1);
  ASSERT_NE(item->selection.end.node, nullptr);
  const ZkTextEnd caret = item->selection.end;
  state->phase = 0;
  EXPECT_EQ(cmd_selection_extend_forward(ctx_, state, viewer, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(item->selection.end.node, caret.node);
  EXPECT_EQ(item->selection.end.offset, caret.offset);
  state->phase = 1;
  item->selection.start = item->selection.end;
  ASSERT_EQ(cmd_selection_extend_forward(ctx_, state, viewer, 0), 0);
  EXPECT_TRUE(item->selection.end.node != caret.node || item->selection.end.offset != caret.offset);
  ASSERT_EQ(cmd_selection_cancel(ctx_, state, viewer), 0);
  EXPECT_EQ(item->interaction_mode, 0);
  EXPECT_EQ(viewer->viewer_mode, 0);
  EXPECT_EQ(cmd_selection_state_free(ctx_, state), 0);
  zktest::hit_fakes = zktest::HitClassFakes{};
  close_book();
}

// Places on the markup book: 161 reads the place, 160 shows it again
// after turns.
TEST_F(MarkupRoad, APlaceReadIsShownAgainOnAMarkupBook) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container(book.flows), true), 0);
  int16_t percent = -1;
  ASSERT_EQ(send(115, &percent), 0);
  EXPECT_EQ(percent, 0);
  int r = 0;
  press(5, &r);
  ASSERT_EQ(r, 0);
  SectionItem* item = eng_current_item(ctx_);
  const void* flow = item->flow;
  const int32_t line = item->first_line;
  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(send(161, &here), 0);
  for (int i = 0; i < 3; ++i) {
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  ASSERT_NE(eng_current_item(ctx_)->first_line, line);
  ASSERT_EQ(send(160, &here), 0);
  item = eng_current_item(ctx_);
  EXPECT_EQ(item->flow, flow);
  EXPECT_EQ(item->first_line, line);
  close_book();
}

// The first text position of the shown page: lines are numbered as they
// are composed, so a page is known by where its first line starts.
int32_t shown_page_start(ZkEngineContext* ctx) {
  SectionItem* item = eng_current_item(ctx);
  auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
  uint32_t i = 0;
  if (!flow || !flow->comp_state || lay_lines_find_number(flow->comp_state->lines, item->first_line, &i) != 0)
    return -1;
  return static_cast<const LineRecord*>(flow->comp_state->lines->items[i])->text_first;
}

// The resume mark of a markup book: read three pages on and closed with the
// resume switch on, the book keeps the flow and offset 18 reported in its
// resume mark, and opened with the switch again it shows that page.
TEST_F(MarkupRoad, ClosingKeepsThePageInTheResumeMark) {
  const MarkupBook book = make_book();
  const std::string file = write_container(book.flows);
  resume_ = 1;
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  int r = 0;
  for (int i = 0; i < 3; ++i) {
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  const int32_t shown = shown_page_start(ctx_);
  ASSERT_GT(shown, 0);
  ReqPositionEntry reported{};
  close_book(&reported);
  ASSERT_GT(reported.third_value, 0) << "three pages on";

  resume_ = 0;
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  ViewerRecord* v = record_->viewer;
  ASSERT_EQ(cmd_mark_is_valid(ctx_, v, 0), 1);
  int32_t offset = -1, flow = -1;
  int16_t pair[2] = {0, 0};
  ASSERT_EQ(cmd_mark_get(ctx_, v, 0, &offset, &flow, pair, nullptr), 0);
  EXPECT_EQ(offset, reported.third_value);
  EXPECT_EQ(flow, reported.position);
  close_book();

  resume_ = 1;
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item, nullptr);
  uint32_t index = 0;
  ASSERT_EQ(doc_flow_entry_index(ctx_, item, static_cast<ZkContentHeader*>(item->flow), &index), 0);
  EXPECT_EQ(item->entries[index].id, static_cast<uint32_t>(reported.position));
  EXPECT_EQ(shown_page_start(ctx_), shown);
  close_book();
}

// A place read three pages on, given to the next open as its start: the
// book opens in that flow on that page.
TEST_F(MarkupRoad, AnOpenAtAPlaceShowsThatPageOfAMarkupBook) {
  const MarkupBook book = make_book();
  const std::string file = write_container(book.flows);
  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true), 0);
  int r = 0;
  for (int i = 0; i < 3; ++i) {
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(send(161, &here), 0);
  // Lines are numbered as they are composed: the page is known by the
  // text position its first line starts at.
  auto page_start = [&]() {
    SectionItem* item = eng_current_item(ctx_);
    auto* flow = static_cast<ZkFlowRecord*>(item->flow);
    uint32_t i = 0;
    if (!flow->comp_state || lay_lines_find_number(flow->comp_state->lines, item->first_line, &i) != 0) return -1;
    return static_cast<const LineRecord*>(flow->comp_state->lines->items[i])->text_first;
  };
  const int32_t shown = page_start();
  ASSERT_GT(shown, 0);
  ASSERT_GT(here.third_value, 0);
  close_book();

  ASSERT_TRUE(start());
  ASSERT_EQ(open(file, true, nullptr, &here), 0);
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_NE(item, nullptr);
  uint32_t index = 0;
  ASSERT_EQ(doc_flow_entry_index(ctx_, item, static_cast<ZkContentHeader*>(item->flow), &index), 0);
  EXPECT_EQ(item->entries[index].id, static_cast<uint32_t>(here.position));
  EXPECT_EQ(page_start(), shown);
  close_book();
}

}  // namespace

namespace {

// A note on the markup book: added over three characters of the first
// text run of the page, found under its rectangle, and kept in the
// user-data file across 18 and a new open.
TEST_F(MarkupRoad, ANoteOnTheFirstFlowIsFoundAgainAfterReopening) {
  // The notes the item's release frees are freed for real here.
  zktest::real_text_release = true;
  const MarkupBook book = make_book();
  const std::string file = write_container(book.flows);
  auto query = [&](int16_t x, int16_t y, ReqNoteEntry* out) {
    *out = ReqNoteEntry{};
    out->type = REQ_NOTE_ENTRY;
    const uintptr_t place = uint16_t(x) | uintptr_t(uint16_t(y)) << 16;
    return cmd_control(object_, 4305, reinterpret_cast<void*>(place), out, nullptr);
  };
  int32_t start = 0, end = 0;
  int16_t x = 0, y = 0;
  ASSERT_TRUE(start_and_open(file));
  {
    SectionItem* item = eng_current_item(ctx_);
    auto* flow = static_cast<ZkFlowRecord*>(item->flow);
    const TextRunNode* run = nullptr;
    for (uint32_t i = 0; !run && i < flow->comp_state->lines->count; ++i) {
      auto* l = static_cast<LineRecord*>(flow->comp_state->lines->items[i]);
      for (uint32_t k = 0; !run && k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        if (n->kind == 3 && reinterpret_cast<TextRunNode*>(n)->glyph_count > 5) run = reinterpret_cast<TextRunNode*>(n);
      }
    }
    ASSERT_NE(run, nullptr);
    start = run->base.start + run->glyphs[1].text_offset;
    end = run->base.start + run->glyphs[3].text_offset;
    ReqNoteEntry add{};
    add.type = REQ_NOTE_ENTRY;
    add.entry_index = item->entry_index;
    add.start = start;
    add.end = end;
    ASSERT_EQ(send(4308, &add), 0);
    ASSERT_NE(add.text, nullptr);
    EXPECT_EQ(eng_wcslen(add.text), 3u);
    EXPECT_EQ(add.text[0], uint16_t(run->glyphs[1].code));
    eng_pool_free(&ctx_->globals->pool, add.text);
    EXPECT_EQ(run->glyphs[2].one_b, cmd_marker_colour_565(0, 0, 255));
    EXPECT_EQ(run->glyphs[4].one_b, 1);
    ReqRangeRects r = zktest::range_request(start, end);
    ASSERT_EQ(send(8192, &r), 0);
    ASSERT_EQ(r.count, 1u);
    x = int16_t(r.rects[0]->x + r.rects[0]->width / 2);
    y = int16_t(r.rects[0]->y + r.rects[0]->height / 2);
    cmd_record_free_by_type(object_, r.rects[0]);
    eng_pool_free(&ctx_->globals->pool, r.rects);
    ReqNoteEntry found{};
    ASSERT_EQ(query(x, y, &found), 0);
    EXPECT_EQ(found.entry_index, item->entry_index + 1);
    EXPECT_EQ(found.start, start);
    EXPECT_EQ(found.end, end);
    eng_pool_free(&ctx_->globals->pool, found.text);
    cmd_record_free_by_type(object_, found.style);
  }
  close_book();
  ASSERT_TRUE(start_and_open(file));
  ReqNoteEntry again{};
  ASSERT_EQ(query(x, y, &again), 0);
  EXPECT_NE(again.entry_index, 0);
  EXPECT_EQ(again.start, start);
  EXPECT_EQ(again.end, end);
  EXPECT_EQ(eng_wcslen(again.text), 3u);
  eng_pool_free(&ctx_->globals->pool, again.text);
  cmd_record_free_by_type(object_, again.style);
  close_book();
  zktest::real_text_release = false;
}


// Places, ranges and rectangles name a flow by the item's flow table
// (entry k, identifier k + 1), and a range of one flow is not found on a
// page of the other although their offsets overlap.
TEST_F(MarkupRoad, PositionAndRangeCommandsTellTheFlowsApart) {
  const MarkupBook book = make_book();
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container(book.flows), true), 0);
  auto call = [&](uint16_t code, void* a, void* o) { return cmd_control(object_, code, a, o, nullptr); };
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_EQ(item->entry_count, 2);
  const int32_t ids[2] = {int32_t(item->entries[0].id), int32_t(item->entries[1].id)};
  ASSERT_NE(ids[0], ids[1]);
  for (int32_t k : {0, 1}) {
    SCOPED_TRACE(k);
    ReqPositionEntry by_entry{};
    by_entry.entry_index = k;
    ASSERT_EQ(call(4374, &by_entry, nullptr), 0);
    EXPECT_EQ(by_entry.position, ids[k]);
    ReqPositionEntry back{};
    back.position = ids[k];
    back.entry_index = -1;
    ASSERT_EQ(call(4374, &back, nullptr), 0);
    EXPECT_EQ(back.entry_index, k);
  }
  ReqPositionEntry none{};
  none.entry_index = 2;
  EXPECT_EQ(call(4374, &none, nullptr), -3);
  none.entry_index = -1;
  none.position = ids[1] + 7;
  EXPECT_EQ(call(4374, &none, nullptr), -3);

  // The second flow lies further into the book.
  int32_t numbers[2] = {-1, -1}, percents[2] = {0, 0};
  for (int32_t k : {0, 1}) {
    ReqPositionEntry at{};
    at.entry_index = k;
    at.third_value = 0;  // the flow's first block
    at.extra_value = -1;
    ASSERT_EQ(call(4375, &at, &numbers[k]), 0);
    at.third_value = -1;  // the flow's start
    ASSERT_EQ(call(4371, &at, &percents[k]), 0);
  }
  EXPECT_GT(percents[1], percents[0]);
  ReqPositionEntry missing{};
  missing.entry_index = 2;
  missing.extra_value = -1;
  EXPECT_EQ(call(4375, &missing, &numbers[0]), -3);
  EXPECT_EQ(call(4371, &missing, &percents[0]), -3);

  // On a page of each flow: 4306 names the flow; a range of the page's
  // offsets has rectangles and end boxes under that flow's entry only.
  auto on_page = [&](int32_t k) {
    SCOPED_TRACE(k);
    ReqPositionEntry s{}, e{};
    ASSERT_EQ(call(4306, &s, &e), 0);
    EXPECT_EQ(s.position, ids[k]);
    EXPECT_EQ(e.position, ids[k]);
    EXPECT_EQ(s.entry_index, k);
    EXPECT_EQ(e.entry_index, k);
    EXPECT_EQ(s.extra_value, -1);
    ASSERT_LT(s.third_value + 10, e.third_value);
    for (int32_t entry : {0, 1}) {
      SCOPED_TRACE(entry);
      ReqRangeRects r{};
      r.type = REQ_RANGE_RECTS;
      r.entry_index = entry;
      r.start = s.third_value;
      r.end = s.third_value + 10;
      ASSERT_EQ(call(8192, &r, nullptr), 0);
      EXPECT_EQ(r.count > 0, entry == k);
      for (uint32_t i = 0; i < r.count; ++i) cmd_record_free_by_type(object_, r.rects[i]);
      eng_pool_free(&ctx_->globals->pool, r.rects);
      // The same by the flow's identifier.
      ReqRangeRects by_id{};
      by_id.type = REQ_RANGE_RECTS;
      by_id.position = ids[entry];
      by_id.entry_index = -1;
      by_id.start = r.start;
      by_id.end = r.end;
      ASSERT_EQ(call(8192, &by_id, nullptr), 0);
      EXPECT_EQ(by_id.count > 0, entry == k);
      for (uint32_t i = 0; i < by_id.count; ++i) cmd_record_free_by_type(object_, by_id.rects[i]);
      eng_pool_free(&ctx_->globals->pool, by_id.rects);

      ReqNoteEntry note{};
      note.type = REQ_NOTE_ENTRY;
      note.entry_index = entry;
      note.start = r.start;
      note.end = r.end;
      ReqRangeEndPoints ends{};
      ends.type = REQ_RANGE_END_POINTS;
      ASSERT_EQ(call(4372, &note, &ends), 0);
      EXPECT_EQ(ends.first != nullptr, entry == k);
      EXPECT_EQ(ends.first_flags != 0, entry == k);
      cmd_record_free_by_type(object_, ends.first);
      cmd_record_free_by_type(object_, ends.second);
    }
  };
  on_page(0);
  for (int i = 0; i < 60 && eng_current_item(ctx_)->flow == item->entries[0].record; ++i) {
    int r = 0;
    press(5, &r);
    ASSERT_EQ(r, 0);
  }
  ASSERT_EQ(eng_current_item(ctx_)->flow, item->entries[1].record) << "the pages never reached the second flow";
  on_page(1);
  close_book();
}


// The line-start rules hold on the markup road as on the plain one: over
// the pages of the book no line begins with a character that may not start
// a line, though the text is full of them.
TEST_F(MarkupRoad, NoLineOfAMarkupBookStartsWithALineStartProhibitedCharacter) {
  const MarkupBook book = make_book();
  const std::vector<uint16_t> prohibited = {0x3001, 0x3002, 0x300D, 0x3063, 0x3083, 0xFF0C, 0xFF0E};
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    ASSERT_TRUE(start());
    ASSERT_EQ(open(write_container(book.flows), vertical), 0);
    int lines = 0, after_break = 0;
    for (int page = 0; page < 40; ++page) {
      SectionItem* item = eng_current_item(ctx_);
      auto* flow = static_cast<ZkFlowRecord*>(item->flow);
      for (uint32_t i = 0; i < flow->comp_state->lines->count; ++i) {
        auto* l = static_cast<LineRecord*>(flow->comp_state->lines->items[i]);
        if (l->number < item->first_line || l->number > item->last_line || !l->runs.items.count) continue;
        auto* n = static_cast<ContentNode*>(l->runs.items.items[0]);
        if (n->kind != 3) continue;
        const auto* t = reinterpret_cast<const TextRunNode*>(n);
        if (!t->glyphs || t->glyph_count == 0) continue;
        ++lines;
        // A paragraph's own first line may begin with anything.
        if (i > 0 && static_cast<LineRecord*>(flow->comp_state->lines->items[i - 1])->runs.flags & 0x8000) continue;
        ++after_break;
        const uint16_t first = uint16_t(t->glyphs[0].code);
        EXPECT_EQ(std::count(prohibited.begin(), prohibited.end(), first), 0)
            << "page " << page << " line " << l->number << " starts with U+" << std::hex << first;
      }
      int r = 0;
      press(5, &r);
      if (r != 0) break;
    }
    EXPECT_GT(after_break, 100) << "too few lines were looked at (" << lines << ")";
    close_book();
  }
}

}  // namespace
namespace {

// A flow that ends with an empty paragraph: its last page ends on a line
// without text, and still reports the range of the text it shows, so that
// ranges and hits on it have rectangles; the last page's place opens it.
TEST_F(MarkupRoad, TheLastPageEndingOnAnEmptyParagraphKeepsItsRange) {
  const MarkupBook book = make_book();
  std::string flow = book.flows[0];
  flow.insert(flow.rfind("</body>"), "<p></p>");
  ASSERT_TRUE(start());
  ASSERT_EQ(open(write_container({flow}), true), 0);
  auto call = [&](uint16_t code, void* a, void* o) { return cmd_control(object_, code, a, o, nullptr); };
  bool done = false;
  int pages = 0;
  for (int i = 0; i < 60; ++i, ++pages) {
    ReqPositionEntry s{}, e{};
    ASSERT_EQ(call(4306, &s, &e), 0);
    SCOPED_TRACE(i);
    ASSERT_LE(s.third_value, e.third_value) << "the page's text ends before it starts";
    ReqRangeRects rects = zktest::range_request(s.third_value, e.third_value);
    ASSERT_EQ(call(8192, &rects, nullptr), 0);
    // A page of the empty paragraph alone stands at one place and shows nothing.
    if (s.third_value < e.third_value) {
      EXPECT_GT(rects.count, 0u) << "no rectangles for the page's text";
    }
    for (uint32_t k = 0; k < rects.count; ++k) cmd_record_free_by_type(object_, rects.rects[k]);
    eng_pool_free(&ctx_->globals->pool, rects.rects);
    if (done) break;
    ReqStep step{16, 1, 1, 0};
    done = call(96, reinterpret_cast<void*>(uintptr_t{5}), &step) != 0 || step.result_flag == 1;
  }
  EXPECT_TRUE(done) << "the last page was never reached";
  EXPECT_GT(pages, 2);
  // The last page's place shows it again after a turn back.
  const int32_t line = eng_current_item(ctx_)->first_line;
  ReqPositionEntry here{};
  here.entry_index = -1;
  ASSERT_EQ(send(161, &here), 0);
  int r = 0;
  press(4, &r);
  ASSERT_EQ(r, 0);
  ASSERT_NE(eng_current_item(ctx_)->first_line, line);
  ASSERT_EQ(send(160, &here), 0);
  EXPECT_EQ(eng_current_item(ctx_)->first_line, line);
  close_book();
}

}  // namespace

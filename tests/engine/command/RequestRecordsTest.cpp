// Request records: made by type code with their defaults, freed with what
// they own and nothing else, and left behind by no failed allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// The type codes that cmd_record_new_by_type makes. The first test expects null for any other code
// up to 100, so a newly supported type has to be added here. Code 20 is absent although the free
// function knows it.
const std::set<uint32_t> kMade = {0,  1,  2,  3,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 25, 26, 27, 30, 31, 32,
                                  33, 36, 37, 38, 39, 40, 43, 47, 48, 50, 52, 53, 54, 55, 56, 73, 74, 75, 76, 77};

// Builds records and their owned members from the engine's own pool, so that used() against
// baseline_ accounts for each byte a test takes. Memory from anywhere else would escape that count
// and could not be given to the record free.
class RequestRecords : public zktest::ContentObjectTest {
 protected:
  // Returned by reference so that a test can plant a value and later see whether a call changed
  // it.
  int32_t& error_word() { return ctx()->globals->last_error; }

  // The cast is unchecked, so T has to be the struct that belongs to the type code. A null is
  // recorded as a failure but still returned, because a function with a return value cannot use
  // ASSERT.
  template <class T>
  T* make(uint32_t type) {
    auto* r = static_cast<T*>(cmd_record_new_by_type(object_, type));
    EXPECT_NE(r, nullptr) << type;
    return r;
  }
  // No type is passed: the free reads it from the 32-bit word at the start of the record, which
  // therefore has to be intact.
  int32_t free_record(void* record) { return cmd_record_free_by_type(object_, record); }
  // A pool string, as the commands fill them.
  uint16_t* text(const char* ascii = "abc") {
    size_t n = std::strlen(ascii);
    // One unit more than the text, in units of two bytes: "abc" takes 4 units, 8 bytes. The loop
    // writes no terminator and counts on the block coming zeroed.
    auto* s = static_cast<uint16_t*>(eng_pool_calloc(&ctx()->globals->pool, n + 1, 2));
    // Going through uint8_t keeps a char above 0x7F from being sign-extended into the 16-bit unit.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<uint8_t>(ascii[i]);
    return s;
  }
  // Plain pool bytes; the block is no record until a caller writes a type word into it.
  void* block(uint32_t size = 40) { return eng_pool_calloc(&ctx()->globals->pool, 1, size); }
  // Builds the pool array of pointers that a list record owns. The length is not stored in it, so
  // the caller has to set the record's count to the same number. Null items are allowed.
  template <class T>
  T** array(std::initializer_list<T*> items) {
    auto** a = static_cast<T**>(block(static_cast<uint32_t>(items.size() * sizeof(T*))));
    size_t i = 0;
    for (T* item : items) a[i++] = item;
    return a;
  }
  ReqRect* rect() { return make<ReqRect>(REQ_RECT); }
  // The title and text buffers already come with the record, so only the two optional strings are
  // added. Without them label and note stay null.
  ReqPositionEntry* entry(bool with_strings = true) {
    auto* e = make<ReqPositionEntry>(REQ_POSITION_ENTRY);
    if (with_strings) {
      e->label = text("label");
      e->note = text("note");
    }
    return e;
  }
  // The two rectangles have to be separate records, since the geometry owns both and a shared one
  // would be freed twice.
  ReqObjectGeometry* geometry() {
    auto* g = make<ReqObjectGeometry>(REQ_OBJECT_GEOMETRY);
    g->first_rect = rect();
    g->second_rect = rect();
    return g;
  }
  ReqNoteEntry* note() {
    auto* n = make<ReqNoteEntry>(REQ_NOTE_ENTRY);
    n->text = text("marked");
    n->style = make<ReqNoteStyle>(REQ_NOTE_STYLE);
    return n;
  }
};

TEST_F(RequestRecords, EveryTypeCodeIsMadeOrRefusedAndFreedToTheLastByte) {
  for (uint32_t type = 0; type <= 100; ++type) {
    // A planted value that neither outcome may change. An unsupported code gives null without
    // reporting an error, unlike a failed allocation, which does set the word.
    error_word() = 42;
    void* r = cmd_record_new_by_type(object_, type);
    EXPECT_EQ(error_word(), 42) << type;  // untouched either way
    if (!kMade.count(type)) {
      EXPECT_EQ(r, nullptr) << type;
      continue;
    }
    ASSERT_NE(r, nullptr) << type;
    // The type word comes first in each record, which is what lets one free function serve them
    // all.
    EXPECT_EQ(*static_cast<uint32_t*>(r), type);
    EXPECT_GT(used(), baseline_);
    EXPECT_EQ(free_record(r), 0) << type;
    // Compared inside the loop, so a leak is reported against the type that caused it.
    EXPECT_EQ(used(), baseline_) << type;
  }
  error_word() = 0;
  for (uint32_t type : {4u, 20u, 99u, 0xFFFFFFFFu}) EXPECT_EQ(cmd_record_new_by_type(object_, type), nullptr);
  EXPECT_EQ(error_word(), 0);
  EXPECT_EQ(cmd_record_new_by_type(nullptr, 1), nullptr);
  EXPECT_EQ(free_record(nullptr), 0);
  // A missing object is an error even when there is no record to free, whereas a null record with
  // a valid object succeeds.
  EXPECT_EQ(cmd_record_free_by_type(nullptr, nullptr), -1);
}

// Some fields start at 0 and others at -1 or 1, so a constructor that merely clears its memory
// would not pass.
TEST_F(RequestRecords, Defaults) {
  auto* open = make<EngineOpenParams>(REQ_OPEN_PARAMS);
  EXPECT_EQ(open->name_a_value, 1);
  EXPECT_EQ(open->name_b_value, 1);
  EXPECT_EQ(open->path, nullptr);
  EXPECT_EQ(open->option_flags, 0u);

  auto* e = make<ReqPositionEntry>(REQ_POSITION_ENTRY);
  EXPECT_EQ(e->position, 0);
  EXPECT_EQ(e->second_value, 0);
  EXPECT_EQ(e->first_short, -1);
  EXPECT_EQ(e->extra_value, -1);
  EXPECT_EQ(e->third_value, -1);
  EXPECT_EQ(e->fourth_value, 0);
  EXPECT_EQ(e->fifth_value, -1);
  EXPECT_EQ(e->entry_index, -1);
  ASSERT_NE(e->title, nullptr);
  ASSERT_NE(e->text, nullptr);
  // Two buffers of their own, not one shared by both members.
  EXPECT_NE(e->title, e->text);
  // The whole room has to be zero, not just the first character, so text filled in later without a
  // terminator still ends if it is shorter than the room.
  for (uint32_t i = 0; i < kReqTitleChars; ++i) EXPECT_EQ(e->title[i], 0) << i;
  for (uint32_t i = 0; i < kReqTextChars; ++i) EXPECT_EQ(e->text[i], 0) << i;
  EXPECT_EQ(e->label, nullptr);
  EXPECT_EQ(e->note, nullptr);

  auto* pair = make<ReqPair>(REQ_PAIR);
  EXPECT_EQ(pair->first_value, 1);
  EXPECT_EQ(pair->second_value, 0);
  auto* step = make<ReqStep>(REQ_STEP);
  EXPECT_EQ(step->step, 16);
  EXPECT_EQ(step->request_switch, 1);
  EXPECT_EQ(step->result_flag, 0);
  auto* pp = make<ReqPositionPair>(REQ_POSITION_PAIR);
  EXPECT_EQ(pp->values[0], 0);
  EXPECT_EQ(pp->values[2], 0);
  EXPECT_EQ(pp->values[3], -1);
  auto* layout = make<ReqLayoutProps>(REQ_LAYOUT_PROPS);
  EXPECT_EQ(layout->at_end, 1);
  EXPECT_EQ(layout->pointers, nullptr);
  auto* buffer = make<ReqBuffer>(REQ_BUFFER);
  EXPECT_EQ(buffer->capacity, 4096u);
  EXPECT_EQ(buffer->buffer, nullptr);
  auto* props = make<ReqBookProperties>(REQ_BOOK_PROPERTIES);
  // The stamp is a nested record that exists from the start, so a command can fill it without
  // making one. It has to be non-null before the lines below read through it.
  ASSERT_NE(props->stamp, nullptr);  // made with it
  EXPECT_EQ(props->stamp->type, uint32_t{REQ_STAMP});
  EXPECT_EQ(props->stamp->first, nullptr);
  EXPECT_EQ(props->page_list, nullptr);
  auto* description = make<ReqObjectDescription>(REQ_OBJECT_DESCRIPTION);
  EXPECT_EQ(description->value, 1);
  auto* style = make<ReqItemStyle>(REQ_ITEM_STYLE);
  // -1 differs from the codes 0, 1 and 3 that the style conversion gives, so a record not yet
  // filled can be told from a filled one.
  EXPECT_EQ(style->switch_code, -1);
  EXPECT_EQ(style->first_colour.red, 255);
  EXPECT_EQ(style->second_colour.blue, 255);
  EXPECT_EQ(style->face_name, nullptr);
  auto* flow = make<ReqFlowStyle>(REQ_FLOW_STYLE);
  EXPECT_EQ(flow->first_colour.green, 255);
  EXPECT_EQ(flow->second_colour.red, 255);
  auto* page = make<ReqPageProperties>(REQ_PAGE_PROPERTIES);
  EXPECT_EQ(page->page_class, 1);
  EXPECT_EQ(page->link, nullptr);
  EXPECT_EQ(page->flow_style, nullptr);  // made by the command, not here
  auto* rects = make<ReqRangeRects>(REQ_RANGE_RECTS);
  EXPECT_EQ(rects->position, 0);
  EXPECT_EQ(rects->entry_index, -1);
  EXPECT_EQ(rects->start, -1);
  EXPECT_EQ(rects->end, -1);
  EXPECT_EQ(rects->count, 0u);
  auto* lists = make<ReqUserDataLists>(REQ_USER_DATA_LISTS);
  EXPECT_EQ(lists->first, nullptr);

  // Just the return codes are checked here; the byte counts belong to the tests around this one.
  for (void* r : std::initializer_list<void*>{open, e, pair, step, pp, layout, buffer, props, description, style,
                                              flow, page, rects, lists})
    EXPECT_EQ(free_record(r), 0);
}

TEST_F(RequestRecords, ViewSettingsDefaults) {
  auto* v = make<ReqViewSettings>(REQ_VIEW_SETTINGS);
  EXPECT_EQ(v->flags, 0u);
  EXPECT_EQ(v->switch_2, 0);
  EXPECT_EQ(v->first_size, 10);
  EXPECT_EQ(v->second_size, 10);
  EXPECT_EQ(v->switch_8, 0);
  EXPECT_EQ(v->direction_code, 0);
  EXPECT_EQ(v->switch_20, 0);
  EXPECT_EQ(v->switch_40, 1);
  EXPECT_EQ(v->value_after_40, 0);
  EXPECT_EQ(v->first_spacing, 0);
  EXPECT_EQ(v->second_spacing, 0);
  EXPECT_EQ(v->alignment, 0);
  EXPECT_EQ(v->switch_400, 1);
  // As a vector of int, the three parts compare in one step and print as numbers when they differ.
  auto colour = [](ReqColour c) { return std::vector<int>{c.red, c.green, c.blue}; };
  // The three defaults are black, white and blue.
  EXPECT_EQ(colour(v->first_colour), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(colour(v->second_colour), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(colour(v->third_colour), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(v->percentage, -1);
  // The name is stored inside the record itself, so it needs no allocation and there is nothing to
  // free for it.
  for (uint16_t c : v->style_name) EXPECT_EQ(c, 0);
  EXPECT_EQ(v->switch_4000, 1);
  EXPECT_EQ(v->switch_40000, 1);
  EXPECT_EQ(v->value_100, 100);
  EXPECT_EQ(v->shorts[0], 0);
  EXPECT_EQ(v->shorts[1], 0);
  EXPECT_EQ(v->switch_200000, 0);
  EXPECT_EQ(v->switch_400000, 0);
  // This and the table pointers start null, so a copy of untouched settings has no blocks to
  // duplicate.
  EXPECT_EQ(v->local_image_name, nullptr);
  EXPECT_EQ(v->count, 0);
  EXPECT_EQ(v->count_value, 0);
  EXPECT_EQ(v->table10, nullptr);
  EXPECT_EQ(v->table6, nullptr);
  EXPECT_EQ(v->table4, nullptr);
  EXPECT_EQ(v->table42, nullptr);
  EXPECT_EQ(v->switch_8000000, 0);
  EXPECT_EQ(v->view_rect, nullptr);
  EXPECT_EQ(free_record(v), 0);
}

// Every owned member filled, nested records with their own owned members:
// one free gives every byte back.
TEST_F(RequestRecords, FreeReleasesEveryOwnedBlock) {
  // Pairs a type code with a function that gives a new record its owned members. The parameter is
  // void* because each case casts to its own struct.
  struct Case {
    uint32_t type;
    std::function<void(void*)> fill;
  };
  // An owned member that is not filled here is not tested for a leak, so a new one needs a line in
  // its case.
  const std::vector<Case> cases = {
      {REQ_POSITION_ENTRY,
       [&](void* p) {
         auto* r = static_cast<ReqPositionEntry*>(p);
         r->label = text("label");
         r->note = text("note");
       }},
      {REQ_BOOK_INFO,
       [&](void* p) {
         auto* r = static_cast<ReqBookInfo*>(p);
         for (auto& t : r->texts) t = text("title");
         for (auto& t : r->further) t = text("more");
         // The size is set to match the block of 64 bytes allocated for the data.
         r->data_size = 64;
         r->data = static_cast<uint8_t*>(block(64));
         auto* list = make<ReqFlagList>(REQ_FLAG_LIST);
         auto* entry = make<ReqFlagEntry>(REQ_FLAG_ENTRY);
         entry->name = text("name");
         entry->second_string = text("second");
         list->count = 3;
         // The null in the middle must not end the walk: the third entry still has to be freed,
         // and it has no strings of its own. The count of 3 includes the null.
         list->entries = array<ReqFlagEntry>({entry, nullptr, make<ReqFlagEntry>(REQ_FLAG_ENTRY)});
         r->flags = list;
       }},
      {REQ_FLAG_ENTRY,
       [&](void* p) {
         auto* r = static_cast<ReqFlagEntry*>(p);
         r->name = text();
         r->second_string = text();
       }},
      {REQ_LINK_BLOCK, [&](void* p) { static_cast<ReqLinkBlock*>(p)->name = text("file.mp3"); }},
      {REQ_ACTION_RESULT,
       [&](void* p) {
         // The deepest case: a list inside the result holds descriptions that each own strings,
         // and the geometry holds rectangles.
         auto* r = static_cast<ReqActionResult*>(p);
         r->text = text("http://example.invalid/");
         r->second_text = text("second");
         r->geometry = geometry();
         auto* list = make<ReqObjectList>(REQ_OBJECT_LIST);
         list->text = text("list");
         auto* d = make<ReqObjectDescription>(REQ_OBJECT_DESCRIPTION);
         d->first = text("1");
         d->second = text("2");
         d->third = text("3");
         d->fourth = text("4");
         d->fifth = text("5");
         list->count = 2;
         // The second description stays without strings, so filled and empty entries are freed in
         // one list.
         list->entries = array<ReqObjectDescription>({d, make<ReqObjectDescription>(REQ_OBJECT_DESCRIPTION)});
         r->objects = list;
         // A third rectangle, apart from the two inside the geometry.
         r->rect = rect();
       }},
      {REQ_LAYOUT_PROPS,
       [&](void* p) {
         auto* r = static_cast<ReqLayoutProps*>(p);
         r->count = 3;
         r->name = text("area");
         // Six bytes are three 16-bit values, matching the count of 3.
         r->classes = static_cast<uint16_t*>(block(6));
         for (auto& v : r->values) v = static_cast<uint16_t*>(block(6));
         // Plain blocks of different sizes rather than records, again with a gap before the last
         // one.
         r->pointers = array<void>({block(16), nullptr, block(32)});
       }},
      {REQ_POINT, [&](void* p) { static_cast<ReqPoint*>(p)->geometry = geometry(); }},
      {REQ_BOOK_PROPERTIES,
       [&](void* p) {
         auto* r = static_cast<ReqBookProperties*>(p);
         r->page_list = static_cast<uint16_t*>(block(20));
         // The constructor already made the stamp, so only its strings are added. Putting a new
         // stamp here would lose the first one and leave it in the pool.
         r->stamp->first = text("stamp");
         r->stamp->second = text("stamp 2");
         r->opf = static_cast<uint8_t*>(block(300));
       }},
      {REQ_NOTE_ENTRY,
       [&](void* p) {
         auto* r = static_cast<ReqNoteEntry*>(p);
         r->text = text("note");
         r->style = make<ReqNoteStyle>(REQ_NOTE_STYLE);
       }},
      {REQ_OBJECT_GEOMETRY,
       [&](void* p) {
         auto* r = static_cast<ReqObjectGeometry*>(p);
         r->first_rect = rect();
         r->second_rect = rect();
       }},
      {REQ_STAMP,
       [&](void* p) {
         auto* r = static_cast<ReqStamp*>(p);
         r->first = text();
         r->second = text();
       }},
      {REQ_SEARCH_RESULT,
       [&](void* p) {
         auto* r = static_cast<ReqSearchResult*>(p);
         // Each entry brings its title and text buffers as well as its two strings, so the free
         // has to go through the entry's own release and not just drop the pointer.
         r->start = entry();
         r->end = entry();
         r->before = text("before");
         r->hit = text("hit");
         r->after = text("after");
       }},
      {REQ_ITEM_STYLE, [&](void* p) { static_cast<ReqItemStyle*>(p)->face_name = text("Mincho"); }},
      {REQ_FLOW_STYLE, [&](void* p) { static_cast<ReqFlowStyle*>(p)->face_name = text("Gothic"); }},
      {REQ_PAGE_PROPERTIES,
       [&](void* p) {
         auto* r = static_cast<ReqPageProperties*>(p);
         r->link = make<ReqLinkBlock>(REQ_LINK_BLOCK);
         r->link->name = text("link");
         r->flow_style = make<ReqFlowStyle>(REQ_FLOW_STYLE);
         r->flow_style->face_name = text("face");
         r->frame_range = make<ReqFrameRange>(REQ_FRAME_RANGE);
       }},
      {REQ_RANGE_END_POINTS,
       [&](void* p) {
         auto* r = static_cast<ReqRangeEndPoints*>(p);
         r->first = rect();
         r->second = rect();
       }},
      {REQ_USER_DATA_LISTS,
       [&](void* p) {
         auto* r = static_cast<ReqUserDataLists*>(p);
         r->first_count = 2;
         // The lists have separate counts, and the second entry here has no label or note.
         r->first = array<ReqPositionEntry>({entry(), entry(false)});
         r->second_count = 1;
         r->second = array<ReqPositionEntry>({entry()});
         r->note_count = 2;
         r->notes = array<ReqNoteEntry>({note(), note()});
       }},
      {REQ_RANGE_RECTS,
       [&](void* p) {
         auto* r = static_cast<ReqRangeRects*>(p);
         r->count = 3;
         r->rects = array<ReqRect>({rect(), rect(), rect()});
       }},
  };
  for (const Case& c : cases) {
    void* r = cmd_record_new_by_type(object_, c.type);
    // Has to stop the test on null, because the fill function writes through the pointer.
    ASSERT_NE(r, nullptr) << c.type;
    c.fill(r);
    EXPECT_EQ(free_record(r), 0) << c.type;
    EXPECT_EQ(used(), baseline_) << c.type;
  }
  // Each owned member may also be missing.
  for (const Case& c : cases) {
    // A new record goes straight back, with counts of 0 and null members apart from what its
    // constructor made.
    EXPECT_EQ(free_record(cmd_record_new_by_type(object_, c.type)), 0) << c.type;
    EXPECT_EQ(used(), baseline_) << c.type;
  }
}

TEST_F(RequestRecords, TypeTwentyIsFreedWithItsBuffer) {
  // This type cannot be made by its code, so the record is laid out by hand in a pool block and
  // given its type word before the free.
  auto* holder = static_cast<ReqBufferHolder*>(block(sizeof(ReqBufferHolder)));
  holder->type = REQ_BUFFER_HOLDER;
  holder->buffer = block(100);
  EXPECT_EQ(free_record(holder), 0);
  EXPECT_EQ(used(), baseline_);
}

TEST_F(RequestRecords, UnknownTypesAreLeftAlone) {
  for (uint32_t type : {4u, 99u}) {
    auto* r = static_cast<uint32_t*>(block(32));
    // The word alone makes the free refuse the block. Used bytes and the word itself must stay as
    // they were, so the caller still holds a valid block.
    r[0] = type;
    uint32_t before = used();
    EXPECT_EQ(free_record(r), ZK_ERR_ARGUMENT) << type;
    EXPECT_EQ(used(), before);
    EXPECT_EQ(r[0], type);
    // Since the record free refused it, the block goes back to the pool directly.
    eng_pool_free(&ctx()->globals->pool, r);
  }
}

// What the caller lent a record stays the caller's.
TEST_F(RequestRecords, BorrowedMembersSurviveTheFree) {
  auto* rectangle = rect();
  auto* position = entry();
  auto* settings = make<ReqViewSettings>(REQ_VIEW_SETTINGS);
  settings->table10 = static_cast<uint8_t*>(block(kReqTable10Size));
  settings->table42 = static_cast<uint8_t*>(block(kReqTable42Size));
  settings->view_rect = rect();
  auto* callbacks = make<ReqHostCallbacks>(REQ_HOST_CALLBACKS);
  uint16_t* path = text("/books/a.book");
  // Taken after everything lent has been allocated. If a free followed a borrowed pointer the
  // count would drop below this; if it missed the record's own bytes it would stay above.
  uint32_t lent = used();

  auto* open = make<EngineOpenParams>(REQ_OPEN_PARAMS);
  open->path = path;
  open->rectangle = rectangle;
  open->position = position;
  open->view_settings = settings;
  open->host_callbacks = callbacks;
  EXPECT_EQ(free_record(open), 0);
  EXPECT_EQ(used(), lent);

  auto* search = make<ReqSearch>(REQ_SEARCH);
  search->text = path;
  search->start = position;
  EXPECT_EQ(free_record(search), 0);
  EXPECT_EQ(used(), lent);

  auto* props = make<ReqBookProperties>(REQ_BOOK_PROPERTIES);
  auto* inner_open = make<EngineOpenParams>(REQ_OPEN_PARAMS);
  // The open parameters are borrowed, unlike the page list, the stamp and the opf data, which the
  // properties own.
  props->open = inner_open;
  EXPECT_EQ(free_record(props), 0);
  EXPECT_EQ(free_record(inner_open), 0);
  EXPECT_EQ(used(), lent);

  // The settings' blocks and rectangle are still the caller's to free.
  uint8_t* table10 = settings->table10;
  // The pointers are saved first, because the settings record may not be read once it has been
  // freed.
  uint8_t* table42 = settings->table42;
  ReqRect* view_rect = settings->view_rect;
  EXPECT_EQ(free_record(settings), 0);
  for (void* lent_block : std::initializer_list<void*>{table10, table42, path}) {
    uint32_t before = used();
    eng_pool_free(&ctx()->globals->pool, lent_block);
    // The count has to fall for each block, which shows that it was still allocated and not
    // already released with the record that borrowed it.
    EXPECT_LT(used(), before);
  }
  for (void* r : std::initializer_list<void*>{view_rect, rectangle, position, callbacks}) {
    uint32_t before = used();
    EXPECT_EQ(free_record(r), 0);
    EXPECT_LT(used(), before);
  }
}

TEST_F(RequestRecords, ViewSettingsCopy) {
  auto* v = make<ReqViewSettings>(REQ_VIEW_SETTINGS);
  // Several bits at once, to be carried over unchanged.
  v->flags = 0x802105;
  v->first_size = 20;
  v->style_name[0] = 'M';
  v->count = 1;
  v->count_value = 7;
  v->table10 = static_cast<uint8_t*>(block(kReqTable10Size));
  v->table42 = static_cast<uint8_t*>(block(kReqTable42Size));
  // The two patterns start at 1 and at 100, so swapped tables or blocks left zeroed would show in
  // the comparisons below.
  for (uint32_t i = 0; i < kReqTable10Size; ++i) v->table10[i] = static_cast<uint8_t>(i + 1);
  for (uint32_t i = 0; i < kReqTable42Size; ++i) v->table42[i] = static_cast<uint8_t>(100 + i);
  v->view_rect = rect();
  uint32_t before = used();

  ReqViewSettings* copy = cmd_view_settings_copy(ctx(), v);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, v);
  EXPECT_EQ(copy->type, uint32_t{REQ_VIEW_SETTINGS});
  EXPECT_EQ(copy->flags, 0x802105u);
  EXPECT_EQ(copy->first_size, 20);
  EXPECT_EQ(copy->second_colour.green, 255);
  EXPECT_EQ(copy->style_name[0], 'M');
  EXPECT_EQ(copy->count_value, 7);
  // The tables are duplicated but the rectangle is shared, so it has to outlive the copy and is
  // freed once, by its owner.
  EXPECT_EQ(copy->view_rect, v->view_rect);
  ASSERT_NE(copy->table10, nullptr);
  ASSERT_NE(copy->table42, nullptr);
  EXPECT_NE(copy->table10, v->table10);
  EXPECT_NE(copy->table42, v->table42);
  EXPECT_EQ(std::memcmp(copy->table10, v->table10, kReqTable10Size), 0);
  EXPECT_EQ(std::memcmp(copy->table42, v->table42, kReqTable42Size), 0);
  EXPECT_EQ(copy->table6, nullptr);  // absent blocks stay absent
  EXPECT_EQ(copy->table4, nullptr);
  // The copy is independent of its source.
  v->table10[0] = 99;
  EXPECT_EQ(copy->table10[0], 1);
  // This call frees the copy's tables too, which the ordinary record free leaves to the caller.
  // Coming back to the earlier count also shows that the shared rectangle was not released.
  cmd_view_settings_free_copy(ctx(), copy);
  EXPECT_EQ(used(), before);

  // A missing source or context gives null, and freeing a null copy does nothing.
  EXPECT_EQ(cmd_view_settings_copy(ctx(), nullptr), nullptr);
  EXPECT_EQ(cmd_view_settings_copy(nullptr, v), nullptr);
  cmd_view_settings_free_copy(ctx(), nullptr);
  // The source's tables are released one by one, and before the record, since they are reached
  // through it.
  eng_pool_free(&ctx()->globals->pool, v->table10);
  eng_pool_free(&ctx()->globals->pool, v->table42);
  EXPECT_EQ(free_record(v->view_rect), 0);
  EXPECT_EQ(free_record(v), 0);
}

// Small non-growing pools, one size step at a time: every allocation of an
// operation fails in turn, and each failure leaves the pool as it was with
// -17 in the error word.
void sweep(uint32_t largest, const std::function<void*(zktest::EngineFixture&)>& run,
           const std::function<void(zktest::EngineFixture&, void*)>& undo) {
  int failures = 0, successes = 0;
  // From 32 to 1200 in steps of 8 makes 147 pools, each in a new fixture, so one size cannot
  // affect the next.
  for (uint32_t size = 32; size <= largest; size += 8) {
    zktest::EngineFixture f(size);
    // A pool that could grow would satisfy the request at any size, and nothing would fail.
    f.pool()->growable = 0;
    // Starting from zero lets the checks below compare with 0 instead of a baseline. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(f.pool()->used, 0u);
    f.globals()->last_error = 0;
    void* made = run(f);
    if (!made) {
      ++failures;
      EXPECT_EQ(f.globals()->last_error, ZK_ERR_NO_MEMORY) << size;
      // Blocks taken before the failing allocation have to be given back too, not just the last
      // one.
      EXPECT_EQ(f.pool()->used, 0u) << "left behind at region size " << size;
    } else {
      ++successes;
      undo(f, made);
      EXPECT_EQ(f.pool()->used, 0u) << size;
    }
  }
  // Guards the sweep itself: if the sizes were all large enough or all too small, the checks in
  // one branch would never run.
  EXPECT_GT(failures, 2);
  EXPECT_GT(successes, 0);
}

TEST(RequestRecordsExhaustion, ConstructorsThatOwnBuffersKeepNothing) {
  // Records whose constructor allocates more than the record itself, so a failure can come after
  // the first allocation has succeeded.
  for (uint32_t type : {1u, 33u, 16u, 21u, 75u}) {
    sweep(
        1200, [&](zktest::EngineFixture& f) { return cmd_record_new_by_type(f.object(), type); },
        [&](zktest::EngineFixture& f, void* r) {
          EXPECT_EQ(*static_cast<uint32_t*>(r), type);
          EXPECT_EQ(cmd_record_free_by_type(f.object(), r), 0);
        });
  }
}

TEST(RequestRecordsExhaustion, ViewSettingsCopyKeepsNothing) {
  // The source lives outside the pool, so that only the copy draws on it.
  ReqViewSettings source{};
  // Set by hand, because this source does not come from the constructor that would write it.
  source.type = REQ_VIEW_SETTINGS;
  // Each table starts with its own number, 1 to 4, and the rest is zero, so the first byte tells
  // which table was copied.
  uint8_t t10[kReqTable10Size] = {1}, t6[kReqTable6Size] = {2}, t4[kReqTable4Size] = {3}, t42[kReqTable42Size] = {4};
  source.table10 = t10;
  source.table6 = t6;
  source.table4 = t4;
  source.table42 = t42;
  // The first pass copies all four tables, the second only table4 and table42, which moves the
  // points at which an allocation can fail.
  for (int present = 0; present < 2; ++present) {
    if (present == 1) source.table6 = source.table10 = nullptr;  // some missing
    sweep(
        1200, [&](zktest::EngineFixture& f) { return cmd_view_settings_copy(f.ctx(), &source); },
        [&](zktest::EngineFixture& f, void* r) {
          auto* copy = static_cast<ReqViewSettings*>(r);
          // A table is present in the copy exactly when the source has it. The two read below are
          // there in both passes.
          EXPECT_EQ(copy->table10 != nullptr, source.table10 != nullptr);
          EXPECT_EQ(copy->table4[0], 3);
          EXPECT_EQ(copy->table42[0], 4);
          // Must release the copy's blocks alone: the source's tables are local arrays that never
          // came from the pool, and the next pool size reads them again.
          cmd_view_settings_free_copy(f.ctx(), copy);
        });
  }
}

}  // namespace

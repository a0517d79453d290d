// Commands 17 and 18 on a content object: the viewer and its document are
// made, registered, laid out and given back, on success and on every
// failure. The book opener is scripted; the layers below the first layout
// are the recording fakes of OpenFakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "tests/engine/support/CommandFakes.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/OpenFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace {

using zktest::open_called;

// Bytes the pool can still give; a leak shows as fewer after than before.
uint64_t free_bytes(ZkMemPool* pool) {
  std::vector<void*> blocks;
  uint32_t growable = pool->growable;
  pool->growable = 0;
  uint64_t total = 0;
  for (uint32_t size = 1u << 20; size >= 8; size /= 2)
    while (void* p = eng_pool_alloc(pool, size)) {
      blocks.push_back(p);
      total += size;
    }
  for (void* p : blocks) eng_pool_free(pool, p);
  pool->growable = growable;
  return total;
}

class OpenClose : public ::testing::Test {
 protected:
  void SetUp() override {
    zktest::reset_open_fakes();
    zktest::reset_flow_fakes();
    zktest::book_open_scripted = true;
    cmd_object_record_init(&rec);
    f.object()->record = &rec;
    f.globals()->viewer = nullptr;  // the open makes its own
    saved_state = cmd_global_state();
    cmd_set_global_state(f.root());
    f.root()->served_object = f.object();
    params.path = path.c_str16();
    params.rectangle = &rect;
    params.host_data = &host;
    params.name_a_value = 0;
    before = free_bytes(f.pool());
  }
  void TearDown() override {
    zktest::reset_open_fakes();
    cmd_set_global_state(saved_state);
  }

  int32_t open() { return cmd_open_content(f.object(), &params); }
  int32_t slots_of_object() {
    int32_t n = 0;
    for (const auto& slot : f.root()->open_contents) n += slot.serial != 0 && slot.object == f.object();
    return n;
  }
  // After a failed open or a close: closed, nothing bound, nothing kept.
  void expect_nothing_left(const std::string& label) {
    EXPECT_EQ(rec.kind, 0) << label;
    EXPECT_EQ(rec.viewer, nullptr) << label;
    EXPECT_EQ(rec.frame, nullptr) << label;
    EXPECT_EQ(rec.style, nullptr) << label;
    EXPECT_EQ(f.globals()->viewer, nullptr) << label;
    EXPECT_EQ(slots_of_object(), 0) << label;
    EXPECT_EQ(free_bytes(f.pool()), before) << label;
  }

  struct Path16 {
    std::u16string text;
    const uint16_t* c_str16() const { return reinterpret_cast<const uint16_t*>(text.c_str()); }
  } path{u"/books/a.txt"};
  zktest::EngineFixture f;
  ContentObjectRecord rec{};
  EngineGlobalState* saved_state = nullptr;
  ReqRect rect{15, 10, 20, 300, 400};
  int host = 0;
  EngineOpenParams params{};
  uint64_t before = 0;
};

TEST_F(OpenClose, OpenLaysOutTheFirstPageAndCloseGivesEverythingBack) {
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(rec.kind, 1);
  ASSERT_NE(rec.viewer, nullptr);
  EXPECT_EQ(f.globals()->viewer, rec.viewer);
  DocumentRecord* d = rec.viewer->document;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->user_value, &host);
  // Painting, held off while the start was placed, is on for the first page.
  EXPECT_EQ(d->display_flags, 255);
  EXPECT_EQ(slots_of_object(), 1);
  EXPECT_NE(d->registration_id, 0);
  // The decoder's completions come back under the registration, to the host's target.
  EXPECT_EQ(d->decode_session, static_cast<uint32_t>(d->registration_id));
  EXPECT_EQ(d->image_decoder, &host);
  // The frame is placed at the rectangle, which is also kept.
  EXPECT_EQ(rec.frame->values[10], 300);
  EXPECT_EQ(rec.frame->values[4], 310);  // extent: to the far corner
  EXPECT_EQ(rec.frame->values[5], 420);
  EXPECT_EQ((std::vector<int16_t>{rec.saved_rect, rec.saved_rect + 4}), (std::vector<int16_t>{10, 20, 300, 400}));
  EXPECT_EQ(rec.style->back_colour.r, 255);
  EXPECT_EQ(rec.style->text_colour.r, 0);
  EXPECT_EQ(zktest::lower_calls,
            (std::vector<std::string>{"eng_book_open", "obj_item_set_geometry",
                                      "obj_doc_apply_style", "obj_flow_prepare", "obj_item_goto_start",
                                      "obj_media_start_all"}));
  // The first page is drawn through the refresh.
  EXPECT_EQ(zktest::flow_fakes.calls, std::vector<std::string>{"cmd_view_refresh_item"});

  zktest::current_value[0] = 7;
  zktest::current_value[1] = 420;
  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(cmd_position_and_close(f.object(), &where), 0);
  EXPECT_EQ(where.position, 7);
  EXPECT_EQ(where.third_value, 420);
  expect_nothing_left("after 18");
}

// A place record that carries data hands it to the item's part command
// 512 when the object closes; a refused hand-over fails the close.
TEST_F(OpenClose, ClosingWithPlaceDataRunsTheItemsPartCommand) {
  int payload = 0;
  for (int32_t part : {0, -255}) {
    SCOPED_TRACE(part);
    ASSERT_EQ(open(), 0);
    zktest::lower_calls.clear();
    zktest::open_results["eng_item_part_command"] = part;
    ReqPositionEntry where{};
    where.type = 1;
    where.data = &payload;
    EXPECT_EQ(cmd_position_and_close(f.object(), &where), part == 0 ? 0 : -3);
    EXPECT_TRUE(open_called("eng_item_part_command"));
    expect_nothing_left("after 18");
    zktest::open_results.clear();
  }
}

TEST_F(OpenClose, APlainBookFileOpensThroughTheBaseOpener) {
  zktest::book_open_scripted = false;
  const std::string file = zktest::temp_dir() + "/plain.txt";
  zktest::write_file(file, "first line\nsecond line\n");
  std::vector<uint16_t> name = zktest::u16(file);
  params.path = name.data();
  ASSERT_EQ(open(), 0);
  DocumentRecord* d = rec.viewer->document;
  EXPECT_EQ(d->content_kind, 2u);
  EXPECT_NE(d->path, params.path);  // a pool copy, with the caller's pointer beside it
  EXPECT_EQ(d->caller_path, params.path);
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
  expect_nothing_left("plain book");
  // A file that is no book of a known kind does not open.
  const std::string other = zktest::temp_dir() + "/book.pdf";
  zktest::write_file(other, "%PDF");
  name = zktest::u16(other);
  params.path = name.data();
  EXPECT_EQ(open(), -1);
  expect_nothing_left("other file");
}

TEST_F(OpenClose, RestrictedOpenPlacesTheDefaultViewAndDefersTheLayout) {
  params.rectangle = nullptr;
  params.host_data = nullptr;
  params.option_flags = kOpenRestricted;
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(rec.kind, 15);
  EXPECT_EQ((std::vector<int16_t>{rec.saved_rect, rec.saved_rect + 4}), (std::vector<int16_t>{0, 0, 240, 320}));
  EXPECT_EQ(rec.viewer->document->defer_layout, 1);
  EXPECT_FALSE(open_called("obj_item_goto_start"));
  EXPECT_TRUE(zktest::flow_fakes.calls.empty());
  // A restricted object reports no position.
  ReqPositionEntry where{};
  where.position = 99;
  EXPECT_EQ(cmd_position_and_close(f.object(), &where), 0);
  EXPECT_EQ(where.position, 99);
  EXPECT_FALSE(open_called("cmd_view_current_value"));
  expect_nothing_left("after 18");
}

TEST_F(OpenClose, OpenerResultsAreMappedAndLeaveNothingBehind) {
  struct Case {
    int32_t opener, want;
  };
  for (const Case& c : {Case{-130, -19}, Case{-128, -11}, Case{-22, -13}, Case{-21, -12}, Case{-20, -10},
                        Case{-131, -20}, Case{-1, -1}, Case{-2, -1}, Case{-7, -3}, Case{-255, -3}}) {
    zktest::book_open_result = c.opener;
    EXPECT_EQ(open(), c.want) << c.opener;
    expect_nothing_left("opener " + std::to_string(c.opener));
  }
  // A book of a kind the engine does not serve is refused after the open.
  zktest::book_open_result = 0;
  zktest::book_open_kind = 5;
  EXPECT_EQ(open(), -11);
  expect_nothing_left("kind 5");
}

TEST_F(OpenClose, InvalidOpenRecordsAreRefusedBeforeAnythingIsOpened) {
  EXPECT_EQ(cmd_open_content(f.object(), nullptr), -1);
  Path16 short_path{u"ab"};
  ReqViewSettings settings{};
  settings.flags = 0x1000;
  settings.percentage = 99;
  struct Case {
    const char* label;
    void (*spoil)(EngineOpenParams&, const Path16&, ReqViewSettings&);
  };
  const Case cases[] = {
      {"short path", [](EngineOpenParams& p, const Path16& s, ReqViewSettings&) { p.path = s.c_str16(); }},
      {"no rectangle", [](EngineOpenParams& p, const Path16&, ReqViewSettings&) { p.rectangle = nullptr; }},
      {"no host data", [](EngineOpenParams& p, const Path16&, ReqViewSettings&) { p.host_data = nullptr; }},
      {"percentage 99", [](EngineOpenParams& p, const Path16&, ReqViewSettings& v) { p.view_settings = &v; }},
  };
  for (const Case& c : cases) {
    EngineOpenParams saved = params;
    c.spoil(params, short_path, settings);
    EXPECT_EQ(open(), -1) << c.label;
    expect_nothing_left(c.label);
    params = saved;
  }
  EXPECT_TRUE(zktest::lower_calls.empty());
}

TEST_F(OpenClose, AFullRegistrationTableFailsTheOpenWithoutBeingOutOfMemory) {
  std::vector<EngineContentObject> others(kZkOpenContents);
  for (uint32_t i = 0; i < kZkOpenContents; ++i) f.root()->open_contents[i] = {1000 + i, &others[i]};
  EXPECT_EQ(open(), -3);
  expect_nothing_left("full table");
  for (auto& slot : f.root()->open_contents) slot = {};
}

TEST_F(OpenClose, ALaterFailureClosesTheDocumentAndFreesItsSlot) {
  for (const char* step : {"obj_flow_prepare", "obj_item_goto_start", "obj_media_start_all"}) {
    zktest::reset_open_fakes();
    zktest::book_open_scripted = true;
    zktest::open_results[step] = -255;
    EXPECT_EQ(open(), -3) << step;
    expect_nothing_left(step);
  }
}

TEST_F(OpenClose, ACloseWithoutCurrentItemStillFreesTheSlot) {
  ASSERT_EQ(open(), 0);
  rec.viewer->document->current_index = -1;
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), -3);
  expect_nothing_left("no item");
}

TEST_F(OpenClose, TheStartRecordChoosesHowTheFirstPageIsShown) {
  zktest::book_open_kind = 1;
  struct Case {
    int32_t position, second, third;
    std::vector<std::string> shows;
  };
  const Case cases[] = {
      {3, 9, 50, {"obj_flow_dispatch_by_id"}},
      {3, 0, -1, {"obj_item_flow_load_by_id", "obj_flow_show_start"}},
      {3, 0, 50, {"obj_item_flow_load_by_id", "obj_flow_show_by_kind"}},
      {-2, 0, -2, {"cmd_view_goto_item_end"}},
  };
  for (const Case& c : cases) {
    zktest::reset_open_fakes();
    zktest::book_open_scripted = true;
    zktest::book_open_kind = 1;
    ReqPositionEntry start{};
    start.type = 1;
    start.position = c.position;
    start.second_value = c.second;
    start.third_value = c.third;
    start.entry_index = -1;
    params.position = &start;
    ASSERT_EQ(open(), 0) << c.position << " " << c.third;
    std::vector<std::string> shows;
    for (const std::string& call : zktest::lower_calls)
      if (call.rfind("obj_flow_", 0) == 0 || call == "obj_item_flow_load_by_id" || call == "obj_item_goto_start" ||
          call == "cmd_view_goto_item_end")
        shows.push_back(call);
    // obj_flow_prepare is the common preparation, not a way of showing.
    shows.erase(std::remove(shows.begin(), shows.end(), "obj_flow_prepare"), shows.end());
    EXPECT_EQ(shows, c.shows) << c.position << " " << c.third;
    EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
    expect_nothing_left("start " + std::to_string(c.position));
  }
}

TEST_F(OpenClose, CloseTellsTheHostAndStopsAtTheFirstRefusal) {
  static std::vector<intptr_t> heard;
  static int32_t refuse_at = 0;
  heard.clear();
  HostCallbackFn note = [](void*, intptr_t code, uint16_t, intptr_t) -> int32_t {
    heard.push_back(code);
    return code == refuse_at ? 1 : 0;
  };
  ReqHostCallbacks callbacks{};
  callbacks.type = 17;
  callbacks.members[0] = reinterpret_cast<void*>(note);
  params.host_callbacks = &callbacks;
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
  EXPECT_EQ(heard, (std::vector<intptr_t>{1, 6, 7}));
  expect_nothing_left("told");

  // A refusal ends the close with -3; the slot and the records still go.
  heard.clear();
  refuse_at = 6;
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), -3);
  EXPECT_EQ(heard, (std::vector<intptr_t>{1, 6}));
  expect_nothing_left("refused");
  refuse_at = 0;
}

TEST_F(OpenClose, AStoppedCloseKeepsTheDocumentUntilTheViewerIsFreed) {
  ASSERT_EQ(open(), 0);
  ViewerRecord* v = rec.viewer;
  zktest::busy_after = zktest::busy_polls;  // every poll from here says stop
  EXPECT_EQ(cmd_doc_close(f.ctx(), v), 0);
  EXPECT_NE(v->document, nullptr);
  EXPECT_EQ(slots_of_object(), 0);
  zktest::busy_after = -1;
  rec.viewer = nullptr;
  EXPECT_EQ(cmd_viewer_free(f.ctx(), v), 0);
  EXPECT_EQ(f.globals()->viewer, nullptr);
  cmd_typed_array_free(f.ctx(), rec.frame, kTypeDesc6, 1);
  cmd_typed_array_free(f.ctx(), rec.style, kTypeDesc8, 1);
  rec.frame = nullptr;
  rec.style = nullptr;
  rec.kind = 0;
  expect_nothing_left("freed");
}

TEST_F(OpenClose, RegistrationTakesOneSlotPerObjectAndRefusesTheTwentyFirst) {
  ASSERT_EQ(open(), 0);
  ViewerRecord* v = rec.viewer;
  EXPECT_EQ(cmd_doc_register(f.ctx(), v), ZK_ERR_GENERAL);  // this object already holds one
  const int32_t own_id = v->document->registration_id;
  std::vector<EngineContentObject> others(kZkOpenContents);
  for (uint32_t i = 0; i + 1 < kZkOpenContents; ++i) {
    f.root()->served_object = &others[i];
    EXPECT_EQ(cmd_doc_register(f.ctx(), v), 0) << i;
  }
  f.root()->served_object = &others.back();
  EXPECT_EQ(cmd_doc_register(f.ctx(), v), ZK_ERR_GENERAL);
  for (auto& slot : f.root()->open_contents)
    if (slot.object != f.object()) slot = {};
  v->document->registration_id = own_id;
  f.root()->served_object = f.object();
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
  expect_nothing_left("closed");
}

TEST_F(OpenClose, TheProbeTellsBooksWithoutHeaderAndOpensNothing) {
  struct Case {
    const char16_t* path;
    int32_t want, out;
  };
  for (const Case& c : {Case{u"/b/plain.txt", 0, 1}, Case{u"/b/flow.zbf", 0, 0}, Case{u"/b/other.pdf", 0, 0},
                        Case{u"ab", -1, -7}}) {
    params.path = reinterpret_cast<const uint16_t*>(c.path);
    int32_t out = -7;
    EXPECT_EQ(cmd_open_check_16(f.object(), &params, &out), c.want) << static_cast<int>(c.path[1]);
    EXPECT_EQ(out, c.out);
  }
  int32_t out = 0;
  EXPECT_EQ(cmd_open_check_16(f.object(), nullptr, &out), -1);
  EXPECT_EQ(cmd_open_check_16(f.object(), &params, nullptr), -1);
  expect_nothing_left("probe");
}

TEST_F(OpenClose, BookPropertiesOfAFileOpenedOnlyForTheCall) {
  ReqStamp stamp{};
  ReqBookProperties props{};
  props.type = 9;
  props.open = &params;
  props.stamp = &stamp;
  EXPECT_EQ(cmd_book_properties_get(f.object(), nullptr), -1);
  props.stamp = nullptr;
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), -1);
  props.stamp = &stamp;
  Path16 short_path{u"ab"};
  params.path = short_path.c_str16();
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), -1);
  params.path = path.c_str16();

  // The member query opens nothing; a path that names no package gets the
  // archive layer's code.
  props.options = 0x10;
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), 0);
  EXPECT_LT(props.member_value, 0);
  EXPECT_FALSE(open_called("eng_book_open"));

  // The document values are the book's design size.
  zktest::book_opened = [](ZkEngineContext*, DocumentRecord* d) {
    d->design_width = 21;
    d->design_height = 22;
    return 0;
  };
  props.options = 0x1 | 0x2 | 0x4 | 0x8 | 0x40;
  ASSERT_EQ(cmd_book_properties_get(f.object(), &props), 0);
  EXPECT_EQ(props.document_values[0], 21);
  EXPECT_EQ(props.document_values[1], 22);
  // The book has neither a stamp nor a package: nothing is stored (the
  // stamp and the package file of a container book: ResourcesTest).
  EXPECT_EQ(stamp.kind, 0);
  EXPECT_EQ(stamp.first, nullptr);
  EXPECT_EQ(props.opf, nullptr);
  EXPECT_EQ(rec.kind, 0);
  EXPECT_EQ(rec.viewer, nullptr);
  EXPECT_EQ(slots_of_object(), 0);
  for (void* block : {static_cast<void*>(stamp.first), static_cast<void*>(stamp.second),
                      static_cast<void*>(props.opf), static_cast<void*>(props.page_list)})
    if (block) eng_pool_free(f.pool(), block);
  stamp = ReqStamp{};
  props.opf = nullptr;
  props.page_list = nullptr;
  expect_nothing_left("after the read");

  // A failed open is mapped.
  zktest::book_open_result = -20;
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), -10);
  expect_nothing_left("failed open");
}

TEST_F(OpenClose, BookPropertiesOfTheOpenBookByKind) {
  ASSERT_EQ(open(), 0);
  ReqStamp stamp{};
  ReqBookProperties props{};
  props.stamp = &stamp;
  props.options = 0x1;
  DocumentRecord* d = rec.viewer->document;
  d->design_width = 21;
  for (uint8_t kind : {1, 6, 15}) {
    rec.kind = kind;
    props.document_values[0] = 0;
    EXPECT_EQ(cmd_book_properties_get(f.object(), &props), 0) << int(kind);
    EXPECT_EQ(props.document_values[0], 21);
  }
  // The text-class bits read the mask as the object-state query does: the
  // document's class flag (bit 2) is 0x10.
  d->class_flag = 1;
  props.options = 0x8;
  props.flags = 0;
  ASSERT_EQ(cmd_book_properties_get(f.object(), &props), 0);
  EXPECT_EQ(props.flags & (0x8 | 0x10 | 0x40), 0x10u);
  d->class_flag = 0;
  props.options = 0x1;
  rec.kind = 2;
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), -3);
  rec.kind = 1;
  // Without a current item the check fails, and so does the command.
  const int16_t current = d->current_index;
  d->current_index = -1;
  EXPECT_EQ(cmd_book_properties_get(f.object(), &props), -3);
  d->current_index = current;
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
  expect_nothing_left("closed");
}

TEST_F(OpenClose, TheLocatorIsSplitAtItsFirstQuestionMark) {
  params.locator = reinterpret_cast<const uint16_t*>(u"base/part?x=1?y");
  ASSERT_EQ(open(), 0);
  DocumentRecord* d = rec.viewer->document;
  EXPECT_STREQ(reinterpret_cast<const char*>(d->locator_path), "base/part");
  EXPECT_STREQ(reinterpret_cast<const char*>(d->locator_query), "x=1?y");
  EXPECT_EQ(rec.viewer->locator, nullptr);
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);
  expect_nothing_left("split");
  // Without a '?' the open step fails, which the command reports as -3.
  params.locator = reinterpret_cast<const uint16_t*>(u"base/part");
  EXPECT_EQ(open(), -3);
  expect_nothing_left("no mark");
}

TEST_F(OpenClose, ViewSettingsGoToTheirSetters) {
  ReqViewSettings s{};
  s.type = 16;
  s.flags = 0x2 | 0x8 | 0x10 | 0x1000 | 0x800000 | 0x4;
  s.switch_2 = 1;
  s.switch_8 = 1;
  s.direction_code = 3;  // not applied
  s.percentage = -1;
  s.count = 7;
  s.count_value = 42;
  s.first_spacing = 4;
  params.view_settings = &s;
  ASSERT_EQ(open(), 0);
  const ViewSettingsRecord* style = rec.style;
  EXPECT_EQ(style->layout_flags & 0x9, 0x9);
  EXPECT_EQ(style->mode3, 2);  // unchanged default
  EXPECT_EQ(style->rate, 1000);
  EXPECT_EQ(style->count, 1);
  EXPECT_EQ(style->count_flag, 42);
  EXPECT_EQ(style->word_a, 4);
  EXPECT_EQ(cmd_position_and_close(f.object(), nullptr), 0);

  // A flag word of 0 applies nothing; a null record is -1.
  ViewSettingsRecord fresh{};
  ReqViewSettings none{};
  EXPECT_EQ(cmd_apply_view_settings(f.object(), &none, &fresh), 0);
  EXPECT_EQ(fresh.change_mask[0] | fresh.change_mask[1] | fresh.change_mask[2] | fresh.change_mask[3], 0);
  EXPECT_EQ(cmd_apply_view_settings(f.object(), nullptr, &fresh), -1);
  expect_nothing_left("after settings");
}

}  // namespace

namespace {


int notices = 0;
int32_t count_notice(int32_t, int32_t, int32_t, int32_t, const PageStateRecord*, void*) {
  ++notices;
  return 0;
}

// The reader's road: 4096, 0, 4339, 17, 18, 1, 4097 through the control entry.
// With a scripted opener, and with the base's opener on a plain book file.
void road(bool scripted, const std::u16string& path, bool restricted = false, bool real_refresh = false) {
  zktest::reset_command_fakes();
  zktest::reset_switch_fakes();
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
  zktest::flow_fakes.real_refresh = real_refresh;
  zktest::book_open_scripted = scripted;
  // The flow operations are stand-ins here: the follow-up's page reads are
  // scripted (the page keys' road reads them for real).
  zktest::follow_reads.scripted = true;
  zktest::real_kind_switch = zktest::real_follow_up = true;
  notices = 0;
  EngineContentObject* object = zktest::start_engine_with_object();
  ASSERT_NE(object, nullptr);
  auto* record = static_cast<ContentObjectRecord*>(object->record);
  auto send = [&](uint16_t code, void* a) { return cmd_control(object, code, a, nullptr, nullptr); };
  EXPECT_EQ(send(4339, reinterpret_cast<void*>(uintptr_t{1})), 0);

  ReqRect rect{15, 0, 0, 600, 800};
  ReqHostCallbacks callbacks{};
  callbacks.type = 17;
  callbacks.members[1] = reinterpret_cast<void*>(count_notice);
  int host = 0;
  EngineOpenParams params{};
  params.path = reinterpret_cast<const uint16_t*>(path.c_str());
  params.rectangle = &rect;
  params.host_callbacks = &callbacks;
  params.host_data = &host;
  if (restricted) {
    params.rectangle = nullptr;
    params.host_data = nullptr;
    params.option_flags = kOpenRestricted;
  }
  ASSERT_EQ(send(17, &params), 0);
  EXPECT_EQ(record->kind, restricted ? 15 : 1);
  EXPECT_EQ(record->saved_rect[2], restricted ? 240 : 600);
  EXPECT_EQ(record->saved_rect[3], restricted ? 320 : 800);
  ASSERT_NE(record->viewer, nullptr);
  EXPECT_EQ(record->viewer->document->switch_a, 1);  // the first switch of 4339
  // The follow-up told the host the page state; a restricted open shows no page.
  EXPECT_EQ(notices, restricted ? 0 : 1);
  // A restricted open defers the layout: nothing is refreshed.
  EXPECT_EQ(zktest::flow_fakes.calls.size(), restricted ? 0u : 1u);

  ReqPositionEntry where{};
  where.type = 1;
  EXPECT_EQ(send(18, &where), 0);
  EXPECT_EQ(record->kind, 0);
  EXPECT_EQ(record->viewer, nullptr);
  EXPECT_EQ(send(CMD_CONTENT_CLOSE, nullptr), 0);
  EXPECT_EQ(cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cmd_global_state(), nullptr);
  zktest::real_kind_switch = zktest::real_follow_up = false;
  zktest::reset_open_fakes();
  zktest::reset_flow_fakes();
}

TEST(OpenThroughControl, ABookIsOpenedLaidOutAndClosedThroughTheControlEntry) {
  road(true, u"/books/plain.txt");
  const std::string file = zktest::temp_dir() + "/road.txt";
  zktest::write_file(file, "a plain book\n");
  std::vector<uint16_t> name = zktest::u16(file);
  road(false, std::u16string(name.begin(), name.end()));
  road(false, std::u16string(name.begin(), name.end()), true);
  // The real refresh lays the first page out behind the first layout.
  road(false, std::u16string(name.begin(), name.end()), false, true);
}

}  // namespace

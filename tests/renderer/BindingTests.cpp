// The binding object against the scripted control entry: engine calls and
// their failure numbers, the open and close sequences, the entry points
// and the page-state notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/binding/XswLinks.h"
#include "renderer/binding/XswMarkers.h"
#include "renderer/host/RenderHost.h"
#include "tests/renderer/support/ControlStandIn.h"

namespace {

using standin::engine;

// The path holds a character outside the basic plane, which is one unit in UTF-32 but two in
// UTF-16. The two constants therefore differ in length, and a conversion that copied unit by unit
// would fail the comparison with the path the engine receives.
const std::u32string kPath = U"/books/\U0001F4D6 a.txt";
const std::u16string kPath16 = u"/books/\U0001F4D6 a.txt";

// Takes the lock without waiting and gives it back at once, so the probe leaves no trace. Tests
// call it after an entry point returns, to show that the lock was released on failing paths as
// well as on good ones.
bool lockIsFree() {
  if (!bindingLock().try_lock()) return false;
  bindingLock().unlock();
  return true;
}

// The number a call throws, or 0.
int64_t numberOf(const std::function<void()>& call) {
  // Only XmdfException is turned into a number; any other exception travels on to gtest and fails
  // the test. Because 0 means that nothing was thrown, a caller can compare directly with 0 for
  // success.
  try {
    call();
  } catch (const XmdfException& failure) {
    return failure.number;
  }
  return 0;
}

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.reset();
    // The open records depend on the screen scale, so it is pinned to 1.0 here; otherwise results
    // would change with the display of the machine. A test that needs another scale overrides it
    // again, and TearDown removes the override.
    platform::Screen::setBackingScaleFactorOverride(1.0);
  }
  void TearDown() override {
    platform::Screen::setBackingScaleFactorOverride(std::nullopt);
    // The leak checks read the engine's own counts, so they have to run before the reset at the
    // end.
    EXPECT_EQ(engine.liveObjects(), 0u);
    EXPECT_EQ(engine.outstandingRecords(), 0u);
    EXPECT_TRUE(lockIsFree());
    engine.reset();
  }
  XswHandle openBook() {
    XswHandle handle = xsw_open(kPath.c_str(), kPath.size(), U"/tmp", 0, 0);
    // ASSERT_NE cannot be used in a function that returns a value, so this only records the
    // failure. Callers repeat the check with ASSERT_NE before they dereference the handle.
    EXPECT_NE(handle, nullptr);
    return handle;
  }
};

TEST_F(BindingTest, ExceptionNumbers) {
  // The number is 12000000 plus the code plus the sub code: 30000 and 15 give 12030015, and 10000
  // and 255 give 12010255.
  struct Case {
    uint32_t code;
    int64_t subCode;
    int64_t number;
  } cases[] = {{30000, 1, 12030001},  {30000, 15, 12030015},  {30000, 100, 12030100},
               {10000, 15, 12010015}, {10000, 255, 12010255}, {10000, 2, 12010002}};
  for (const Case& c : cases) EXPECT_EQ(XmdfException(c.code, c.subCode).number, c.number);
}

TEST_F(BindingTest, AClosedBindingSendsNothing) {
  // The binding is constructed but never opened, so it has no engine object to send to.
  XmdfBinding binding;
  int dummy = 0;
  EXPECT_EQ(numberOf([&] { binding.send(161, nullptr, nullptr); }), kXswNoContent);
  EXPECT_EQ(numberOf([&] { binding.sendNoFlush(161, nullptr, nullptr); }), kXswNoContent);
  EXPECT_EQ(numberOf([&] { binding.newParam(1); }), kXswNoContent);
  // Any non-null address will do here, since the call is refused before a record could go back to
  // the engine.
  EXPECT_EQ(numberOf([&] { binding.freeParam(&dummy); }), kXswNoContent);
  // Freeing null is accepted even without content, so cleanup code may call it for a record it
  // never obtained.
  EXPECT_EQ(numberOf([&] { binding.freeParam(nullptr); }), 0);
  EXPECT_EQ(numberOf([&] { binding.closeContent(); }), kXswNoContent);
  EXPECT_TRUE(engine.sent.empty());
}

TEST_F(BindingTest, OpenFillsTheRecordsByScreenScale) {
  // The high-resolution settings go together: bit 0x1000 of the mask, the percentage and the
  // larger table values. The plain open uses them at 2.0 and 2.5, both with 200, and falls back to
  // the ordinary set at 3.0. The open with engine start also accepts 3.0 and then passes 300.
  struct Case {
    double scale;
    bool startEngine;
    uint32_t mask;
    int32_t percentage;
    std::vector<uint16_t> table6, table4;
  } cases[] = {
      {1.0, false, 0x802105, -1, {1, 1, 3}, {1, 1}},  {2.0, false, 0x803105, 200, {1, 4, 4}, {1, 2}},
      {2.5, false, 0x803105, 200, {1, 4, 4}, {1, 2}}, {3.0, false, 0x802105, -1, {1, 1, 3}, {1, 1}},
      {1.5, true, 0x802105, -1, {1, 1, 3}, {1, 1}},   {2.0, true, 0x803105, 200, {1, 4, 4}, {1, 2}},
      {3.0, true, 0x803105, 300, {1, 4, 4}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " start " << c.startEngine);
    engine.reset();
    platform::Screen::setBackingScaleFactorOverride(c.scale);
    // The trailing arguments are filled with odd values for the plain open and with null and zeros
    // for the other, yet the records checked below are the same. The engine-start call also gets a
    // length of 0, and the whole path must still arrive, so that length does not limit it.
    XswHandle handle = c.startEngine ? xsw_open_with_engine_start(kPath.c_str(), 0, nullptr, 0, 0)
                                     : xsw_open(kPath.c_str(), kPath.size(), U"/ignored", 7, 8);
    ASSERT_NE(handle, nullptr);
    // The handle points to a holder of the binding, hence the two dereferences. The reference is
    // valid only until the close call further down.
    XmdfBinding& binding = **handle;
    // The open, then the package, the book information and the layout
    // defaults (the book gives no binding side: the page kind is asked).
    std::vector<uint16_t> expected = {CMD_CONTENT_CREATE,      CMD_SET_SWITCH, CMD_OPEN_CONTENT,
                                      CMD_BOOK_PROPERTIES_GET, CMD_NAME_LOOKUP, CMD_ITEM_PROPS,
                                      CMD_BOOK_PROPERTIES_GET, CMD_ITEM_PROPS, CMD_LAYOUT_PROPS};
    // Starting the engine has to come before any content command; the rest of the sequence is the
    // same for both ways of opening.
    if (c.startEngine) expected.insert(expected.begin(), CMD_ENGINE_START);
    EXPECT_EQ(engine.commands(), expected);
    // The extra start command moves every later index by one, so the switch command sits at 2
    // instead of 1.
    const size_t switchAt = c.startEngine ? 2 : 1;
    EXPECT_EQ(engine.sent[switchAt].argument, 1u);  // 4339 with 1

    const standin::OpenSeen& o = engine.open;
    ASSERT_TRUE(o.seen);
    // Requests are listed in the order they were made, with repeats. The first four are the
    // records that the open command sees; the other six match, in number and repeats, the six
    // query commands sent after the open.
    EXPECT_EQ(engine.requested, (std::vector<uint32_t>{0, 15, 17, 16, 33, 11, 53, 33, 53, 56}));
    EXPECT_EQ(o.recordTypes, (std::vector<uint32_t>{0, 15, 16, 17}));
    EXPECT_EQ(o.path, kPath16);  // the book symbol as a surrogate pair
    EXPECT_EQ(std::vector<int16_t>(o.rect, o.rect + 4), (std::vector<int16_t>{0, 0, 128, 128}));
    EXPECT_EQ(o.member1, 0u);
    EXPECT_EQ(o.nameAValue, 0);
    EXPECT_EQ(o.nameBValue, 0);
    EXPECT_EQ(o.viewerOption, 0);
    // The pointer given to the engine must be the one this binding's own host answers with, since
    // it is what the engine holds for the host side.
    EXPECT_EQ(o.hostData, binding.host->target());
    EXPECT_EQ(o.flags, c.mask);
    EXPECT_EQ(o.firstSize, 20);
    EXPECT_EQ(o.percentage, c.percentage);
    EXPECT_EQ(o.styleName, u"HiraMinProN-W3");
    EXPECT_EQ(o.count, 1);
    EXPECT_EQ(o.firstSpacing, 0);
    EXPECT_EQ(o.secondSpacing, 0);
    EXPECT_EQ(o.table6, c.table6);
    EXPECT_EQ(o.table4, c.table4);
    EXPECT_FALSE(o.table10);
    EXPECT_FALSE(o.table42);
    // Notification 2 and the object callback (member 13) only.
    for (size_t i = 0; i < o.members.size(); ++i) EXPECT_EQ(o.members[i], i == 1 || i == 12) << "member " << i + 1;

    // Records are needed only while a command runs, so all of them are back already, although the
    // content object stays alive until the close.
    EXPECT_EQ(engine.outstandingRecords(), 0u);
    ASSERT_EQ(engine.liveObjects(), 1u);
    EXPECT_EQ(binding.engineObject, engine.objects.begin()->first);
    EXPECT_EQ(static_cast<void*>(binding.host->hostObject()), engine.objects.begin()->second);
    EXPECT_EQ(binding.host->width(), 128);
    EXPECT_NE(binding.markerStore, nullptr);

    // The pointer is copied now because closing removes the map entry and ends the binding that
    // holds the host.
    void* hostObject = engine.objects.begin()->second;
    // Marks where the open's commands end, so that only what the close sends is compared below.
    size_t before = engine.sent.size();
    EXPECT_EQ(c.startEngine ? xsw_close_with_engine_shutdown(handle) : xsw_close(handle), 0);
    std::vector<uint16_t> closing = {CMD_POSITION_AND_CLOSE, CMD_CONTENT_CLOSE};
    if (c.startEngine) closing.push_back(CMD_ENGINE_SHUTDOWN);
    std::vector<uint16_t> all = engine.commands();
    EXPECT_EQ(std::vector<uint16_t>(all.begin() + long(before), all.end()), closing);
    // The entry at before + 1 is the content close, the second closing command. Its argument is
    // the host object, not the engine object.
    EXPECT_EQ(engine.sent[before + 1].argument, reinterpret_cast<uintptr_t>(hostObject));
    EXPECT_EQ(engine.liveObjects(), 0u);
  }
}

// Makes each step of the open fail in turn and checks that the steps already done are undone.
// Every case runs first on a binding object, where the failure number can be seen, and then
// through the entry point, which answers only null.
TEST_F(BindingTest, AFailedOpenLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // A failing command result of -n becomes 12010000 + n, so -11 from the open command gives
    // 12010011. A record that the engine does not hand out has no result code and gives
    // kXswNoRecord instead.
    int64_t number;
    bool created;  // the content object existed, so command 1 closed it
  } cases[] = {
      {"command 0", [] { engine.failCommand(CMD_CONTENT_CREATE, -3); }, 12010003, false},
      {"rectangle record", [] { engine.failRecord(REQ_RECT); }, kXswNoRecord, true},
      {"callback record", [] { engine.failRecord(REQ_HOST_CALLBACKS); }, kXswNoRecord, true},
      {"view record", [] { engine.failRecord(REQ_VIEW_SETTINGS); }, kXswNoRecord, true},
      {"open record", [] { engine.failRecord(REQ_OPEN_PARAMS); }, kXswNoRecord, true},
      {"command 4339", [] { engine.failCommand(CMD_SET_SWITCH, -3); }, 12010003, true},
      {"command 17", [] { engine.failCommand(CMD_OPEN_CONTENT, -11); }, 12010011, true},
  };
  for (const Case& c : cases) {
    for (bool startEngine : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (startEngine ? " with engine start" : ""));
      engine.reset();
      c.arrange();
      {
        // The inner scope ends the binding's life before the counts are read, so the checks after
        // it also cover what the destructor does.
        XmdfBinding binding;
        // The two calls differ in who owns the engine's run: open starts the engine as well, while
        // openContent expects that to be taken care of elsewhere.
        EXPECT_EQ(numberOf([&] { startEngine ? binding.open(kPath) : binding.openContent(kPath); }), c.number);
        EXPECT_EQ(binding.engineObject, nullptr);
        EXPECT_EQ(binding.host, nullptr);
        EXPECT_EQ(binding.markerStore, nullptr);
      }
      EXPECT_EQ(engine.liveObjects(), 0u);
      EXPECT_EQ(engine.outstandingRecords(), 0u);
      auto commands = engine.commands();
      // If creation itself failed there is no object to close, and a close command would be wrong.
      // In all other cases exactly one must be sent; two would close the same object twice.
      EXPECT_EQ(std::count(commands.begin(), commands.end(), CMD_CONTENT_CLOSE), c.created ? 1 : 0);
      // An engine started by the failed open must be shut down again once, and one that it did not
      // start must be left running.
      EXPECT_EQ(engine.shutdowns, startEngine ? 1 : 0);

      // The same failure is set up afresh, so the second round neither inherits commands nor
      // counts from the first.
      engine.reset();
      c.arrange();
      EXPECT_EQ(startEngine ? xsw_open_with_engine_start(kPath.c_str(), 0, nullptr, 0, 0)
                            : xsw_open(kPath.c_str(), 0, nullptr, 0, 0),
                nullptr);
      // No exception may leave the entry point, and the lock must be free again although the open
      // was abandoned midway.
      EXPECT_TRUE(lockIsFree());
      EXPECT_EQ(engine.liveObjects(), 0u);
      EXPECT_EQ(engine.outstandingRecords(), 0u);
    }
  }
  EXPECT_EQ(xsw_open(nullptr, 0, nullptr, 0, 0), nullptr);
}

// All closing steps run even when an earlier one fails, and only one number can be returned. The
// engine shutdown outranks the content close, which outranks the position command: -5, -7 and -9
// together give 12010009, and without the -9 they give 12010007.
TEST_F(BindingTest, CloseReportsTheCloseCommandFirst) {
  struct Case {
    std::map<uint16_t, int32_t> failures;
    bool shutdown;
    int64_t number;
  } cases[] = {
      {{{CMD_POSITION_AND_CLOSE, -5}}, false, 12010005},
      {{{CMD_CONTENT_CLOSE, -7}}, false, 12010007},
      {{{CMD_POSITION_AND_CLOSE, -5}, {CMD_CONTENT_CLOSE, -7}}, false, 12010007},
      {{{CMD_POSITION_AND_CLOSE, -5}, {CMD_CONTENT_CLOSE, -7}}, true, 12010007},
      {{{CMD_POSITION_AND_CLOSE, -5}, {CMD_CONTENT_CLOSE, -7}, {CMD_ENGINE_SHUTDOWN, -9}}, true, 12010009},
  };
  for (const Case& c : cases) {
    engine.reset();
    XswHandle handle = openBook();
    ASSERT_NE(handle, nullptr);
    // Assigning the whole map after the open keeps the open untouched and drops any earlier
    // scripted failure.
    engine.failures = c.failures;
    EXPECT_EQ(c.shutdown ? xsw_close_with_engine_shutdown(handle) : xsw_close(handle), c.number);
    // The object is gone even when its close command reported an error, so the caller must not
    // close the handle a second time.
    EXPECT_EQ(engine.liveObjects(), 0u);
    EXPECT_EQ(engine.shutdowns, c.shutdown ? 1 : 0);
    EXPECT_TRUE(lockIsFree());
  }
}

// Every entry point that takes a handle, called with none.
TEST_F(BindingTest, EntryPointsRefuseAMissingHandle) {
  // These give the calls real storage for their outputs. Other rows pass null there as well, and
  // the answer still has to be kXswNoContent.
  PositionRecord position{};
  SampleViewSettings settings{};
  float scale = 1.0f;
  uint64_t size = 0;
  uint8_t bytes[4] = {};
  int32_t order = 0;
  SelectionPoint point;
  uint16_t word = 0;
  struct Case {
    const char* name;
    // Wrapping each call in a function of the handle alone lets one loop run entry points with
    // different signatures. The lambdas capture the locals by reference, so the table must not
    // outlive this test body.
    std::function<int64_t(XswHandle)> call;
  } cases[] = {
      {"xsw_close", [](XswHandle h) { return xsw_close(h); }},
      {"xsw_close_with_engine_shutdown", [](XswHandle h) { return xsw_close_with_engine_shutdown(h); }},
      {"xsw_sample_position", [&](XswHandle h) { return xsw_sample_position(h, &position); }},
      {"xsw_sample_position_at_percent", [&](XswHandle h) { return xsw_sample_position_at_percent(h, 10, &position); }},
      {"xsw_sample_view_settings", [&](XswHandle h) { return xsw_sample_view_settings(h, &settings); }},
      {"xsw_set_view_size", [](XswHandle h) { return xsw_set_view_size(h, 1, 10, 10); }},
      {"xsw_set_font_scale", [&](XswHandle h) { return xsw_set_font_scale(h, &scale); }},
      {"xsw_set_expansion", [&](XswHandle h) { return xsw_set_expansion(h, &scale); }},
      {"xsw_set_binding", [](XswHandle h) { return xsw_set_binding(h, 1); }},
      {"xsw_set_margin", [](XswHandle h) { return xsw_set_margin(h, 0, 0, 0, 0); }},
      {"xsw_set_show_ruby", [](XswHandle h) { return xsw_set_show_ruby(h, 0); }},
      {"xsw_set_user_font", [](XswHandle h) { return xsw_set_user_font(h, U"F", 1); }},
      {"xsw_set_text_color", [](XswHandle h) { return xsw_set_text_color(h, 0, 0, 0); }},
      {"xsw_set_background_color", [](XswHandle h) { return xsw_set_background_color(h, 0, 0, 0); }},
      {"xsw_set_marker_color", [&](XswHandle h) { return xsw_set_marker_color(h, bytes); }},
      {"xsw_set_background_image", [](XswHandle h) { return xsw_set_background_image(h, nullptr, 0); }},
      {"xsw_set_char_pitch_rate", [](XswHandle h) { return xsw_set_char_pitch_rate(h, 1); }},
      {"xsw_set_line_pitch_rate", [](XswHandle h) { return xsw_set_line_pitch_rate(h, 1); }},
      {"xsw_set_marker_list", [](XswHandle h) { return xsw_set_marker_list(h, nullptr, 0, nullptr, 0); }},
      {"xsw_set_marker", [&](XswHandle h) { return xsw_set_marker(h, 1, &point, &point); }},
      {"xsw_check_arround_marker", [&](XswHandle h) { return xsw_check_arround_marker(h, 1, &point, &point, &word); }},
      {"xsw_connect_marker", [&](XswHandle h) { return xsw_connect_marker(h, 1, &point, &point, 3, &word); }},
      {"xsw_connect_edit_marker", [&](XswHandle h) { return xsw_connect_edit_marker(h, 3, &word); }},
      {"xsw_tap_to_page_marker", [&](XswHandle h) { return xsw_tap_to_page_marker(h, 1, &point, nullptr, &size); }},
      {"xsw_delete_marker", [&](XswHandle h) { return xsw_delete_marker(h, 1, &point); }},
      {"xsw_check_marker_edit", [&](XswHandle h) { return xsw_check_marker_edit(h, 1, &point, 1, &word); }},
      {"xsw_edit_marker", [&](XswHandle h) { return xsw_edit_marker(h, 1, &point, &word); }},
      {"xsw_marker_edit_end", [](XswHandle h) { return xsw_marker_edit_end(h); }},
      {"xsw_set_marker_offset_correct",
       [&](XswHandle h) { return xsw_set_marker_offset_correct(h, 1, &point, &point, 1, 1); }},
      {"xsw_check_arround_marker_offset_correct",
       [&](XswHandle h) { return xsw_check_arround_marker_offset_correct(h, 1, &point, &point, 1, 1, &word); }},
      {"xsw_connect_marker_offset_correct",
       [&](XswHandle h) { return xsw_connect_marker_offset_correct(h, 1, &point, &point, 1, 1, 3, &word); }},
      {"xsw_edit_marker_offset_correct",
       [&](XswHandle h) { return xsw_edit_marker_offset_correct(h, 1, &point, 1, 1, &word); }},
      {"xsw_connect_marker_items", [](XswHandle h) { return xsw_connect_marker_items(h, nullptr, nullptr); }},
      {"xsw_get_marker_color", [](XswHandle h) { return xsw_get_marker_color(h, nullptr); }},
      {"xsw_store_marker", [](XswHandle h) { return xsw_store_marker(h, nullptr); }},
      {"xsw_get_marker_page_position",
       [&](XswHandle h) { return xsw_get_marker_page_position(h, nullptr, nullptr, 0); }},
      {"xsw_get_link_info_point",
       [&](XswHandle h) { return xsw_get_link_info_point(h, 1, &point, nullptr, &size, nullptr); }},
      {"xsw_get_range_rectangle", [&](XswHandle h) { return xsw_get_range_rectangle(h, 1, 0, 0, 1, nullptr, &size); }},
      {"xsw_get_select_char_rectangle",
       [&](XswHandle h) { return xsw_get_select_char_rectangle(h, 1, &point, &point, nullptr, &size); }},
      {"xsw_get_select_char_rectangle_count",
       [&](XswHandle h) { return xsw_get_select_char_rectangle_count(h, 1, &point, &point, &size); }},
      {"xsw_get_select_char_rectangle_count_offset_correct",
       [&](XswHandle h) {
         return xsw_get_select_char_rectangle_count_offset_correct(h, 1, &point, &point, &size, 1, 1);
       }},
      {"xsw_start_search_text", [](XswHandle h) { return xsw_start_search_text(h, U"a", 1, 15, 2); }},
      {"xsw_end_search_text", [](XswHandle h) { return xsw_end_search_text(h); }},
      {"xsw_move_search_text_current_after",
       [&](XswHandle h) { return xsw_move_search_text_current_after(h, bytes); }},
      {"xsw_get_select_char_rect_without_text",
       [&](XswHandle h) { return xsw_get_select_char_rect_without_text(h, 1, nullptr, 0, &size); }},
      {"xsw_get_top_page_meta", [&](XswHandle h) { return xsw_get_top_page_meta(h, nullptr, &size, nullptr, &size); }},
      {"xsw_get_top_position", [&](XswHandle h) { return xsw_get_top_position(h, nullptr, &size, &position); }},
      {"xsw_get_last_page_meta", [&](XswHandle h) { return xsw_get_last_page_meta(h, nullptr, &size, nullptr, &size); }},
      {"xsw_get_last_position", [&](XswHandle h) { return xsw_get_last_position(h, nullptr, &size, &position); }},
      {"xsw_get_page_meta_at_percent",
       [&](XswHandle h) { return xsw_get_page_meta_at_percent(h, 0, 5, nullptr, &size, nullptr, &size); }},
      {"xsw_render_page", [&](XswHandle h) { return xsw_render_page(h, 0, U"", 0, nullptr, &size, nullptr, &size); }},
      {"xsw_get_page_meta", [&](XswHandle h) { return xsw_get_page_meta(h, nullptr, &size); }},
      {"xsw_get_position", [&](XswHandle h) { return xsw_get_position(h, &position); }},
      {"xsw_get_book_meta", [&](XswHandle h) { return xsw_get_book_meta(h, nullptr, &size); }},
      {"xsw_get_index_list", [&](XswHandle h) { return xsw_get_index_list(h, nullptr, &size); }},
      {"xsw_get_page_compulsion", [&](XswHandle h) { return xsw_get_page_compulsion(h, bytes); }},
      {"xsw_total_page", [&](XswHandle h) { return xsw_total_page(h, nullptr, nullptr, &size); }},
      {"xsw_move_to_position", [](XswHandle h) { return xsw_move_to_position(h, U"0", 1); }},
      {"xsw_compare_positions", [&](XswHandle h) { return xsw_compare_positions(h, U"0", 1, U"0", 1, &order); }},
      {"xsw_move_to_first_page", [](XswHandle h) { return xsw_move_to_first_page(h, 0); }},
      {"xsw_zknwrap_move_page", [](XswHandle h) { return xsw_zknwrap_move_page(h, 0, 1, 0, 0); }},
      {"xsw_zknwrap_get_book_mark_percent", [](XswHandle h) { return xsw_zknwrap_get_book_mark_percent(h, 1); }},
      {"xsw_zknwrap_get_book_mark_nombre", [](XswHandle h) { return xsw_zknwrap_get_book_mark_nombre(h, 1); }},
      {"xsw_zknwrap_switch_core_engine_first_page",
       [](XswHandle h) { return xsw_zknwrap_switch_core_engine_first_page(h); }},
      {"xsw_zknwrap_switch_core_engine_to_right_page",
       [](XswHandle h) { return xsw_zknwrap_switch_core_engine_to_right_page(h); }},
      {"xsw_zknwrap_switch_core_engine_use_app_coordinates",
       [](XswHandle h) { return xsw_zknwrap_switch_core_engine_use_app_coordinates(h, 0, 0); }},
      {"xsw_zknwrap_set_paging_mode", [](XswHandle h) { return xsw_zknwrap_set_paging_mode(h, 0); }},
      {"xsw_zknwrap_get_paging_mode", [](XswHandle h) { return xsw_zknwrap_get_paging_mode(h); }},
      {"xsw_zknwrap_get_spread_mode", [](XswHandle h) { return xsw_zknwrap_get_spread_mode(h); }},
      {"xsw_zknwrap_is_page_shown", [](XswHandle h) { return xsw_zknwrap_is_page_shown(h); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(nullptr), kXswNoContent) << c.name;
    // Checked after every row rather than once at the end, so that a lock kept by an early return
    // is reported with the name of the call that kept it.
    EXPECT_TRUE(lockIsFree()) << c.name;
  }
  EXPECT_TRUE(engine.sent.empty());
  // The caller's record is left as it was: percent is still 0, whereas a successful sample would
  // have written 50.
  EXPECT_EQ(position.percent, 0);
  // Slot readers answer their own "nothing" without a binding object.
  EXPECT_EQ(xsw_zknwrap_get_single_nombre(nullptr), -1);
  // What stands for nothing depends on the return type: pointers answer null, and numbers mostly
  // answer -1. The two book mark calls below answer 0 instead, so a caller cannot test them all
  // for the same value.
  EXPECT_EQ(xsw_zknwrap_get_right_page_image_ptr(nullptr), nullptr);
  EXPECT_EQ(xsw_zknwrap_get_left_page_image_size(nullptr), -1);
  EXPECT_EQ(xsw_zknwrap_get_single_page_hashira(nullptr), nullptr);
  EXPECT_EQ(xsw_zknwrap_get_current_page_percent(nullptr), -1);
  EXPECT_EQ(xsw_zknwrap_get_book_mark(nullptr, 0), 0u);
  EXPECT_EQ(xsw_zknwrap_confirm_book_mark(nullptr, 1), 0);
  EXPECT_EQ(xsw_zknwrap_set_single_page_display_region(nullptr, 0, 0, 1, 1), -1);
  EXPECT_TRUE(lockIsFree());
}

TEST_F(BindingTest, AnswerOnlyEntryPoints) {
  EXPECT_EQ(xsw_interface_version(), 2);
  EXPECT_EQ(xsw_host_noop(), 0);
  int32_t most = 0;
  EXPECT_EQ(xsw_percent_max(&most), 0);
  EXPECT_EQ(most, 100);
  EXPECT_EQ(xsw_percent_max(nullptr), kXswBadArgument);
  // Starting and finishing the engine need no handle; each must reach the engine exactly once.
  EXPECT_EQ(xsw_initialize(), 0);
  EXPECT_EQ(xsw_finalize(), 0);
  EXPECT_EQ(engine.starts, 1);
  EXPECT_EQ(engine.shutdowns, 1);

  XswHandle handle = openBook();
  ASSERT_NE(handle, nullptr);
  // Taken after the open, so that the commands of the open do not count against the calls below.
  size_t sent = engine.sent.size();
  for (bool atPercent : {false, true}) {
    PositionRecord record{};
    // Asking for 80 percent changes nothing: both calls fill in the same sample with percent 50.
    EXPECT_EQ(atPercent ? xsw_sample_position_at_percent(handle, 80, &record) : xsw_sample_position(handle, &record), 0);
    // Building a string from the array reads up to the terminator, so the expected length also
    // proves that the text was terminated. The first text has 31 characters and the fourth 32.
    EXPECT_EQ(std::u32string(record.positions[0]).size(), 31u);
    EXPECT_EQ(std::u32string(record.positions[1]), std::u32string(record.positions[2]));
    EXPECT_EQ(std::u32string(record.positions[3]).size(), 32u);
    EXPECT_EQ(record.percent, 50);
  }
  EXPECT_EQ(xsw_sample_position(handle, nullptr), kXswBadArgument);
  SampleViewSettings settings{};
  EXPECT_EQ(xsw_sample_view_settings(handle, &settings), 0);
  EXPECT_EQ(std::u32string(settings.fontName), U"SampleFont");
  EXPECT_EQ(settings.fontSize, 14.0);
  EXPECT_EQ(xsw_sample_view_settings(handle, nullptr), kXswBadArgument);
  EXPECT_TRUE(lockIsFree());
  EXPECT_EQ(engine.sent.size(), sent);  // none of them reaches the engine
  EXPECT_EQ(xsw_close(handle), 0);
}

TEST_F(BindingTest, PageStateNotificationKeepsPercentFlagsAndPageNumbers) {
  XswHandle handle = openBook();
  ASSERT_NE(handle, nullptr);
  XmdfBinding& binding = **handle;
  // Command 17 reported page 1 of 6.
  EXPECT_EQ(binding.pagePercent, 16);
  EXPECT_EQ(binding.pageFlags, 0xA);  // the high bits of the word are cut off
  EXPECT_EQ(binding.pageNumberPair[0], 1u);
  EXPECT_EQ(binding.pageNumberPair[1], 6u);

  // The 5 is a plain number carried in the pointer argument, not an address. The notification
  // arrives while the command is being sent, so the new values can be read as soon as send
  // returns.
  EXPECT_EQ(binding.send(CMD_STEP_COMMAND, reinterpret_cast<void*>(uintptr_t{5}), nullptr), 0);
  // Page 2 of 6 is 33.3 percent, cut down to 33, just as page 1 of 6 gave 16 rather than 17.
  EXPECT_EQ(binding.pagePercent, 33);
  EXPECT_EQ(binding.pageFlags, 0xF);
  EXPECT_EQ(binding.pageNumberPair[0], 2u);

  // Turning this off freezes the percent and the flags but not the page numbers. After the next
  // step the page is 3 of 6, which would be 50 percent, yet 33 remains.
  binding.recordPageState = 0;
  EXPECT_EQ(binding.send(CMD_STEP_COMMAND, reinterpret_cast<void*>(uintptr_t{5}), nullptr), 0);
  EXPECT_EQ(binding.pagePercent, 33);
  EXPECT_EQ(binding.pageFlags, 0xF);
  EXPECT_EQ(binding.pageNumberPair[0], 3u);
  // With null pointers there is no binding to update; the notification must accept that and answer
  // 0.
  EXPECT_EQ(XmdfBinding::pageStateNotification(1, 2, 3, 4, nullptr, nullptr), 0);
  EXPECT_EQ(xsw_close(handle), 0);
}

TEST_F(BindingTest, EngineResultsComeBackAndChecksThrowThem) {
  XswHandle handle = openBook();
  ASSERT_NE(handle, nullptr);
  XmdfBinding& binding = **handle;
  // The same failing command is sent twice below: send hands back the raw -255 and leaves the
  // decision to its caller, while sendChecked throws it as 12010255. Plain send suits only callers
  // that look at the result.
  engine.failCommand(CMD_PAGE_RANGE, -255);
  engine.failCommand(CMD_KIND_ITEM_GET_161, -2);
  EXPECT_EQ(binding.send(CMD_PAGE_RANGE, nullptr, nullptr), -255);
  EXPECT_EQ(numberOf([&] { binding.sendChecked(CMD_PAGE_RANGE, nullptr, nullptr); }), 12010255);
  EXPECT_EQ(numberOf([&] { binding.sendChecked(CMD_KIND_ITEM_GET_161, nullptr, nullptr); }), 12010002);
  EXPECT_EQ(xsw_close(handle), 0);
}

// What the later binding parts read through the same records.
TEST_F(BindingTest, StandInServesPercentNombreAndRectangles) {
  XswHandle handle = openBook();
  ASSERT_NE(handle, nullptr);
  XmdfBinding& binding = **handle;
  {
    // The wrapper holds its record for as long as it lives and refers to the binding. The
    // surrounding block makes sure both records are returned before the handle is closed.
    ParamRecord<ReqPositionEntry> position(binding, REQ_POSITION_ENTRY);
    zkbinding::setPagePosition(*position.get(), {0x22, 160, 0, -1});
    int32_t value = 0;
    binding.sendChecked(CMD_POSITION_VALUE_4371, position.get(), &value);
    // Offset 160 lies on page 4 of 6, and 4 / 6 is 66.7 percent, cut down to 66. The next command
    // answers the page number itself for the same position.
    EXPECT_EQ(value, 66);
    binding.sendChecked(CMD_POSITION_VALUE_4375, position.get(), &value);
    EXPECT_EQ(value, 4);

    // The answer for a range depends on the page being shown. The range begins at 100, before this
    // page, so the part up to 150 is dropped and gets no rectangle.
    engine.currentPage = 3;
    ParamRecord<ReqRangeRects> rects(binding, REQ_RANGE_RECTS);
    rects->entry_index = 1;
    rects->start = 100;
    rects->end = 260;
    binding.sendChecked(CMD_RANGE_RECTS, rects.get(), nullptr);
    ASSERT_EQ(rects->count, 3u);  // offsets 150..260 of the page
    EXPECT_EQ(rects->rects[0]->y, 0);
    EXPECT_EQ(rects->rects[2]->x, 50);
  }
  EXPECT_EQ(xsw_close(handle), 0);
}

TEST_F(BindingTest, TextKeepsCharactersAboveTheBasicPlane) {
  // U+20B9F becomes the pair D842 DF9F. The letter after it in the next check shows that widening
  // consumes both halves and carries on at the right unit.
  EXPECT_EQ(zkbinding::narrowText(U"a\U00020B9F"), u"a\U00020B9F");
  EXPECT_EQ(zkbinding::widenText(reinterpret_cast<const uint16_t*>(u"a\U00020B9Fz")), U"a\U00020B9Fz");
  // A first half without its second half is replaced by U+FFFD, and the x after it must survive
  // instead of being swallowed as the missing half.
  const uint16_t lone[] = {0xD842, 'x', 0};
  EXPECT_EQ(zkbinding::widenText(lone), U"\uFFFDx");
  EXPECT_EQ(zkbinding::widenText(nullptr), U"");
  // This array has no terminator, so only the limit of 2 stops the read; without one it would run
  // past the end.
  const uint16_t unterminated[] = {'a', 'b', 'c'};
  EXPECT_EQ(zkbinding::widenText(unterminated, 2), U"ab");
}

TEST_F(BindingTest, ShortFieldsAndTokenLists) {
  // The field takes at most 33 units of text plus a terminator. The returned count leaves the
  // terminator out.
  uint16_t field[34];
  EXPECT_EQ(zkbinding::copyNarrow34(field, U"abc"), 3u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(field)), u"abc");
  // 32 letters then a character outside the basic plane: its pair would
  // pass the 33 units, so it stays out whole.
  const std::u32string longer = std::u32string(32, U'x') + U"\U00020B9F";
  // 32 letters and a pair would need 34 units. Cutting between the halves would leave a lone
  // surrogate, so the copy stops at 32 and the terminator goes to index 32.
  EXPECT_EQ(zkbinding::copyNarrow34(field, longer), 32u);
  EXPECT_EQ(field[32], 0);
  // Of 50 letters 33 fit, which puts the terminator in the last unit, index 33.
  EXPECT_EQ(zkbinding::copyNarrow34(field, std::u32string(50, U'y')), 33u);
  EXPECT_EQ(field[33], 0);
  EXPECT_EQ(zkbinding::copyNarrow34(nullptr, U"a"), 0u);

  std::vector<std::u32string> found;
  // The text splits into pdf, epub, an empty token, zip and epub. Repeated matches count each time
  // and are listed in the order of the text, not of the wanted list.
  EXPECT_EQ(zkbinding::matchTokens(U"pdf,epub,,zip,epub", {U"epub", U"zip"}, &found), 3u);
  EXPECT_EQ(found, (std::vector<std::u32string>{U"epub", U"zip", U"epub"}));
  // Empty text is not the same as no tokens: it yields one empty token, which matches an empty
  // wanted entry. The result list may be null when only the count is needed.
  EXPECT_EQ(zkbinding::matchTokens(U"", {U""}, nullptr), 1u);  // one empty token
  EXPECT_EQ(zkbinding::matchTokens(U"a,b", {}, nullptr), 0u);
}

TEST_F(BindingTest, PositionStringsAndDigitReaders) {
  using zkbinding::parsePositionString;
  auto parse = [](std::u32string_view s) { return parsePositionString(s.data(), s.size()); };
  EXPECT_FALSE(parse(U"000000010000000"));  // 15 digits
  // Sixteen digits set just the first two fields; the other two take 0 and -1. Upper and lower
  // case digits are both read.
  auto sixteen = parse(U"0000002a000000FF");
  ASSERT_TRUE(sixteen);
  EXPECT_EQ(*sixteen, (zkbinding::PagePosition{0x2A, 0xFF, 0, -1}));
  // Each field takes eight digits. The last one is signed, so FFFFFFFF reads as -1, and formatting
  // it again gives back the same 32 digits.
  auto full = parse(U"000000020000001000000005FFFFFFFF");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (zkbinding::PagePosition{2, 16, 5, -1}));
  EXPECT_EQ(zkbinding::formatPosition(*full), U"000000020000001000000005FFFFFFFF");

  EXPECT_EQ(zkbinding::hexDigits8(U"0000abCD", 8), 0xABCDu);
  // One bad digit makes the whole value 0 rather than a partial number, and so does a length other
  // than 8. A caller cannot tell this 0 from a real zero.
  EXPECT_EQ(zkbinding::hexDigits8(U"0000g000", 8), 0u);
  EXPECT_EQ(zkbinding::hexDigits8(U"0000", 4), 0u);
  // The two halves are read separately, so a bad digit clears only its own: the upper half stays 1
  // and the lower becomes 0, giving 0x100000000.
  EXPECT_EQ(zkbinding::hexDigits16(U"000000010000g000", 16), 0x100000000u);
  EXPECT_EQ(zkbinding::hexDigits16(U"0000000200000003", 16), 0x200000003u);
}

}  // namespace

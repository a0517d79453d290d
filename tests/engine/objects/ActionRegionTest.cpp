// Action lists and their four bodies, audio and video records, and region
// flows with their region records.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/objects/BookFixture.h"
#include "tools/bookwriter/BookWriter.h"

namespace {

using zktools::BookFile;
using zktools::BookWriter;

// Each test writes records into a book held by a BookWriter, calls serve(), and points a cursor at
// a label for the reader under test. Bodies such as jump and open can be read directly, without a
// list around them. Reading through a list also covers the record headers and the locations that
// lead to them.
class ActionTest : public zktest::BookFixture {
 protected:
  // An action list at "list" whose entries locate the given labels.
  void list_of(BookFile& f, std::initializer_list<const char*> labels) {
    // The entries name their labels before those records exist: the tests call this first, write
    // the records afterwards, and call serve() last.
    f.label("list").u16(static_cast<uint16_t>(labels.size()));
    for (const char* l : labels) f.u8(0).location("", l);
  }
  // The pointer starts as null, so a failed read that hands out nothing compares equal to nullptr.
  // After a successful read the caller owns the list and releases it with obj_action_list_free.
  ObjActionList* read(BookWriter& w, int expected = 0) {
    ObjCursor c = at(w, "a.bin", "list");
    ObjActionList* list = nullptr;
    EXPECT_EQ(obj_read_action_list(ctx(), &c, owner_, &list), expected);
    return list;
  }
  // Stays null unless a test needs a flow for its actions to act on;
  // AnchorStyleKeepsAnExistingColour points it at a local flow.
  ObjFlow* owner_ = nullptr;
};

// The valid jump stands ahead of the unknown type 700, so a list read in order already holds an
// element when it fails. The pool count shows whether that element is released too.
TEST_F(ActionTest, UnknownTypeFreesTheWholeList) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  list_of(f, {"jump", "odd"});
  f.label("jump").begin(665).block16().u8(2).str("http://x").str("x").u8(0).u8(0).end();
  f.label("odd").begin(700).block16().end();
  serve(w);
  // Read once so that the file and its window exist; the failing read
  // then leaves the pool as it found it.
  ObjCursor warm = at(w, "a.bin", "list");
  ObjActionList* list = nullptr;
  EXPECT_EQ(obj_read_action_list(ctx(), &warm, nullptr, &list), -194);
  uint32_t before = f_.pool()->used;
  EXPECT_EQ(read(w, -194), nullptr);
  EXPECT_EQ(f_.pool()->used, before);
}

// A count of 0 is a success, not an error: a list object still comes back and must be freed, only
// its element array is null.
TEST_F(ActionTest, EmptyListHasNoElements) {
  BookWriter w;
  list_of(w.file("a.bin"), {});
  serve(w);
  ObjActionList* list = read(w);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->elements, nullptr);
  obj_action_list_free(ctx(), list);
}

// Checking the fields alone would miss a wrong skip. The padding fills nothing that is tested, yet
// the cursor must end exactly on the marker, or whatever is read next would start at the wrong
// byte.
TEST_F(ActionTest, JumpSkipsExactly) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  // Form 0, anchor flag 0, extra byte 2; the marker after it must be next.
  f.label("jump").u8(0).ref("PG", 12).block16(3).zeros(4).u8(0).u8(2).zeros(6).label("after").u16(0xBEEF);
  f.label("bad").u8(1);
  serve(w);
  ObjCursor c = at(w, "a.bin", "jump");
  ObjAction a{};
  ASSERT_EQ(obj_action_jump(ctx(), &c, nullptr, &a), 0);
  EXPECT_EQ(a.page_id, 12u);
  EXPECT_EQ(a.anchor_id, 0u);
  EXPECT_EQ(a.extra, 2);
  EXPECT_EQ(c.offset, w.file("a.bin").offset_of("after"));
  ObjCursor b = at(w, "a.bin", "bad");
  ObjAction other{};
  EXPECT_EQ(obj_action_jump(ctx(), &b, nullptr, &other), -255);
}

// The first byte says whether a width and height follow. The next byte picks the target: 1 is an
// external address, 0 an internal one whose form is given by a third byte. In "external" this
// gives 30 by 20 and then two strings; in "sub1" it gives page 4 and anchor 6. A zero height is
// refused with -194, an unknown kind with -255.
TEST_F(ActionTest, OpenBodies) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  f.label("zero height").u8(1).u16(10).u16(0);
  f.label("external").u8(1).u16(30).u16(20).u8(1).str("site").str("http://example.org/");
  f.label("sub0").u8(0).u8(0).u8(0).ref("PG", 4).block16(1).zeros(4);
  f.label("sub1").u8(0).u8(0).u8(1).ref("PG", 4).ref("OB", 5).ref("CR", 6).block16().zeros(4);
  f.label("sub2").u8(0).u8(0).u8(2).ref("OB", 5).location("", "video");
  f.label("sub3").u8(0).u8(0).u8(3).str("chapter-2");
  f.label("kind2").u8(0).u8(2);
  f.label("video").begin(773).str("video/mp4").file_name("movie.mp4").end();
  serve(w);
  struct Case {
    const char* label;
    int result;
    uint32_t page, anchor;
  } cases[] = {{"zero height", -194, 0, 0}, {"external", 0, 0, 0}, {"sub0", 0, 4, 0}, {"sub1", 0, 4, 6},
               {"sub2", 0, 0, 0},           {"sub3", 0, 0, 0},     {"kind2", -255, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    ObjCursor c = at(w, "a.bin", k.label);
    ObjAction a{};
    ASSERT_EQ(obj_action_open(ctx(), &c, nullptr, &a), k.result);
    // A refused body is judged by its result alone; the action's fields carry no promise after a
    // failure.
    if (k.result != 0) continue;
    EXPECT_EQ(a.page_id, k.page);
    EXPECT_EQ(a.anchor_id, k.anchor);
    std::string label = k.label;
    if (label == "external") {
      EXPECT_EQ(a.size_flag, 1);
      EXPECT_EQ(a.height, 20);
      EXPECT_STREQ(a.text_b, "http://example.org/");
      EXPECT_EQ(a.text_a[0], 's');
    }
    // This form reaches its video through a location, so the media type is the type of the record
    // found there, 773, and the kind comes from that record's own type string.
    if (label == "sub2") {
      EXPECT_EQ(a.media_type, 773);
      EXPECT_EQ(a.media.kind, 3);
      EXPECT_STREQ(a.media.file_name, "movie.mp4");
    }
    if (label == "sub3") {
      EXPECT_STREQ(a.target_name, "chapter-2");
    }
  }
}

// An unsupported type and a file name that climbs out of its directory end alike, with kind 0 and
// no name. The "escape" case uses audio/mp3, which gives kind 1 in MediaForms, so there it is the
// name that causes the refusal.
TEST_F(ActionTest, AudioAndVideoKinds) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  f.label("wav").str("audio/wav").file_name("a.wav");
  f.label("mp4").str("audio/mp4").file_name("a.m4a");
  f.label("wmv").str("video/x-ms-wmv").file_name("v.wmv");
  f.label("escape").str("audio/mp3").file_name("../a.mp3");
  serve(w);
  struct Case {
    const char* label;
    bool video;
    uint16_t kind;
    const char* name;
  } cases[] = {{"wav", false, 0, nullptr}, {"mp4", false, 4, "a.m4a"}, {"wmv", true, 5, "v.wmv"},
               {"escape", false, 0, nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    ObjCursor c = at(w, "a.bin", k.label);
    // The reader's return value is not looked at; the zeroed reference shows whether anything
    // usable was stored.
    ObjMediaRef ref{};
    (k.video ? obj_read_video : obj_read_audio)(ctx(), &c, &ref);
    EXPECT_EQ(ref.kind, k.kind);
    if (k.name) {
      EXPECT_STREQ(ref.file_name, k.name);
    } else {
      EXPECT_EQ(ref.file_name, nullptr);
    }
  }
  // Audio and video kinds are numbered separately: 3gpp2 is 1 for video but 2 for audio, so a kind
  // means nothing without its media type. As "video/3gpp" is also the beginning of "video/3gpp2",
  // a prefix comparison would confuse the two.
  EXPECT_EQ(obj_video_kind("video/3gpp"), 2);
  EXPECT_EQ(obj_video_kind("video/3gpp2"), 1);
  EXPECT_EQ(obj_audio_kind("audio/3gpp2"), 2);
}

// Red and blue both style anchor 40, and the first colour must win. The anchor belongs to the flow
// and not to the list, so the red survives even though the third action makes the whole list fail.
TEST_F(ActionTest, AnchorStyleKeepsAnExistingColour) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  list_of(f, {"red", "blue", "missing"});
  f.label("red").begin(670).block16().u8(2).ref("OB", 1).ref("CR", 40).str("glow").u8(0).u8(1).colour(255, 0, 0);
  f.u8(1).end();
  f.label("blue").begin(670).block16().u8(2).ref("OB", 1).ref("CR", 40).str("glow").u8(0).u8(1).colour(0, 0, 255);
  f.u8(0).end();
  f.label("missing").begin(670).block16().u8(2).ref("OB", 1).ref("CR", 41).str("nope").u8(0).u8(0).u8(0).end();
  serve(w);
  ObjFlow owner{};
  owner.kind = 1;
  ObjNamedValue value{};
  // Names are 16-bit units without a terminator, which is why the length of 4 is set separately.
  uint16_t glow[] = {'g', 'l', 'o', 'w'};
  value.name = glow;
  value.name_length = 4;
  ObjNamedValues table{0, 1, &value};
  owner.named = &table;
  owner_ = &owner;
  // The third action names a value the table lacks: the list fails.
  EXPECT_EQ(read(w, -194), nullptr);
  AnchorNode* node = nullptr;
  ASSERT_EQ(obj_anchor_load(ctx(), &owner, 40, &node), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->has_colour, 1);
  EXPECT_EQ(node->colour[0], 255);
  EXPECT_EQ(node->colour[2], 0);
  // The table and its value live on this test's stack, so they are detached before the flow
  // releases what it holds.
  owner.named = nullptr;
  obj_flow_clear(ctx(), &owner);
}

// The second byte of the body selects the form: 2 names an anchor, 1 locates an audio record. An
// unknown form gives -194 here, whereas the jump and open bodies answer -255.
TEST_F(ActionTest, MediaForms) {
  BookWriter w;
  BookFile& f = w.file("a.bin");
  list_of(f, {"anchor", "audio"});
  f.label("anchor").begin(658).block16().u8(0).u8(2).ref("OB", 3).ref("CR", 9).end();
  f.label("audio").begin(658).block16().u8(0).u8(1).ref("OB", 3).location("", "snd").end();
  f.label("snd").begin(772).str("audio/mp3").file_name("s.mp3").end();
  f.label("form3").u8(0).u8(3);
  serve(w);
  ObjActionList* list = read(w);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_EQ(list->elements[0].anchor_id, 9u);
  EXPECT_EQ(list->elements[1].media_type, 772);
  EXPECT_EQ(list->elements[1].media.kind, 1);
  EXPECT_STREQ(list->elements[1].media.file_name, "s.mp3");
  obj_action_list_free(ctx(), list);
  ObjCursor c = at(w, "a.bin", "form3");
  ObjAction a{};
  EXPECT_EQ(obj_action_media(ctx(), &c, nullptr, &a), -194);
}

// Covers the path from the stored regions to the viewer: a set is read into flow.regions,
// obj_regions_build turns it into flow.region_table, and obj_regions_finish passes that table to
// the callback.
class RegionTest : public zktest::BookFixture {
 protected:
  // A region flow at "flow" whose region record at "regions" holds the
  // given regions (width, height).
  void write(BookWriter& w, std::initializer_list<std::pair<int16_t, int16_t>> regions, bool trailing) {
    BookFile& f = w.file("r.bin");
    w.file("text.xml").raw("abc");
    f.label("flow").begin(793).block16().file_name("text.xml").block16(2).location("", "regions").block16();
    f.empty_record().begin(64).u8(0).u8(0).u8(3).end();
    f.begin(785).u16(2).u32(0).u32(4).str("").str("").u32(5).u32(9).str("").str("").u16(0).end();
    if (trailing) f.zeros(5);
    f.end();
    f.label("regions").begin(1104).zeros(4).empty_record().u8(static_cast<uint8_t>(regions.size()));
    // Values count up from 1, so each region can be told from its neighbour: the second one
    // carries 2.
    uint32_t value = 1;
    for (auto [rw, rh] : regions) f.u16(static_cast<uint16_t>(rw)).u16(static_cast<uint16_t>(rh)).u8(2).u32(value++);
    // Unread bytes before the end of a record must be tolerated. A reader that stopped behind the
    // last field it knows would leave the cursor short of the next record.
    if (trailing) f.zeros(3);
    f.end();
    f.label("after").u8(0xEE);
  }
};

TEST_F(RegionTest, RegionRecords) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int16_t, int16_t>> regions;
    bool trailing;
    int result;
  } cases[] = {{"none", {}, false, 0},
               {"two with trailing bytes", {{100, 50}, {20, 30}}, true, 0},
               {"width 0", {{0, 50}}, false, -194},
               {"negative height", {{10, -1}}, false, -194}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    BookWriter w;
    write(w, k.regions, k.trailing);
    serve(w);
    ObjCursor c = at(w, "r.bin", "flow");
    ObjFlow flow{};
    flow.kind = 1;
    // Without this bit the flow is read but its region set is not attached, as
    // SetIsAttachedOnlyByFlagAndBlocksAreCounted shows.
    flow.display_flags = 0x01;
    ASSERT_EQ(obj_read_region_flow(ctx(), &c, &flow), k.result);
    if (k.result == 0) {
      // The region record is reached through a location, yet the caller's cursor must stand
      // directly behind the flow record, trailing bytes included.
      EXPECT_EQ(c.offset, w.file("r.bin").offset_of("regions"));
      ASSERT_NE(flow.regions, nullptr);
      EXPECT_EQ(flow.regions->count, k.regions.size());
      EXPECT_STREQ(flow.regions->source_name, "r.bin");
      EXPECT_EQ(flow.regions->owner, &flow);
      EXPECT_EQ(flow.block_count, 2);
      EXPECT_EQ(flow.option, 3);
      if (k.regions.size() == 2) {
        // Widths and heights share one array, so region i has its width at 2 * i and its height at
        // 2 * i + 1; for i = 1 these are entries 2 and 3.
        EXPECT_EQ(flow.regions->sizes[2], 20);
        EXPECT_EQ(flow.regions->sizes[3], 30);
        EXPECT_EQ(flow.regions->kinds[1], 2);
        EXPECT_EQ(flow.regions->values[1], 2u);
      }
    }
    // Runs after refused reads too, since a read can fail with part of the flow already filled.
    obj_flow_clear(ctx(), &flow);
  }
}

TEST_F(RegionTest, RegionListIsBuiltFromTheSet) {
  BookWriter w;
  BookFile& f = w.file("r.bin");
  f.label("regions").begin(1104).zeros(4).empty_record().u8(3);
  f.u16(100).u16(50).u8(1).u32(0).u16(30).u16(40).u8(3).u32(0).u16(8).u16(9).u8(1).u32(0).end();
  serve(w);
  ObjCursor c = at(w, "r.bin", "regions");
  ObjFlow flow{};
  flow.display_flags = 0x01;
  ASSERT_EQ(obj_read_region_set(ctx(), &c, &flow), 0);
  ASSERT_EQ(obj_regions_build(ctx(), &flow), 0);
  RegionTable* first = flow.region_table;
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->records.count, 3u);
  auto* object = static_cast<RegionRecord*>(first->records.items[1]);
  EXPECT_EQ(object->kind, 3);
  EXPECT_EQ(object->owner, &flow);
  // Every region has its own origin, so the second box starts at 0 and not behind the first. The
  // far edges are inclusive: a width of 30 ends at 29, a height of 40 at 39.
  EXPECT_EQ(object->box[0], 0);
  EXPECT_EQ(object->box[2], 29);
  EXPECT_EQ(object->box[3], 39);
  uint32_t texts = 0;
  ASSERT_EQ(obj_region_table_text_count(first, &texts), 0);
  // Of the kinds 1, 3 and 1, the two regions of kind 1 are counted as text.
  EXPECT_EQ(texts, 2u);
  EXPECT_EQ(obj_region_table_text_count(nullptr, &texts), -252);
  // A second build replaces the list; layout leaves the boxes alone.
  ASSERT_EQ(obj_regions_build(ctx(), &flow), 0);
  // The table is fetched from the flow again because the pointers taken before the rebuild belong
  // to the replaced list.
  EXPECT_NE(flow.region_table, nullptr);
  ASSERT_EQ(obj_regions_layout(ctx(), &flow), 0);
  EXPECT_EQ(static_cast<RegionRecord*>(flow.region_table->records.items[0])->box[2], 99);
  obj_flow_clear(ctx(), &flow);
}

// Handed to the callback as its user pointer: it records the calls and the table received, and
// holds the answer to give back.
struct RegionsHeard {
  int calls = 0;
  const RegionTable* table = nullptr;
  int32_t answer = 0;
};

int32_t hear_regions(void* user, const RegionTable* regions) {
  auto* heard = static_cast<RegionsHeard*>(user);
  ++heard->calls;
  heard->table = regions;
  return heard->answer;
}

// The viewer's region callback hears the flow's own list once and its
// answer is passed on; without a current viewer, document or item the
// finish is refused before any callback.
TEST_F(RegionTest, FinishHandsTheRegionsToTheViewersCallback) {
  // The set is made by hand on the stack, without a book, and has no values array; building the
  // regions needs only the sizes and kinds.
  int16_t sizes[] = {100, 50};
  uint8_t kinds[] = {1};
  RegionSet set{};
  set.count = 1;
  set.sizes = sizes;
  set.kinds = kinds;
  ObjFlow flow{};
  flow.regions = &set;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), 0);  // no callback yet
  RegionsHeard heard;
  f_.viewer()->region_callback = hear_regions;
  f_.viewer()->region_callback_user = &heard;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), 0);  // no regions laid out yet
  EXPECT_EQ(heard.calls, 0);
  ASSERT_EQ(obj_regions_build(ctx(), &flow), 0);
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), 0);
  EXPECT_EQ(heard.calls, 1);
  EXPECT_EQ(heard.table, flow.region_table);
  // An arbitrary number that must come back unchanged, which shows that finish returns the
  // callback's own answer.
  heard.answer = -7;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), -7);

  heard.calls = 0;
  EXPECT_EQ(obj_regions_finish(ctx(), nullptr), -255);
  // An index of -1 means that no item is current. Each part is put back before the next is taken
  // away, so every refusal has a single cause.
  doc_->current_index = -1;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), -255);
  doc_->current_index = 0;
  f_.viewer()->document = nullptr;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), -255);
  f_.viewer()->document = doc_.get();
  ViewerRecord* viewer = f_.globals()->viewer;
  f_.globals()->viewer = nullptr;
  EXPECT_EQ(obj_regions_finish(ctx(), &flow), -255);
  f_.globals()->viewer = viewer;
  EXPECT_EQ(heard.calls, 0);
  // The callback's user pointer refers to a local variable, so the callback is removed before that
  // goes out of scope.
  f_.viewer()->region_callback = nullptr;
  // Only the table is released here; the set is not pool memory, so the flow is not cleared as a
  // whole.
  lay_region_table_free(ctx(), flow.region_table);
}

TEST_F(RegionTest, SetIsAttachedOnlyByFlagAndBlocksAreCounted) {
  BookWriter w;
  write(w, {{4, 4}}, false);
  serve(w);
  ObjCursor c = at(w, "r.bin", "flow");
  ObjFlow flow{};
  flow.kind = 1;
  ASSERT_EQ(obj_read_region_flow(ctx(), &c, &flow), 0);
  EXPECT_EQ(flow.regions, nullptr);
  obj_flow_clear(ctx(), &flow);
  // The first read has moved its cursor past the flow record, so the block count needs a new one.
  ObjCursor again = at(w, "r.bin", "flow");
  uint32_t lengths[8] = {};
  uint32_t count = 0;
  ASSERT_EQ(obj_region_flow_blocks(ctx(), &again, nullptr, lengths, &count), 0);
  // The record declares two blocks and flow.block_count reports 2, but the count here is 1, so the
  // two numbers are not interchangeable. The blocks run from 0 to 4 and from 5 to 9; a length of 5
  // counts both ends.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(lengths[1], 5u);
  // This cursor stands on a record of type 1104 where a region flow has type 793. The build and
  // layout calls fail for another reason: the cleared flow has no regions.
  ObjCursor wrong = at(w, "r.bin", "regions");
  EXPECT_EQ(obj_regions_build(ctx(), &flow), -255);
  EXPECT_EQ(obj_regions_layout(ctx(), &flow), -255);
  EXPECT_EQ(obj_read_region_flow(ctx(), &wrong, &flow), -194);
  EXPECT_EQ(obj_region_set_clear(ctx(), nullptr), -255);
}

}  // namespace

namespace {

class SlideShowTest : public zktest::BookFixture {};

// The leading time of 500 is the default for slides whose flag byte is 0; a flag of 1 brings a
// time of its own, as with the 250 of b.png. The byte after that is the slide's value.
TEST_F(SlideShowTest, ImagesSoundAndABadImage) {
  BookWriter w;
  BookFile& f = w.file("show.bin");
  f.begin(1056).time_ms(500).u8(1).str("audio/mp4").file_name("s.m4a").empty_record().u16(4);
  f.str("image/jpeg").file_name("a.jpg").u8(0).u8(1);
  f.str("image/png").file_name("b.png").u8(1).time_ms(250).u8(2);
  f.str("image/x-ccf").file_name("c.ccf").u8(0).u8(3);
  f.str("image/gif").file_name("d.gif").u8(0).u8(4);
  f.end();
  BookFile& g = w.file("good.bin");
  g.begin(1056).time_ms(100).u8(1).str("audio/wav").block16(2).zeros(4).empty_record().u16(1);
  g.str("image/png").file_name("only.png").u8(0).u8(0).end();
  BookFile& none = w.file("none.bin");
  none.begin(1056).time_ms(100).u8(0).u16(0).end();
  serve(w);
  // Taken before the first read, so the comparison after the clear also covers the slides left by
  // the failed reading.
  uint32_t before = f_.pool()->used;
  ObjSlideShow show{};
  // The gif ends the reading; the three before it stay for the release.
  EXPECT_EQ(obj_read_sound_slides(ctx(), "show.bin", &show), -194);
  ASSERT_EQ(show.count, 3u);
  EXPECT_EQ(show.sound_kind, 4);
  EXPECT_STREQ(show.sound_file, "s.m4a");
  EXPECT_EQ(show.slides[0].kind, 2);
  EXPECT_EQ(show.slides[0].time_ms, 500);
  // For a slide, kind 0 is a PNG image and perfectly valid, while a sound kind of 0 stands for an
  // unknown sound.
  EXPECT_EQ(show.slides[1].kind, 0);
  EXPECT_EQ(show.slides[1].time_ms, 250);
  EXPECT_EQ(show.slides[2].kind, 4);
  EXPECT_EQ(show.slides[2].value, 3);
  obj_slide_show_clear(ctx(), &show);
  EXPECT_EQ(f_.pool()->used, before);
  // An unknown sound kind skips its name field.
  ASSERT_EQ(obj_read_sound_slides(ctx(), "good.bin", &show), 0);
  EXPECT_EQ(show.sound_kind, 0);
  EXPECT_EQ(show.sound_file, nullptr);
  ASSERT_EQ(show.count, 1u);
  EXPECT_STREQ(show.slides[0].name, "only.png");
  // Clearing also makes the same structure fit for the next read.
  obj_slide_show_clear(ctx(), &show);
  // A record with neither sound nor slides is an error, unlike an empty action list or an empty
  // region set.
  EXPECT_EQ(obj_read_sound_slides(ctx(), "none.bin", &show), -194);
  EXPECT_EQ(obj_read_sound_slides(ctx(), "../show.bin", &show), -194);
  obj_slide_show_clear(ctx(), &show);
}

}  // namespace

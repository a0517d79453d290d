// A markup book with a video in its text on the whole command road: the
// page that shows the video tells the host's object callback where it is
// and that it starts by itself; turning away tells it the video is gone,
// and turning back lists it anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/DrawHost.h"
#include "tests/engine/support/HostFiles.h"
#include "tests/engine/support/RealRoad.h"
#include "tests/engine/support/TypedFakes.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// One report as the host saw it, its strings narrowed to ASCII.
struct Report {
  int32_t id;
  std::string source, mime;
  int32_t size;
  int32_t x, y, width, height;
  int32_t clip_right, clip_bottom;
  int32_t state, in_book;
};

std::string narrow(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

int32_t record_report(void* user, int32_t id, const HostObjectReport* r) {
  static_cast<std::vector<Report>*>(user)->push_back(
      Report{id, narrow(r->source), narrow(r->mime), r->data_size, r->x, r->y, r->width, r->height,
             r->clip_right, r->clip_bottom, r->state, r->in_book});
  return 0;
}

const std::string kClip(1234, 'v');

// A video on the first page, then enough paragraphs for a second page.
std::string video_book(const std::string& start) {
  std::string body = "<p>The video follows.<o t=\"video/mp4\" s=\"clip.mp4\" e=\"80\" d=\"60\"" + start + "/></p>";
  for (int i = 0; i < 40; ++i) body += "<p>A paragraph after the video, number " + std::to_string(i) + ".</p>";
  const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  c.members.push_back({"clip.mp4", bvfwriter::Bytes(kClip.begin(), kClip.end()), "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  const std::string file = zktest::temp_dir() + "/host-objects-road.zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

class HostObjectsRoad : public ::testing::Test {
 protected:
  void SetUp() override { zktest::real_road_begin(); }
  void TearDown() override {
    if (cmd_global_state()) {
      cmd_control(object_, CMD_CONTENT_CLOSE, nullptr, nullptr, nullptr);
      cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    }
    zktest::real_road_end();
  }

  bool open(const std::string& file, bool with_callback) {
    object_ = zktest::start_engine_with_object();
    if (!object_) return false;
    if (send(4339, reinterpret_cast<void*>(uintptr_t{1})) != 0) return false;
    ctx_ = object_->context;
    if (eng_pool_free_bytes(ctx_, &pool_before_) != 0) return false;
    path_ = zktest::u16(file);
    if (path_.empty() || path_.back() != 0) path_.push_back(0);
    callbacks_.type = 17;
    // Member 13, counted from 1.
    callbacks_.members[12] = with_callback ? reinterpret_cast<void*>(&record_report) : nullptr;
    ReqViewSettings settings{};
    EngineOpenParams params{};
    params.path = path_.data();
    params.rectangle = &rect_;
    params.view_settings = &settings;
    params.host_callbacks = &callbacks_;
    params.host_data = &reports_;
    zktest::draw_host_record();
    return send(17, &params) == 0;
  }
  int send(uint16_t code, void* a) { return cmd_control(object_, code, a, nullptr, nullptr); }
  int turn(uintptr_t key) {
    ReqStep step{16, 1, 0, 0};
    return cmd_control(object_, 96, reinterpret_cast<void*>(key), &step, nullptr);
  }
  HostObjectList* listed() {
    DocumentRecord* d = eng_current_document(ctx_);
    return d ? d->host_objects : nullptr;
  }

  std::vector<Report> reports_;
  std::vector<uint16_t> path_;
  EngineContentObject* object_ = nullptr;
  ZkEngineContext* ctx_ = nullptr;
  uint32_t pool_before_ = 0;
  ReqHostCallbacks callbacks_{};
  ReqRect rect_{15, 0, 0, 400, 300};
};

TEST_F(HostObjectsRoad, TheHostIsToldOfAVideoOnThePageAndOfItsGoing) {
  ASSERT_TRUE(open(video_book(" h=\"auto\""), true));
  ASSERT_NE(listed(), nullptr);
  ASSERT_EQ(reports_.size(), 1u) << "17 told the host nothing";
  const Report shown = reports_[0];
  EXPECT_EQ(shown.id, 1);
  EXPECT_EQ(shown.source, "clip.mp4");
  EXPECT_EQ(shown.mime, "video/mp4");
  EXPECT_EQ(shown.size, static_cast<int32_t>(kClip.size()));
  EXPECT_EQ(shown.in_book, 1);
  EXPECT_EQ(shown.state, 7) << "new, starting by itself";
  EXPECT_EQ(shown.width, 80);
  EXPECT_EQ(shown.height, 60);
  // On the page, below the first line, and wholly visible.
  EXPECT_GE(shown.x, 0);
  EXPECT_GT(shown.y, 0);
  EXPECT_LE(shown.x + shown.width, 400);
  EXPECT_EQ(shown.clip_right, shown.x + shown.width - 1);
  EXPECT_EQ(shown.clip_bottom, shown.y + shown.height - 1);

  // The next page has no video: the host removes it and the list drops it.
  reports_.clear();
  ASSERT_EQ(turn(5), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].id, 1);
  EXPECT_EQ(reports_[0].state, 4);
  EXPECT_EQ(listed()->entries.count, 0u);

  // Back on its page it is listed again under a new id.
  reports_.clear();
  ASSERT_EQ(turn(4), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].source, "clip.mp4");
  EXPECT_EQ(reports_[0].state, 7);
  EXPECT_NE(reports_[0].id, 1);
  zktest::road_close(object_, ctx_, pool_before_);
}

// A text marker redraws only the runs it covers: the video stays listed and
// the host hears nothing of it; the next page still takes it away.
TEST_F(HostObjectsRoad, AMarkerOnThePageKeepsTheVideoShown) {
  zktest::real_text_release = true;  // the item's release frees the note
  ASSERT_TRUE(open(video_book(" h=\"auto\""), true));
  ASSERT_EQ(reports_.size(), 1u);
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
  ReqNoteEntry add{};
  add.type = REQ_NOTE_ENTRY;
  add.entry_index = item->entry_index;
  add.start = run->base.start + run->glyphs[1].text_offset;
  add.end = run->base.start + run->glyphs[3].text_offset;
  reports_.clear();
  ASSERT_EQ(send(4308, &add), 0);
  eng_pool_free(&ctx_->globals->pool, add.text);
  EXPECT_TRUE(reports_.empty()) << "state " << (reports_.empty() ? 0 : reports_[0].state);
  ASSERT_EQ(listed()->entries.count, 1u);
  EXPECT_EQ(listed()->notify_enabled, 1);
  ASSERT_EQ(turn(5), 0);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].state, 4);
  EXPECT_EQ(listed()->entries.count, 0u);
  zktest::road_close(object_, ctx_, pool_before_);
  zktest::real_text_release = false;
}

// A video that waits for the reader is new without starting; a viewer
// without an object callback lists nothing.
TEST_F(HostObjectsRoad, AWaitingVideoAndAHostWithoutCallback) {
  ASSERT_TRUE(open(video_book(""), true));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].state, 1);
  zktest::road_close(object_, ctx_, pool_before_);

  reports_.clear();
  ASSERT_TRUE(open(video_book(" h=\"auto\""), false));
  EXPECT_TRUE(reports_.empty());
  ASSERT_NE(listed(), nullptr);
  EXPECT_EQ(listed()->entries.count, 0u);
  zktest::road_close(object_, ctx_, pool_before_);
}

std::vector<intptr_t> g_media_codes;
int32_t record_media(void*, intptr_t code, uint16_t, intptr_t) {
  g_media_codes.push_back(code);
  return 0;
}

// The names the player was handed with a play code (5 repeated, 4 once).
std::vector<std::pair<intptr_t, std::string>> g_sounds;
int32_t record_sound(void*, intptr_t code, uint16_t, intptr_t name) {
  if (code == 4 || code == 5) g_sounds.emplace_back(code, narrow(reinterpret_cast<const uint16_t*>(name)));
  return 0;
}

// Two flows, the second with a background sound that repeats.
std::string sound_book() {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string first = head + "<body>";
  for (int i = 0; i < 20; ++i) first += "<p>The first flow, paragraph " + std::to_string(i) + ".</p>";
  first += "</body>\n";
  const std::string second = head +
                             "<body><p><text_default_background_music src=\"tune.mp3\" type=\"audio/mp3\" loop=\"yes\"/>"
                             "The second flow plays its tune.</p></body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(first.begin(), first.end()), "", 0, {}});
  c.members.push_back({"flow0002.bvf", bvfwriter::Bytes(second.begin(), second.end()), "", 0, {}});
  c.members.push_back({"tune.mp3", bvfwriter::Bytes(kClip.begin(), kClip.end()), "", 0, {}});
  const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
  const std::string file = zktest::temp_dir() + "/host-objects-sound.zbf";
  zktest::write_file(file, std::string(bytes.begin(), bytes.end()));
  return file;
}

// A place shown in another flow hands the player that flow's sound once the
// page is shown; another place in the same flow, or a flow without a sound,
// hands nothing.
TEST_F(HostObjectsRoad, APlaceInAnotherFlowHandsThePlayerItsSound) {
  callbacks_.members[7] = reinterpret_cast<void*>(&record_sound);  // member 8
  ASSERT_TRUE(open(sound_book(), true));
  SectionItem* item = eng_current_item(ctx_);
  ASSERT_EQ(item->entry_count, 2);
  auto show = [&](int32_t entry, int32_t offset) {
    ReqPositionEntry at{};
    at.position = int32_t(item->entries[entry].id);
    at.third_value = offset;
    at.entry_index = -1;
    return send(160, &at);
  };
  // The second flow's first place, read where its start shows it.
  ASSERT_EQ(show(1, -1), 0);
  ReqPositionEntry second{};
  second.entry_index = -1;
  ASSERT_EQ(send(161, &second), 0);
  ASSERT_EQ(second.position, int32_t(item->entries[1].id));
  ASSERT_EQ(show(0, -1), 0);
  ASSERT_EQ(item->flow, item->entries[0].record);

  ASSERT_NE(static_cast<ZkFlowRecord*>(item->entries[1].record)->music_source, nullptr) << "the flow's sound read";
  g_sounds.clear();
  ASSERT_EQ(show(1, second.third_value), 0);
  EXPECT_EQ(item->flow, item->entries[1].record);
  EXPECT_EQ(g_sounds, (std::vector<std::pair<intptr_t, std::string>>{{5, "tune.mp3"}}));
  ASSERT_EQ(show(1, second.third_value), 0);
  EXPECT_EQ(g_sounds.size(), 1u) << "the same flow";
  ReqPositionEntry first{};
  first.entry_index = -1;
  ASSERT_EQ(show(0, -1), 0);
  ASSERT_EQ(send(161, &first), 0);
  ASSERT_EQ(show(1, second.third_value), 0);
  ASSERT_EQ(g_sounds.size(), 2u);
  ASSERT_EQ(show(0, first.third_value), 0);
  EXPECT_EQ(item->flow, item->entries[0].record);
  EXPECT_EQ(g_sounds.size(), 2u) << "the first flow has no sound";
  zktest::road_close(object_, ctx_, pool_before_);
}

// Going to the first or the last page of the book stops what the host
// plays for it (stop, then the second stop); a page turn does not.
TEST_F(HostObjectsRoad, GoingToAnEndOfTheBookStopsTheHostsMedia) {
  callbacks_.members[7] = reinterpret_cast<void*>(&record_media);  // member 8
  ASSERT_TRUE(open(video_book(" h=\"auto\""), true));
  for (uint16_t command : {113, 112}) {
    SCOPED_TRACE(command);
    g_media_codes.clear();
    ASSERT_EQ(cmd_control(object_, command, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(g_media_codes, (std::vector<intptr_t>{1, 7}));
  }
  g_media_codes.clear();
  ASSERT_EQ(turn(5), 0);
  EXPECT_TRUE(g_media_codes.empty());
  zktest::road_close(object_, ctx_, pool_before_);
}

}  // namespace

// Media records: set-up, release of the pooled source name, and the MIME
// text of video and sound codes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/objects/zkobjects.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

// Takes a media record from set-up to release, then checks the MIME text looked up from its type
// code. The record owns its source name, which must come from the engine pool, because release
// gives it back there and clears the pointer. The lookups need no engine context.
TEST(MediaRecord, InitClearsAndReleaseFreesThePooledSourceOnce) {
  zktest::EngineFixture f;
  MediaRecord m;
  // Filled with a nonzero pattern, so the checks below pass only if obj_media_init writes these
  // fields itself.
  std::memset(&m, 0xAB, sizeof m);
  ASSERT_EQ(obj_media_init(&m), 0);
  EXPECT_EQ(m.source, nullptr);
  EXPECT_EQ(m.type, 0);
  EXPECT_EQ(m.reserved, 0u);
  EXPECT_EQ(obj_media_release(f.ctx(), &m), 0);  // nothing to free

  m.source = static_cast<char*>(eng_pool_alloc(f.pool(), 16));
  ASSERT_NE(m.source, nullptr);
  std::strcpy(m.source, "sound/a.mp3");
  EXPECT_EQ(obj_media_release(f.ctx(), &m), 0);
  EXPECT_EQ(m.source, nullptr);
  EXPECT_EQ(obj_media_release(f.ctx(), &m), 0);  // a second release frees nothing

  EXPECT_EQ(obj_media_init(nullptr), -255);
  EXPECT_EQ(obj_media_release(f.ctx(), nullptr), -255);
}

TEST(MediaRecord, MimeTextOfEachCodeAndUnknownCodesLeaveNull) {
  struct Case {
    uint16_t type;
    const char* video;
    const char* audio;
  };
  // Video and audio number their codes separately: 2 is video/3gpp but audio/3gpp2. 0, 6 and
  // 0xFFFF lie outside the known codes.
  const Case cases[] = {
      {0, nullptr, nullptr},
      {1, "video/3gpp2", "audio/mp3"},
      {2, "video/3gpp", "audio/3gpp2"},
      {3, "video/mp4", nullptr},
      {4, "application/x-shockwave-flash", "audio/mp4"},
      {5, "video/x-ms-wmv", nullptr},
      {6, nullptr, nullptr},
      {0xFFFF, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MediaRecord m{nullptr, c.type, 0};
    // Starts non-null to show that a failed lookup overwrites the caller's pointer with null.
    const char* text = "stale";
    EXPECT_EQ(obj_media_video_mime(nullptr, &m, &text), c.video ? 0 : -255);
    if (c.video) EXPECT_STREQ(text, c.video); else EXPECT_EQ(text, nullptr);
    text = "stale";
    EXPECT_EQ(obj_media_audio_mime(nullptr, &m, &text), c.audio ? 0 : -255);
    if (c.audio) EXPECT_STREQ(text, c.audio); else EXPECT_EQ(text, nullptr);
  }
  MediaRecord m{nullptr, 1, 0};
  const char* text = nullptr;
  // Null arguments give -252, distinct from the -255 of a code without text.
  EXPECT_EQ(obj_media_video_mime(nullptr, nullptr, &text), -252);
  EXPECT_EQ(obj_media_video_mime(nullptr, &m, nullptr), -252);
}

}  // namespace

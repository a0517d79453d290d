// A markup book with a video in its text, in a container written by
// tools/bvfwriter, opened through the binding over the real engine: the
// first page lists the video among the objects the host shows over the
// page, and the page after it lists none.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "engine/command/zkcommand.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using realpages::kHeight;
using realpages::kWidth;

const std::string kClip(2048, 'v');

bvfwriter::Bytes videoBook() {
  std::string body = "<p>A video: <o t=\"video/mp4\" s=\"clip.mp4\" e=\"60\" d=\"40\" h=\"auto\"/> and text.</p>";
  for (int i = 0; i < 30; ++i) body += "<p>More text after the video, paragraph " + std::to_string(i) + ".</p>";
  const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  c.members.push_back({"clip.mp4", bvfwriter::Bytes(kClip.begin(), kClip.end()), "", 0, {}});
  return bvfwriter::WriteContainer(c);
}

class RealEngineHostObjects : public realpages::RealEngineFixture<> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RealEngineFixture::SetUp());
    ASSERT_NE(cmd_global_state(), nullptr);
  }
};

TEST_F(RealEngineHostObjects, TheVideoOfThePageIsListedForTheHostUntilThePageIsLeft) {
  const QString path = folder.filePath(QStringLiteral("video.zknx"));
  const bvfwriter::Bytes bytes = videoBook();
  ASSERT_TRUE(bvfwriter::WriteFile(path.toStdString(), bytes));
  XDFileReader::getInstance().setReader(std::make_shared<realpages::MemoryBookReader>(path, bytes));
  const std::u32string wide = path.toStdU32String();
  const std::u32string temp = folder.path().toStdU32String();
  XswHandle handle = xsw_open(wide.c_str(), wide.size(), temp.c_str(), 0, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(xsw_set_view_size(handle, 1, kHeight, kWidth), 0);
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 1, 0, 0), 0);
  XmdfBinding& binding = **handle;
  ASSERT_EQ(binding.hostObjects.size(), 1u);
  const HostObjectEntry& video = binding.hostObjects[0];
  EXPECT_EQ(video.source, u"clip.mp4");
  EXPECT_EQ(video.mime, u"video/mp4");
  EXPECT_EQ(video.dataSize, int32_t(kClip.size()));
  EXPECT_TRUE(video.inBook);
  EXPECT_EQ(video.width, 60);
  EXPECT_EQ(video.height, 40);
  EXPECT_GE(video.x, 0);
  EXPECT_GE(video.y, 0);
  EXPECT_LE(video.x + video.width, kWidth);
  EXPECT_LE(video.y + video.height, kHeight);
  EXPECT_TRUE(video.state == 7 || video.state == 2) << video.state;

  // The next page holds only text: the host takes the video away.
  ASSERT_GE(xsw_zknwrap_move_page(handle, 0, 2, 0, 0), 0);
  EXPECT_TRUE(binding.hostObjects.empty());
  EXPECT_EQ(xsw_close(handle), 0);
}

}  // namespace

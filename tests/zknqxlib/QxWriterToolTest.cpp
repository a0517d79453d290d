#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"
#include "zknqxlib/ebook/CEbookBookQX.h"

namespace {

// The sample-book tool makes books that open and whose pages all decode.
TEST(QxWriterTool, SampleBooksOpenAndDecode) {
  const std::string tool = ZK_QXWRITER_PATH;
  struct Case {
    int format;
    const char* kind;
    const char* cab;
  };
  const Case cases[] = {{0, "jpeg", "MSCF"}, {1, "grey", "MSCF"}, {0, "rle", "HFID"},
                        {1, "rle-zip", "HFJP"}, {1, "rle", "HFCN"}, {0, "hvq", "MSCF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.format));
    const std::string path = (zktest::makeTempDir() / "sample.zknx").string();
    const std::string command = tool + " -o " + path + " -f " + std::to_string(c.format) + " -k " + c.kind +
                                " --cab " + c.cab + " -n 3 -s 36x20 -t Title --stitch L";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CEbookBookQX qx;
    ASSERT_EQ(qx.Open(path.c_str()), 0);
    EXPECT_EQ(qx.GetFormat(), c.format);
    EXPECT_EQ(qx.GetBookInfo().bookName, u"Title");
    EXPECT_EQ(qx.GetBookInfo().stitch, u"L");
    ASSERT_EQ(qx.GetPageCount(), 3u);
    for (uint32_t j = 0; j < 3; ++j) {
      CEbookBuffer out;
      ASSERT_EQ(qx.GetPageImage(j, out), 0) << j;
      EXPECT_EQ(out.GetData()[0], 'B');
    }
    EXPECT_EQ(qx.GetPageJumps(0).GetSize(), 10u);
    EXPECT_EQ(qx.GetChapters().size(), 1u);
    CEbookBuffer out;
    EXPECT_EQ(qx.GetTypeImage(2, out), 0);
    EXPECT_EQ(qx.GetAddendumCount(), c.format == 1 ? 1u : 0u);
  }
  EXPECT_NE(std::system((tool + " -o /dev/null -k none 2>/dev/null").c_str()), 0);
}

}  // namespace

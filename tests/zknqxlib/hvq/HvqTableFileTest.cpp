// Installing a table file for every later decode.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "support/TestEnvironment.h"
#include "tools/hvqenc/HvqEncoder.h"
#include "zknqxlib/ebook/EbookPageCodecs.h"
#include "zknqxlib/ebook/hvq/HvqDecoder.h"

namespace {

std::string WriteTableFile(const HvqTables& t, size_t cut = 0) {
  std::vector<uint8_t> file;
  auto put = [&](int32_t v) {
    for (int s = 24; s >= 0; s -= 8) file.push_back(uint8_t(uint32_t(v) >> s));
  };
  for (const auto& b : t.codebook)
    for (int32_t v : b) put(v);
  for (int32_t v : t.patternScale) put(v);
  for (const auto& b : t.pattern)
    for (int32_t v : b) put(v);
  file.resize(file.size() - cut);
  const std::string path = (zktest::makeTempDir("hvqtables") / "tables.bin").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

struct DefaultTablesReset {
  ~DefaultTablesReset() { HvqSetDefaultTables(nullptr); }
};

}  // namespace

TEST(HvqTableFile, InstalledTablesServeEveryLaterDecode) {
  DefaultTablesReset reset;
  const std::vector<uint8_t> page = hvqenc::encodeBlocks(32, 16, hvqenc::randomBlocks(32, 16, 2, 11), {});
  std::vector<uint8_t> own, other, explicitOther;
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), own), 0);
  EXPECT_EQ(HvqDefaultTables().get(), &HvqBuiltinTables());

  // Other tables: the library's own with every coefficient halved.
  auto halved = std::make_unique<HvqTables>(HvqBuiltinTables());
  for (auto& b : halved->codebook)
    for (int32_t& v : b) v /= 2;
  for (auto& b : halved->pattern)
    for (int32_t& v : b) v /= 2;
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), explicitOther, halved.get()), 0);
  ASSERT_NE(explicitOther, own);

  EXPECT_FALSE(HvqInstallTableFile(WriteTableFile(*halved, 4).c_str()));  // wrong size: nothing changes
  EXPECT_FALSE(HvqInstallTableFile("/nonexistent/tables.bin"));
  EXPECT_FALSE(HvqInstallTableFile(nullptr));
  EXPECT_EQ(HvqDefaultTables().get(), &HvqBuiltinTables());

  ASSERT_TRUE(HvqInstallTableFile(WriteTableFile(*halved).c_str()));
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), other), 0);
  EXPECT_EQ(other, explicitOther);
  // The container readers' entry point takes them too.
  CEbookBuffer buffer;
  ASSERT_EQ(DecodeHvqPage(page.data(), uint32_t(page.size()), buffer), 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), explicitOther);

  HvqSetDefaultTables(nullptr);
  ASSERT_EQ(DecodeHvqPage(page.data(), page.size(), other), 0);
  EXPECT_EQ(other, own);
}

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/userdata/UdtFixture.h"

namespace {

using zktest::read_file;
using zktest::u16;
using zktest::write_file;

class ViewerState : public zktest::UdtFixture {
 protected:
  uint8_t* triple(uint8_t a) {
    auto* t = static_cast<uint8_t*>(eng_pool_alloc(f_.pool(), 3));
    t[0] = a, t[1] = a + 1, t[2] = a + 2;
    return t;
  }
  // Settings with every member set, and entries 0 and 2 keeping their state.
  void fill() {
    DocViewerSettings& s = doc_->viewer_settings;
    s.word0 = 0x1234;
    s.value1 = 0xA1B2C3D4;
    s.value2 = 7;
    s.words[3] = 9;
    for (int i = 0; i < 1024; ++i) s.text[i] = static_cast<uint16_t>('a' + i % 26);
    s.byte_a = 5;
    s.option_b = triple(40);
    s.byte_b = 6;
    UdtPage* p = pages();
    p[0].state_flags = 1;
    p[0].state_word = 0x0F;
    p[0].state_text = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), 6));
    p[0].state_text[0] = 'h', p[0].state_text[1] = 'i', p[0].state_text[2] = 0;
    p[0].state_length = 2;
    p[0].option_c = triple(10);
    p[2].state_flags = 1;
    p[2].state_word = 4;
  }
  void clear() {
    DocViewerSettings& s = doc_->viewer_settings;
    eng_pool_free(f_.pool(), s.option_b);
    s = DocViewerSettings{};
    UdtPage& p = pages()[0];
    eng_pool_free(f_.pool(), p.state_text);
    eng_pool_free(f_.pool(), p.option_c);
    p.state_text = nullptr;
    p.option_c = nullptr;
    p.state_word = 0;
    p.option_d = triple(99);  // absent in the file: released on load
  }
};

TEST_F(ViewerState, RoundTripsSettingsAndEntryState) {
  fill();
  ASSERT_EQ(doc_state_save(f_.ctx(), doc_.get()), 0);
  const std::string file = read_file(cop_);
  EXPECT_EQ(file.substr(0, 10), std::string("COPT3.00\x34\x12", 10));  // little-endian
  EXPECT_EQ(file.size(), 2075u + 7 + 4 + 1 + 4 + (2 + 2 + 4 + 7 + 4) + (2 + 2 + 4 + 4));
  clear();
  ASSERT_EQ(doc_state_load(f_.ctx(), doc_.get()), 0);
  const DocViewerSettings& s = doc_->viewer_settings;
  EXPECT_EQ(s.word0, 0x1234);
  EXPECT_EQ(s.value1, 0xA1B2C3D4u);
  EXPECT_EQ(s.words[3], 9);
  EXPECT_EQ(s.text[1022], 'a' + 1022 % 26);
  EXPECT_EQ(s.text[1023], 0);  // the text field is terminated on load
  EXPECT_EQ(s.option_a, nullptr);
  ASSERT_NE(s.option_b, nullptr);
  EXPECT_EQ(s.option_b[2], 42);
  const UdtPage* p = pages();
  EXPECT_EQ(p[0].state_word, 0x0E);  // stored with bit 0 cleared
  ASSERT_NE(p[0].state_text, nullptr);
  EXPECT_EQ(p[0].state_text[1], 'i');
  EXPECT_EQ(p[0].state_text[2], 0);
  EXPECT_EQ(p[0].option_c[0], 10);
  EXPECT_EQ(p[0].option_d, nullptr);
  EXPECT_EQ(p[2].state_text, nullptr);  // a text of length 0
  EXPECT_EQ(p[2].state_word, 4);
}

TEST_F(ViewerState, DamagedFilesChangeNothing) {
  fill();
  ASSERT_EQ(doc_state_save(f_.ctx(), doc_.get()), 0);
  const std::string good = read_file(cop_);
  clear();
  const uint32_t count_at = 2075 + 4 + 7 + 1;
  std::string other_count = good;
  other_count[count_at] = 4;
  std::vector<std::string> bad = {other_count, good + '\0', "COPT3.01" + good.substr(8)};
  for (size_t n = 0; n < good.size(); ++n) bad.push_back(good.substr(0, n));
  for (const std::string& b : bad) {
    write_file(cop_, b);
    EXPECT_EQ(doc_state_load(f_.ctx(), doc_.get()), -255) << b.size();
    EXPECT_EQ(doc_->viewer_settings.word0, 0) << b.size();
    EXPECT_EQ(pages()[0].state_text, nullptr) << b.size();
    ASSERT_NE(pages()[0].option_d, nullptr) << b.size();
  }
  std::remove(cop_.c_str());
  EXPECT_EQ(doc_state_load(f_.ctx(), doc_.get()), -2);
}

TEST_F(ViewerState, AnItemWithoutEntriesLoadsTheSettingsAlone) {
  doc_udt_item_release(f_.ctx(), item_);
  item_->entry_count = -1;
  doc_->viewer_settings.byte_b = 3;
  ASSERT_EQ(doc_state_save(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(read_file(cop_).size(), 2075u + 4 + 4 + 1 + 4);
  doc_->viewer_settings.byte_b = 0;
  EXPECT_EQ(doc_state_load(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(doc_->viewer_settings.byte_b, 3);
  item_->entry_count = 3;
}

TEST_F(ViewerState, AFailedSaveKeepsTheOldFile) {
  fill();
  ASSERT_EQ(doc_state_save(f_.ctx(), doc_.get()), 0);
  const std::string before = read_file(cop_);
  doc_->viewer_settings.word0 = 1;
  for (int k = 0;; ++k) {
    zktest::fail_step_after = k;
    int r = doc_state_save(f_.ctx(), doc_.get());
    zktest::fail_step_after = -1;
    if (r == 0) break;
    ASSERT_EQ(read_file(cop_), before) << k;
    ASSERT_EQ(xsw_path_type(u16(cop_ + ".tmp").data()), XSW_PATH_MISSING) << k;
  }
  EXPECT_NE(read_file(cop_), before);
  f_.viewer()->state_enabled = 0;
  std::remove(cop_.c_str());
  EXPECT_EQ(doc_state_save(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(xsw_path_type(u16(cop_).data()), XSW_PATH_MISSING);
}

}  // namespace

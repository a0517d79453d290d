// A current document whose book is a small file in a private directory,
// with one section item of three pages (ids 101, 102, 103), the reader's
// side files enabled and the clock fixed; and a builder of big-endian
// user-data bytes for hand-made files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostFiles.h"

namespace zktest {

// Each appending call returns the builder itself, so that a record can be written as one chain in
// file order. Numbers go in with the high byte first.
struct Bytes {
  std::string s;
  Bytes& raw(const std::string& b) {
    s += b;
    return *this;
  }
  Bytes& u8(uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    return *this;
  }
  // u8 masks its argument, so the high part needs no mask here: 0x1234 gives 12 34.
  Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
  Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
  // A string is a 16-bit byte count and then the bytes, with no terminator; an empty one is just
  // 00 00.
  Bytes& str(const std::string& b) { return u16(static_cast<uint32_t>(b.size())).raw(b); }
  // Six bytes in either case: "PG" and the id, or six zeros for no page.
  Bytes& page(uint32_t id) { return (id ? raw("PG") : u16(0)).u32(id); }
  uint32_t size() const { return static_cast<uint32_t>(s.size()); }
  // Overwrites four bytes that must already be there; used for offsets that are known only once
  // later parts are written.
  void put32(uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
  }
};

// 3723 seconds are 3600 + 2 * 60 + 3. The value and kStamp must change together, since the tests
// compare written dates with kStamp.
inline int64_t fixed_clock() { return 1767225600 + 3723; }  // 2026-01-01T01:02:03 UTC
inline constexpr const char* kStamp = "2026-01-01T01:02:03";
inline const std::string kBook = "0123456789abcdef";  // the book file: 16 bytes

class UdtFixture : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    eng_clock_set(fixed_clock);
    dir_ = temp_dir();
    write_file(dir_ + "/book.zbf", kBook);
    book_path_ = u16(dir_ + "/book.zbf");
    udt_ = dir_ + "/book.udt";
    cop_ = dir_ + "/book.cop";
    f_.viewer()->udt_enabled = 1;
    f_.viewer()->state_enabled = 1;
    doc_ = std::make_unique<DocumentRecord>();
    doc_->content_kind = 1;
    // The document only points into book_path_, so that vector must not be resized while the
    // document is in use.
    doc_->path = book_path_.data();
    doc_->items = doc_->item_slot;
    doc_->item_count = 1;
    doc_->current_index = 0;
    f_.viewer()->document = doc_.get();
    item_ = doc_item_alloc(f_.ctx());
    ASSERT_NE(item_, nullptr);
    ASSERT_EQ(doc_item_init(f_.ctx(), item_), 0);
    item_->document = doc_.get();
    doc_->item_slot[0] = item_;
    ASSERT_EQ(doc_item_init_rest(f_.ctx(), item_), 0);
    ASSERT_EQ(doc_item_entries_alloc(f_.ctx(), item_, 3), 0);
    for (uint32_t j = 0; j < 3; ++j) item_->entries[j].id = 101 + j;
  }

  void TearDown() override {
    // Disarmed first, so that a test which stopped early does not make the cleanup fail.
    fail_step_after = -1;
    doc_udt_item_release(f_.ctx(), item_);
    f_.viewer()->udt_enabled = 0;  // the release must not write the file again
    EXPECT_EQ(doc_item_free(f_.ctx(), item_), 0);
    obj_named_list_free(f_.ctx(), doc_->udt_variables);
    eng_pool_free(f_.pool(), doc_->viewer_settings.option_a);
    eng_pool_free(f_.pool(), doc_->viewer_settings.option_b);
    eng_clock_set(nullptr);
    // Checked after every test, so a file handle left open on an error path shows up here.
    EXPECT_EQ(open_files(), 0);
  }

  UdtPage* pages() { return doc_udt_pages(f_.ctx(), item_); }
  // Views 0 and 1 are the reading positions; the bookmarks start at 2. The index is not checked.
  BookmarkEntry* view(uint32_t i) { return static_cast<BookmarkEntry*>(item_->udt_views.items[i]); }

  // The file a fresh create writes for the three pages, as hand-made bytes.
  static std::string fresh_file() {
    Bytes b;
    b.raw("RUZURO4.00").u16(0xFF00).u32(0).str("").str("").str(kStamp);
    b.u16(0xFF01).u32(2 + 8 + 4 + 1).str("book.zbf").u32(static_cast<uint32_t>(kBook.size())).u8(0);
    // The length is 73: the empty view block (6), the empty variable block (11), an empty string
    // (2), the page count (4), the index (48) and two closing bytes.
    b.u16(0xFF05).u32(6 + 11 + 2 + 4 + 48 + 2);
    b.u16(0xFF04).u32(0);
    b.u16(0xFF41).u32(5).u32(0).u8(0);
    b.str("").u32(3);
    // The first page record comes right after the index, three rows of 16 bytes, and the two
    // closing bytes: 91 + 48 + 2 = 141.
    uint32_t first = b.size() + 48 + 2;
    // A row holds the record's offset and size, the number of note entries and the offset of the
    // note block, which is 0xFFFFFFFF when there is none. The offsets are 141, 165 and 189.
    for (uint32_t j = 0; j < 3; ++j) b.u32(first + 24 * j).u32(24).u32(0).u32(0xFFFFFFFF);
    b.u8(0).u8(0);
    // The length 18 leaves out the tag and the length field itself, so a record takes 24 bytes,
    // the step used in the index.
    for (uint32_t j = 0; j < 3; ++j) b.u16(0xFF40).u32(18).page(101 + j).u16(0xFF41).u32(5).u32(0).u8(0).u8(0);
    // Offset 12 is the field after the ten-byte signature and the 0xFF00 tag; it was written as 0
    // above.
    b.put32(12, first);
    return b.s;
  }

  EngineFixture f_;
  std::unique_ptr<DocumentRecord> doc_;
  SectionItem* item_ = nullptr;
  std::string dir_, udt_, cop_;
  std::vector<uint16_t> book_path_;
};

}  // namespace zktest

/*
 * Writes hand-made user-data files beside a small book, runs the engine's load, save, delete and
 * list calls on them, and compares the results in memory and on disk. Many tests start from one
 * rich file, load it, put notes into the page lists and save. They then read the stored notes back
 * from the file, or release the item and load again, so that the checks see what was written and
 * not what was still in memory. The failure tests require that the old file stays as it was and
 * that no temporary file remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/support/PoolFill.h"
#include "tests/engine/userdata/UdtFixture.h"

namespace {

using zktest::Bytes;
using zktest::kStamp;
using zktest::read_file;
using zktest::u16;
using zktest::write_file;

// Narrows each 16-bit unit to one byte, so it is right for ASCII text only. A null pointer gives
// an empty string, so a missing name and an empty one compare equal.
std::string utf8_of(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

// A view record as the file holds it (version 4.00).
Bytes& view_record(Bytes& b, const std::string& title, uint32_t page, uint32_t position, const char* label,
                   uint16_t v1, uint16_t v2, const std::string& date) {
  // The flag byte is 3 when a label follows the position and 1 when none does; a null label writes
  // no length field either.
  b.str(title).page(page).u8(label ? 3 : 1).u32(position);
  if (label) b.str(label);
  return b.u16(v1).u16(v2).str(date);
}

// The kind-1 detail and the entries that no reader of this system uses.
const std::string kKindOneDetail = std::string("\xFF\x44\x00\x00\x00\x12", 6) + std::string(16, '\x5A') + "\x01\x02";

// A file of version 4.00 with two bookmarks (one labelled), document and
// page variables, and on page 1 a note, a kind-1 entry and an entry of an
// unknown kind.
std::string rich_file(uint32_t book_size = static_cast<uint32_t>(zktest::kBook.size())) {
  Bytes b;
  b.raw("RUZURO4.00").u16(0xFF00).u32(0).str("").str("").str(kStamp);
  // The length 15 counts the name with its length field (10), the book size (4) and the flag byte
  // (1); the extra string "announced" lies beyond it.
  b.u16(0xFF01).u32(15).str("book.zbf").u32(book_size).u8(0x40).str("announced");
  // The length stays 0 here, where a fresh file has the real one; the load accepts both.
  b.u16(0xFF05).u32(0);
  Bytes views;
  view_record(views, "Start", 101, 10, nullptr, 1, 2, kStamp);
  view_record(views, "", 0, 0, nullptr, 0, 0, "");
  // The number of bookmarks, in one byte. The two views before it are the reading positions, the
  // second of them empty.
  views.u8(2);
  view_record(views, "Chapter", 102, 40, "mine", 7, 8, kStamp);
  view_record(views, "Two", 103, 5, nullptr, 0, 0, kStamp);
  views.u8(0);
  b.u16(0xFF04).u32(views.size()).raw(views.s);
  Bytes vars;
  // Two variables, each a name, its value as text and a trailing byte. "score" ends in 00 and is
  // kept, "dropped" ends in 01 and is left out by the load.
  vars.u32(2).str("score").str("42").u8(0).str("dropped").str("7").u8(1).u8(0);
  b.u16(0xFF41).u32(vars.size()).raw(vars.s);
  b.str("").u32(3);
  uint32_t index = b.size();
  // Room for three index rows of 16 bytes; they are filled at the end, when the record and block
  // offsets are known.
  b.raw(std::string(48, '\0')).u8(0).u8(0);
  uint32_t rec[3], block = 0;
  for (uint32_t j = 0; j < 3; ++j) {
    rec[j] = b.size();
    Bytes pv;
    if (j == 1) pv.u32(1).str("seen").str("-3").u8(0).u8(0);
    else pv.u32(0).u8(0);
    // The length counts the page reference (6), the variable block's tag and length (6), its bytes
    // and a closing byte. With no variables that is 6 + 6 + 5 + 1 = 18, as in a fresh file.
    b.u16(0xFF40).u32(6 + 6 + pv.size() + 1).page(101 + j).u16(0xFF41).u32(pv.size()).raw(pv.s).u8(0);
    if (j != 1) continue;
    block = b.size();
    Bytes nb;  // after the tag and length
    // A slot spans 126 positions and the block has one slot, so a note further on makes a save add
    // slots.
    nb.u32(126).u16(1).u16(0).u16(2);
    nb.u16(3);
    // Detail offsets count from the block's tag: 2 + 4 for tag and length, 12 for the fields above
    // and three entries of 13 bytes give 57.
    uint32_t head = 2 + 4 + nb.size() + 3 * 13;
    Bytes detail;
    // The length 24 covers the 16 raw bytes, "hello" with its length field (7) and the closing
    // zero added below. The raw bytes need an explicit count, since a plain literal would end at
    // its first zero.
    detail.u16(0xFF43).u32(5 + 19).raw(std::string("\0\0\0\0\x0A\0\0\0\x40\x64\x01\x02\x03\0\0\0", 16)).str("hello");
    nb.u8(0).u32(5).u32(9).u32(head);
    // The first detail takes 29 bytes and a closing zero, so this one starts at 57 + 30 = 87.
    nb.u8(1).u32(20).u32(25).u32(head + detail.size() + 1);
    // 0xABCD points far past the end of this small block, so a reader must not follow the offset
    // of a kind it does not know.
    nb.u8(7).u32(30).u32(31).u32(0xABCD);
    nb.raw(detail.s).u8(0).raw(kKindOneDetail).u8(0).u8(0).u8(0);
    b.u16(0xFF42).u32(nb.size()).raw(nb.s);
  }
  for (uint32_t j = 0; j < 3; ++j) {
    b.put32(index + 16 * j, rec[j]);
    // The 3 counts entries of every kind, though only one of them is a note.
    b.put32(index + 16 * j + 8, j == 1 ? 3 : 0);
    b.put32(index + 16 * j + 12, j == 1 ? block : 0xFFFFFFFF);
  }
  return b.s;
}

// Adds ways to put notes into a page's list in memory and to list the notes stored in the file, so
// that a test can compare the two sides.
class UserData : public zktest::UdtFixture {
 protected:
  // The caller gets an entry that still belongs to no list. Empty text leaves the text pointer as
  // the allocation set it, without a buffer.
  EngineRangeEntry* note(uint32_t start, uint32_t end, const std::string& text, uint8_t red = 9) {
    EngineRangeEntry* e = cmd_range_entry_alloc(f_.ctx());
    e->start = start;
    e->end = end;
    e->red = red;
    if (!text.empty()) {
      std::vector<uint16_t> t = u16(text);
      // The text comes from the pool because the engine, not the test, releases it together with
      // the entry. Two bytes are taken for each 16-bit unit.
      e->text = static_cast<uint16_t*>(eng_pool_alloc(f_.pool(), static_cast<uint32_t>(2 * t.size())));
      std::copy(t.begin(), t.end(), e->text);
    }
    return e;
  }
  // Sets up the page's list on first use. Marking it loaded makes a save take the page's notes
  // from memory, so stored notes that were not loaded before are replaced and not joined by the
  // new one.
  void add_note(uint32_t page, EngineRangeEntry* e) {
    UdtPage& p = pages()[page];
    if (!p.notes.capacity) eng_ptrarray_init(f_.ctx(), &p.notes, 4, 4);
    eng_array_append(f_.ctx(), &p.notes, e);
    p.notes_loaded = 1;
  }
  // The stored notes of every page, each as "page:start-end:text".
  std::vector<std::string> stored_notes() {
    std::vector<std::string> out;
    uint32_t page = 0, entry = 0, count = 0, start = 0;
    // Large enough for any text whose length fits in 16 bits, such as the strings of this format.
    std::vector<uint8_t> text(65536);
    for (;;) {
      // The call moves page and entry on by itself, so both must keep their values between rounds.
      // Page 0xFFFFFFFF means that no note is left.
      int r = doc_udt_next_note(f_.ctx(), &page, &entry, text.data(), &start, &count);
      EXPECT_EQ(r, 0);
      // Leaving on an error too keeps a failing call from looping for ever.
      if (r != 0 || page == 0xFFFFFFFF) break;
      // A string holds the page index, the start and the text, such as "1:5:hello"; the end of the
      // range is not part of it.
      out.push_back(std::to_string(page) + ":" + std::to_string(start) + ":" +
                    reinterpret_cast<const char*>(text.data()));
    }
    return out;
  }
};

TEST_F(UserData, CreateWritesTheFreshFileByteForByte) {
  ASSERT_EQ(doc_udt_create(f_.ctx(), doc_.get()), 0);
  // The bytes can be compared because the fixture fixes the clock, and with it the date in the
  // header.
  EXPECT_EQ(read_file(udt_), fresh_file());
  EXPECT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);  // and reads back
}

TEST_F(UserData, RichFileLoadsViewsVariablesAndNotes) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  // Two reading positions and two bookmarks; the empty position keeps its place, so the bookmarks
  // stay at 2 and 3.
  ASSERT_EQ(item_->udt_views.count, 4u);
  EXPECT_EQ(utf8_of(view(0)->name), "Start");
  EXPECT_EQ(view(0)->page_id, 101u);
  EXPECT_EQ(view(0)->position, 10u);
  EXPECT_EQ(view(0)->values[0], 1);
  EXPECT_EQ(view(0)->values[1], 2);
  EXPECT_STREQ(view(0)->time_stamp, kStamp);
  EXPECT_EQ(view(1)->page_id, 0u);  // the 00 00 reference reads as no page
  EXPECT_EQ(utf8_of(view(2)->name), "Chapter");
  EXPECT_STREQ(view(2)->comment, "mine");
  EXPECT_EQ(view(2)->values[1], 8);
  EXPECT_EQ(view(3)->comment, nullptr);
  ASSERT_NE(doc_->udt_variables, nullptr);
  uint32_t at = 0;
  ASSERT_EQ(obj_named_list_find(doc_->udt_variables, "score", 0, &at), 0);
  EXPECT_EQ(static_cast<NamedValueEntry*>(doc_->udt_variables->entries.items[at])->value32, 42);
  EXPECT_EQ(obj_named_list_find(doc_->udt_variables, "dropped", 0, &at), -255);  // trailing byte not 00
  ASSERT_NE(pages()[1].variables, nullptr);
  EXPECT_EQ(static_cast<NamedValueEntry*>(pages()[1].variables->entries.items[0])->value32, -3);

  // Notes are read page by page on request; a page without a note block gives success and an empty
  // list.
  EXPECT_EQ(doc_udt_load_page_notes(f_.ctx(), &pages()[0], 0), 0);
  EXPECT_EQ(pages()[0].notes.count, 0u);
  ASSERT_EQ(doc_udt_load_page_notes(f_.ctx(), &pages()[1], 0), 0);
  ASSERT_EQ(pages()[1].notes.count, 1u);  // kind 1 and the unknown kind are not notes
  auto* n = static_cast<EngineRangeEntry*>(pages()[1].notes.items[0]);
  EXPECT_EQ(n->start, 5u);
  EXPECT_EQ(n->end, 9u);
  EXPECT_EQ(n->red, 1);
  EXPECT_EQ(n->blue, 3);
  EXPECT_EQ(utf8_of(n->text), "hello");
  EXPECT_EQ(stored_notes(), (std::vector<std::string>{"1:5:hello"}));
}

TEST_F(UserData, HeaderVersionsAndBookIdentity) {
  struct Case {
    std::string version;
    int expected;
  };
  // The version is the major number times 100 plus the number after the dot, so "4.5" gives 405
  // and not 450. Accepted versions run from 1.00 to below 5.00 in these cases.
  for (const Case& c : std::vector<Case>{{"4.00", 400}, {"4.5\0", 405}, {"1.00", 100}, {"3.00", 300},
                                         {"5.00", -1}, {"0.99", -1}, {"4x00", -1}}) {
    std::string file = rich_file();
    // The version is the four characters after "RUZURO". For "4.5" the fourth one copied is the
    // string's own terminator.
    file.replace(6, 4, c.version.data(), 4);
    write_file(udt_, file);
    XswFile f = xsw_file_open(u16(udt_).data(), u16("rb").data());
    EXPECT_EQ(doc_udt_check_header(f_.ctx(), f, doc_.get()), c.expected) << c.version;
    xsw_file_close(f);
  }
  // A wrong signature, a file cut short and a book size of 99 where the book has 16 bytes.
  for (const std::string& file : {std::string("RUZURX4.00"), std::string("RUZ"), rich_file(99)}) {
    write_file(udt_, file);
    XswFile f = xsw_file_open(u16(udt_).data(), u16("rb").data());
    EXPECT_EQ(doc_udt_check_header(f_.ctx(), f, doc_.get()), -1);
    xsw_file_close(f);
  }
  // Without a document the identity is not checked.
  XswFile f = xsw_file_open(u16(udt_).data(), u16("rb").data());
  // The file on disk is still the last one of the loop, with book size 99, so only the missing
  // document makes it pass.
  EXPECT_EQ(doc_udt_check_header(f_.ctx(), f, nullptr), 400);
  xsw_file_close(f);
}

TEST_F(UserData, RejectedFilesGiveWayToAFreshOneKeptAsBackup) {
  std::string page_count = rich_file();
  // The first 00 00 00 03 in the file is the page count; with 4 it no longer fits the item's three
  // pages.
  page_count[page_count.find(std::string("\x00\x00\x00\x03", 4))+3] = 4;
  std::string wrong_tag = rich_file();
  // Turns the first 0xFF05 tag into 0xFF06, which the load does not accept at that place.
  wrong_tag[wrong_tag.find("\xFF\x05") + 1] = 0x06;
  struct Case {
    const char* name;
    std::string bytes;
    int load;
  };
  // A file for another book or of an old version answers -1, a file of the right version with
  // damaged contents -195.
  for (const Case& c : std::vector<Case>{{"book size", rich_file(3), -1}, {"version 3.00", rich_file().replace(6, 4, "3.00"), -1},
                                         {"page count", page_count, -195}, {"tag", wrong_tag, -195}}) {
    write_file(udt_, c.bytes);
    EXPECT_EQ(doc_udt_load(f_.ctx(), doc_.get()), c.load) << c.name;
    doc_udt_item_release(f_.ctx(), item_);
    // Opening the book, unlike loading, replaces a rejected file: the old bytes go to the .bak
    // file and a fresh file takes their place.
    EXPECT_EQ(doc_udt_open_book(f_.ctx(), doc_.get()), 0) << c.name;
    EXPECT_EQ(read_file(udt_), fresh_file()) << c.name;
    // The backup holds this round's bytes, so a backup left by the round before is replaced.
    EXPECT_EQ(read_file(udt_ + ".bak"), c.bytes) << c.name;
    doc_udt_item_release(f_.ctx(), item_);
  }
}

TEST_F(UserData, OlderVersionsReadTheirViewBlocks) {
  // 1.00 and 3.00: a 0xFF02 block of old 0xFF03 views, without and with titles.
  for (int version : {100, 300}) {
    Bytes views;
    // Views 0 and 1 are positions and 2 and 3 are bookmarks, with the bookmark count between them.
    // View 3 gets page 203 and position 30, the values checked below.
    for (uint32_t i = 0; i < 4; ++i) {
      if (i == 2) views.u8(2);
      if (version >= 200) views.str("T" + std::to_string(i));
      views.page(i == 1 ? 0 : 200 + i).u32(10 * i).str(kStamp);
    }
    views.u8(0);
    Bytes b;
    b.raw(version == 100 ? "RUZURO1.00" : "RUZURO3.00").u16(0xFF02).u32(0);
    b.u16(0xFF03).u32(views.size()).raw(views.s).u16(0xFF41).u32(5).u32(0).u8(0).u32(0);
    write_file(udt_, b.s);
    ZkPtrArray positions{}, bookmarks{}, pages{}, notes{};
    // Reads the file by its path and not through the document, which is how old versions stay
    // readable although the load refuses them.
    ASSERT_EQ(doc_udt_read_file(f_.ctx(), u16(udt_).data(), 3, 1, 10, 1, 10, &positions, &bookmarks, &pages, &notes), 0)
        << version;
    ASSERT_EQ(positions.count, 1u);  // the second position has no page
    ASSERT_EQ(bookmarks.count, 2u);
    auto* bm = static_cast<BookmarkEntry*>(bookmarks.items[1]);
    EXPECT_EQ(bm->page_id, 203u);
    EXPECT_EQ(bm->position, 30u);
    EXPECT_EQ(utf8_of(bm->name), version >= 200 ? "T3" : "");
    EXPECT_EQ(doc_udt_load(f_.ctx(), doc_.get()), -1) << "old versions are not migrated";
    for (ZkPtrArray* list : {&positions, &bookmarks}) {
      // The entries returned belong to the caller, and freeing a list does not free them, so they
      // go first.
      for (uint32_t i = 0; i < list->count; ++i) eng_pool_free(f_.pool(), list->items[i]);
      eng_ptrarray_free(f_.ctx(), list);
    }
    doc_udt_item_release(f_.ctx(), item_);
  }
}

TEST_F(UserData, SavingNotesKeepsOtherKindsByteForByte) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  // Loads "hello" into the list before a note is added; without this the save would write the new
  // note alone.
  ASSERT_EQ(doc_udt_load_page_notes(f_.ctx(), &pages()[1], 0), 0);
  add_note(1, note(60, 70, "second"));
  add_note(2, note(3, 4, ""));
  // Mode 1 writes page 1 only: page 2's new note is not stored yet.
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), &pages()[1], 1), 0);
  EXPECT_EQ(stored_notes(), (std::vector<std::string>{"1:5:hello", "1:60:second"}));
  std::string saved = read_file(udt_);
  // The detail of the kind-1 entry must come through unchanged although its offset in the file may
  // move.
  EXPECT_NE(saved.find(kKindOneDetail), std::string::npos);
  Bytes unknown;
  // The whole 13-byte entry of the unknown kind, with its offset 0xABCD, which is kept as it was
  // and not adjusted.
  unknown.u8(7).u32(30).u32(31).u32(0xABCD);
  EXPECT_NE(saved.find(unknown.s), std::string::npos);
  EXPECT_EQ(saved.find("announced"), std::string::npos);  // a fresh identity block
  // Mode 2: every page with a loaded list.
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  EXPECT_EQ(stored_notes(), (std::vector<std::string>{"1:5:hello", "1:60:second", "2:3:"}));
  EXPECT_NE(read_file(udt_).find(kKindOneDetail), std::string::npos);
  // The views and variables come back from the rewritten file.
  doc_udt_item_release(f_.ctx(), item_);
  obj_named_list_free(f_.ctx(), doc_->udt_variables);
  // Cleared because the list has just been freed; otherwise the teardown could free it a second
  // time if the load failed.
  doc_->udt_variables = nullptr;
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  ASSERT_EQ(item_->udt_views.count, 4u);
  EXPECT_STREQ(view(2)->comment, "mine");
  EXPECT_EQ(obj_named_list_find(doc_->udt_variables, "score", 0, nullptr), 0);
  EXPECT_EQ(static_cast<NamedValueEntry*>(pages()[1].variables->entries.items[0])->value32, -3);
}

// A page saved on its own counts as an access of its entry, so the trim
// does not drop it first; a save of every page touches none.
TEST_F(UserData, ASavedPageCountsAsUsedInTheItemsList) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  int shown = 0;  // stands for the entries' loaded records
  for (uint32_t j = 0; j < 3; ++j) {
    // A pointer that is not null makes the entry look loaded; the int behind it is no real record.
    item_->entries[j].record = &shown;
    item_->entries[j].age = 5;
  }
  add_note(1, note(60, 70, "second"));
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), &pages()[1], 1), 0);
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  std::vector<uint32_t> ages;
  for (uint32_t j = 0; j < 3; ++j) {
    ages.push_back(item_->entries[j].age);
    // Taken out again before the teardown, which must not release a local variable as a page
    // record.
    item_->entries[j].record = nullptr;
  }
  // The save of page 1 in mode 1 raises its age from 5 to 6, and the save in mode 2 changes none.
  EXPECT_EQ(ages, (std::vector<uint32_t>{5, 6, 5}));
}

TEST_F(UserData, DeletionsByPendingListAndOfAllNotes) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  // The list starts out empty, so the stored note is added again by hand; the save then writes it
  // once and not twice.
  add_note(1, note(5, 9, "hello"));  // the stored one, loaded
  add_note(1, note(80, 90, "b"));
  add_note(2, note(1, 2, "c"));
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  ASSERT_EQ(stored_notes(), (std::vector<std::string>{"1:5:hello", "1:80:b", "2:1:c"}));
  // Page 1's entries are now: kind 1, unknown, note 5, note 80.
  ZkPtrArray pending{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &pending, 2, 2), 0);
  // The index counts entries of every kind from 0, so 3 is the note at 80. Index 0 on page 2 is
  // that page's single note.
  eng_array_append(f_.ctx(), &pending, doc_udt_pending_new(f_.ctx(), 1, 3));
  eng_array_append(f_.ctx(), &pending, doc_udt_pending_new(f_.ctx(), 2, 0));
  ASSERT_EQ(doc_udt_delete_notes(f_.ctx(), &pending), 0);
  // The call also empties the pending list, so just its array is left to free.
  EXPECT_EQ(pending.count, 0u);
  EXPECT_EQ(stored_notes(), (std::vector<std::string>{"1:5:hello"}));
  EXPECT_NE(read_file(udt_).find(kKindOneDetail), std::string::npos);
  eng_ptrarray_free(f_.ctx(), &pending);
  // Removes the notes only: the kind-1 detail is still in the file afterwards.
  ASSERT_EQ(doc_udt_delete_all_notes(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(stored_notes(), std::vector<std::string>{});
  EXPECT_NE(read_file(udt_).find(kKindOneDetail), std::string::npos);
}

TEST_F(UserData, ReadFilePagesThroughBookmarksAndNotes) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  for (uint32_t i = 0; i < 3; ++i) add_note(i, note(i + 1, i + 2, "n" + std::to_string(i)));
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);  // page 1 keeps its stored note too
  ZkPtrArray positions{}, bookmarks{}, note_pages{}, notes{};
  // The number pairs are a start counted from 1 and a maximum: up to five bookmarks from the
  // second, and two notes from the second.
  ASSERT_EQ(doc_udt_read_file(f_.ctx(), u16(udt_).data(), 7, 2, 5, 2, 2, &positions, &bookmarks, &note_pages, &notes), 0);
  EXPECT_EQ(positions.count, 1u);
  ASSERT_EQ(bookmarks.count, 1u);  // from the second
  EXPECT_EQ(utf8_of(static_cast<BookmarkEntry*>(bookmarks.items[0])->name), "Two");
  ASSERT_EQ(notes.count, 2u);  // the second and third of four
  // The page list runs beside the note list and holds plain page indexes, counted from 0, in place
  // of pointers.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(note_pages.items[0]), 1u);
  EXPECT_EQ(utf8_of(static_cast<EngineRangeEntry*>(notes.items[0])->text), "n1");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(note_pages.items[1]), 2u);
  // No path gives -252 and a file that does not exist gives -2.
  EXPECT_EQ(doc_udt_read_file(f_.ctx(), nullptr, 7, 1, 5, 1, 5, &positions, &bookmarks, &note_pages, &notes), -252);
  EXPECT_EQ(doc_udt_read_file(f_.ctx(), u16(dir_ + "/none.udt").data(), 7, 1, 5, 1, 5, &positions, &bookmarks,
                              &note_pages, &notes), -2);
  // A damaged file empties all four lists.
  std::string bad = read_file(udt_);
  // Cutting off the last 40 bytes leaves the header whole, so the damage is met only while the
  // contents are read.
  write_file(udt_, bad.substr(0, bad.size() - 40));
  EXPECT_EQ(doc_udt_read_file(f_.ctx(), u16(udt_).data(), 7, 1, 5, 1, 5, &positions, &bookmarks, &note_pages, &notes),
            -255);
  EXPECT_EQ(positions.count + bookmarks.count + note_pages.count + notes.count, 0u);
  for (ZkPtrArray* list : {&positions, &bookmarks, &note_pages, &notes}) eng_ptrarray_free(f_.ctx(), list);
}

TEST_F(UserData, AFailedRewriteLeavesTheFileAndNoTemporary) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  add_note(0, note(1, 2, "new"));
  const std::string before = read_file(udt_);
  int steps = 0;
  // Lets the save fail one step later in each round until it runs through, so that every step has
  // failed once. A failure must leave the old file and no temporary behind.
  for (;; ++steps) {
    zktest::fail_step_after = steps;
    int r = doc_udt_save_notes(f_.ctx(), nullptr, 2);
    // Disarmed before the checks, which read files themselves.
    zktest::fail_step_after = -1;
    if (r == 0) break;
    EXPECT_EQ(r, -255) << steps;
    ASSERT_EQ(read_file(udt_), before) << steps;
    ASSERT_EQ(xsw_path_type(u16(udt_ + ".tmp").data()), XSW_PATH_MISSING) << steps;
  }
  // Proves that the failing steps were really reached; a save that ignored them would end the loop
  // at once.
  EXPECT_GT(steps, 20);
  EXPECT_NE(read_file(udt_), before);
  // The fresh file of a create, too.
  const std::string saved = read_file(udt_);
  // Here the old file is the one just saved, and it must survive until the create has succeeded.
  for (int k = 0;; ++k) {
    zktest::fail_step_after = k;
    int r = doc_udt_create(f_.ctx(), doc_.get());
    zktest::fail_step_after = -1;
    if (r == 0) break;
    ASSERT_EQ(read_file(udt_), saved) << k;
    ASSERT_EQ(xsw_path_type(u16(udt_ + ".tmp").data()), XSW_PATH_MISSING) << k;
  }
}

TEST_F(UserData, NoteSlotsGrowAndBookmarksStopAt255) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  // The start is 5043, in slot 40 counted from 0, so 41 slots are needed where the block had one.
  add_note(1, note(126 * 40 + 3, 126 * 40 + 9, "far"));  // past the stored block's one slot
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), &pages()[1], 1), 0);
  // "hello" is gone because the page's stored notes were not loaded before the new one was added.
  EXPECT_EQ(stored_notes(), (std::vector<std::string>{"1:5043:far"}));
  while (item_->udt_views.count < 2 + 256) eng_array_append(f_.ctx(), &item_->udt_views, eng_bookmark_entry_new(f_.ctx()));
  const std::string before = read_file(udt_);
  // The list now has 256 bookmarks after the two positions, one more than the one-byte count can
  // hold. The save refuses and does not write a shortened list.
  EXPECT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), -255);
  EXPECT_EQ(read_file(udt_), before);
  // Lowers the count first and frees the entry that dropped off the end, which leaves 255
  // bookmarks.
  eng_pool_free(f_.pool(), item_->udt_views.items[--item_->udt_views.count]);
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  doc_udt_item_release(f_.ctx(), item_);
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->udt_views.count, 2u + 255u);
  // Read and rewritten again, every bookmark the file held is still there.
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  doc_udt_item_release(f_.ctx(), item_);
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(item_->udt_views.count, 2u + 255u);
}

TEST_F(UserData, SaveModeOneKeepsThePreviousReadingPosition) {
  write_file(udt_, rich_file());
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  // In this mode a save moves the old reading position to record 1, where the empty position of
  // the rich file was.
  doc_->udt_save_mode = 1;
  ASSERT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  doc_udt_item_release(f_.ctx(), item_);
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(utf8_of(view(1)->name), "Start");  // the valid record 0 moved to record 1
  EXPECT_EQ(view(1)->page_id, 101u);
  EXPECT_EQ(view(1)->position, 10u);
}

TEST_F(UserData, PoolExhaustionIsReportedAndTheFileKept) {
  write_file(udt_, rich_file());
  {
    // Keeps the pool full until the end of the block, so the checks after it run with free memory
    // again.
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(doc_udt_load(f_.ctx(), doc_.get()), ZK_ERR_NO_MEMORY);
    EXPECT_EQ(f_.globals()->last_error, ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(read_file(udt_), rich_file());
  // The load works on the same item after the failed one, so the failure left nothing behind that
  // blocks it.
  ASSERT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  add_note(1, note(1, 2, "x"));
  {
    zktest::PoolFill full(f_.pool());
    EXPECT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(read_file(udt_), rich_file());
  EXPECT_EQ(xsw_path_type(u16(udt_ + ".tmp").data()), XSW_PATH_MISSING);
}

TEST_F(UserData, TextBlockReleaseStopsWhenTheViewerIsToldTo) {
  ZkPtrArray list{};
  ASSERT_EQ(eng_ptrarray_init(f_.ctx(), &list, 3, 3), 0);
  for (uint32_t i = 0; i < 3; ++i) eng_array_append(f_.ctx(), &list, note(i, i + 1, "t"));
  // The first poll lets one entry go and the second stops the release, so two of the three remain.
  zktest::busy_after = 1;  // the second poll says stop
  EXPECT_EQ(doc_text_block_release(f_.ctx(), &list), -255);
  EXPECT_EQ(list.count, 2u);  // the entries not yet freed stay listed
  zktest::busy_after = -1;
  // A second call goes on with the entries that were left, so none is freed twice.
  EXPECT_EQ(doc_text_block_release(f_.ctx(), &list), 0);
  EXPECT_EQ(list.count, 0u);
  // A null list counts as nothing to release and is no error.
  EXPECT_EQ(doc_text_block_release(f_.ctx(), nullptr), 0);
  eng_ptrarray_free(f_.ctx(), &list);
}

TEST_F(UserData, DisabledFileIsNeverTouched) {
  // Switched off, the calls report success without doing anything, so a caller need not ask first
  // whether the file is enabled.
  f_.viewer()->udt_enabled = 0;
  EXPECT_EQ(doc_udt_create(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(doc_udt_load(f_.ctx(), doc_.get()), 0);
  EXPECT_EQ(doc_udt_save_notes(f_.ctx(), nullptr, 2), 0);
  EXPECT_EQ(doc_udt_delete_all_notes(f_.ctx(), doc_.get(), 0), 0);
  EXPECT_EQ(xsw_path_type(u16(udt_).data()), XSW_PATH_MISSING);
}

}  // namespace

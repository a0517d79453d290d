// The book file reader: windowed reads, cursor readers, locations and the
// colour and time sub-records, over files served from memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Serves book files from a map in memory through two callbacks and checks the reader built on
// them, from windowed reads up to cursors, locations and sub-records. A test puts bytes into
// g_files, opens a record on them and reads; read_of logs each request in g_reads, so a test can
// tell buffered bytes from a new access. The other globals inject failures and short reads. SetUp
// resets these globals and notes the pool's use, and TearDown expects the same figure, so every
// record, string and list a test obtains must be given back before it ends.
std::map<std::string, Bytes> g_files;
// An entry is added before the failure switch is looked at, so refused and failed accesses by the
// callback are logged too. Clear it just before the call under test.
std::vector<std::pair<uint32_t, uint32_t>> g_reads;  // offset, count
int32_t g_fail_read = 0;                              // non-zero: every read fails with it
int32_t g_short_by = 0;                               // bytes every read holds back at the end

// Reports the full size whatever g_short_by says. That gap between the stated size and the bytes
// served is what makes a short read possible.
int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  auto it = g_files.find(name);
  return it == g_files.end() ? -23 : static_cast<int32_t>(it->second.size());
}
// Copies what is there and returns the count, which may be less than asked; at or past the end it
// returns 0, not an error. With 10000 bytes and g_short_by at 100, 9900 are available, so a read
// at 9950 gives 0 and one of 200 at 9800 gives 100.
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char* name, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  g_reads.emplace_back(offset, count);
  if (g_fail_read) return g_fail_read;
  auto it = g_files.find(name);
  if (it == g_files.end()) return -23;
  const Bytes& b = it->second;
  uint64_t held = static_cast<uint64_t>(g_short_by);
  // Without the comparison a file shorter than the bytes held back would wrap to a huge unsigned
  // length, and the copy would run past the vector.
  uint64_t avail = b.size() > held ? b.size() - held : 0;
  if (offset >= avail) return 0;
  uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, avail - offset));
  std::memcpy(buffer, b.data() + offset, n);
  return static_cast<int32_t>(n);
}
const ZkBookResourceOps kBook = {size_of, read_of};

// Writer of the book's big-endian wire forms.
struct Writer {
  Bytes b;
  Writer& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Writer& u16(uint16_t v) { return u8(v >> 8).u8(v & 0xFF); }
  Writer& u32(uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Writer& raw(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // A 16-bit length and then the bare bytes, with no terminator. An empty string is thus two zero
  // bytes, which the offsets in the location test count on.
  Writer& str(const std::string& s) { return u16(static_cast<uint16_t>(s.size())).raw(s); }
};

// i * 7 alone repeats every 256 bytes; adding i >> 8 sets the blocks apart. Byte 0 is 0 and byte
// 4096 is 16, so data taken from a window at the wrong start does not pass for the right bytes.
Bytes pattern(uint32_t n) {
  Bytes b(n);
  for (uint32_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return b;
}

class BookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_files.clear();
    g_reads.clear();
    g_fail_read = 0;
    g_short_by = 0;
    f_.globals()->book_resources = &kBook;
    doc_.book_file = 3;
    f_.viewer()->document = &doc_;
    // Taken last, after the fixture is in place, so that only what a test itself allocates can
    // change the balance.
    baseline_ = f_.pool()->used;
  }
  void TearDown() override {
    f_.globals()->book_resources = nullptr;
    EXPECT_EQ(f_.pool()->used, baseline_) << "blocks left on the pool";
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  // The record belongs to the caller, who ends it with obj_file_release, or with obj_cursor_close
  // once it sits in a cursor. It is null if the open failed.
  ObjFileRecord* open(const std::string& name, const Bytes& bytes) {
    g_files[name] = bytes;
    ObjFileRecord* r = nullptr;
    EXPECT_EQ(obj_file_new(ctx(), &r, 3, name.c_str()), 0);
    return r;
  }

  zktest::EngineFixture f_{1u << 20};
  DocumentRecord doc_{};
  uint32_t baseline_ = 0;
};

TEST_F(BookFileTest, OpenTakesTheSizeAndRefusesASecondOpen) {
  ObjFileRecord* r = open("root.bin", pattern(10));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "root.bin");
  EXPECT_EQ(r->size, 10u);
  EXPECT_EQ(r->kind, 3);
  // Opening asks for the size only; the buffer comes with the first read.
  EXPECT_EQ(r->buffer, nullptr);
  EXPECT_EQ(f_.viewer()->last_result, 0);
  // A second open keeps the first file.
  g_files["other"] = pattern(20);
  EXPECT_EQ(obj_file_open(ctx(), r, 3, "other"), -255);
  EXPECT_STREQ(r->name, "root.bin");
  EXPECT_EQ(r->size, 10u);
  obj_file_release(ctx(), r);

  ObjFileRecord* missing = nullptr;
  EXPECT_LT(obj_file_new(ctx(), &missing, 3, "absent"), 0);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(obj_file_new(ctx(), &missing, -1, "root.bin"), -255);
  EXPECT_EQ(obj_file_new(ctx(), nullptr, 3, "root.bin"), -255);
}

TEST_F(BookFileTest, SmallFilesLoadWholeAndLargeOnesGetAWindow) {
  ObjFileRecord* small = open("a", pattern(4095));
  ObjFileRecord* large = open("b", pattern(4096));
  uint8_t byte = 0;
  // Offset 4094 is the last byte of the small file. Its window is exactly the file's 4095 bytes,
  // so this one read brings in everything.
  ASSERT_EQ(obj_file_read(ctx(), small, 4094, 1, &byte), 0);
  EXPECT_EQ(byte, pattern(4095)[4094]);
  EXPECT_EQ(small->window_capacity, 4095u);
  EXPECT_EQ(small->window_length, 4095u);
  ASSERT_EQ(obj_file_read(ctx(), large, 0, 1, &byte), 0);
  EXPECT_EQ(large->window_capacity, 4096u);
  EXPECT_EQ(large->window_length, 4096u);
  obj_file_release(ctx(), small);
  obj_file_release(ctx(), large);
}

// The steps share one record, and each starts from the window the step before left behind, so they
// cannot be reordered or removed singly.
TEST_F(BookFileTest, WindowedReadsFollowTheAlignment) {
  Bytes data = pattern(20000);
  ObjFileRecord* r = open("big", data);
  Bytes out(5000);

  // Inside one window: reload at 0, copy from it.
  g_reads.clear();
  ASSERT_EQ(obj_file_read(ctx(), r, 1020, 10, out.data()), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(data.begin() + 1020, data.begin() + 1030));
  EXPECT_EQ(g_reads, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 4096}}));
  EXPECT_EQ(r->window_start, 0u);

  // Already buffered: no file access.
  g_reads.clear();
  ASSERT_EQ(obj_file_read(ctx(), r, 2000, 100, out.data()), 0);
  EXPECT_TRUE(g_reads.empty());

  // Too large for the window: the part inside is copied, the rest read
  // directly, then the window moves to the request's aligned end.
  g_reads.clear();
  // Empties the window left at 0, which covers bytes 100 to 4095 of the next request. With it
  // still in place those bytes could be copied and the first logged read would not be the whole
  // {100, 5000}.
  obj_file_drop_window(ctx(), r);
  // The request ends at 5100, and the last multiple of 1024 up to there is 4096, where the window
  // starts afterwards. It then covers 4096 to 8191, which the next step relies on.
  ASSERT_EQ(obj_file_read(ctx(), r, 100, 5000, out.data()), 0);
  EXPECT_EQ(out, Bytes(data.begin() + 100, data.begin() + 5100));
  EXPECT_EQ(g_reads, (std::vector<std::pair<uint32_t, uint32_t>>{{100, 5000}, {4096, 4096}}));
  EXPECT_EQ(r->window_start, 4096u);

  // Straddling the window's end: copy the inside part, reload at the end.
  g_reads.clear();
  // Bytes 8190 and 8191 come from the current window, the other eight from the one loaded at 8192.
  // The single logged read proves that the first two were not fetched again.
  ASSERT_EQ(obj_file_read(ctx(), r, 8190, 10, out.data()), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(data.begin() + 8190, data.begin() + 8200));
  EXPECT_EQ(g_reads, (std::vector<std::pair<uint32_t, uint32_t>>{{8192, 4096}}));

  // The last bytes of the file: the reload stops at the end.
  g_reads.clear();
  // 19990 rounded down to a multiple of 1024 is 19456, and 20000 - 19456 leaves the 544 bytes
  // asked for.
  ASSERT_EQ(obj_file_read(ctx(), r, 19990, 10, out.data()), 0);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes(data.end() - 10, data.end()));
  EXPECT_EQ(g_reads, (std::vector<std::pair<uint32_t, uint32_t>>{{19456, 544}}));
  obj_file_release(ctx(), r);
}

TEST_F(BookFileTest, ReadsPastTheEndOrFailingChangeNothing) {
  ObjFileRecord* r = open("big", pattern(10000));
  uint8_t out[16] = {};
  ASSERT_EQ(obj_file_read(ctx(), r, 0, 4, out), 0);
  uint32_t start = r->window_start, length = r->window_length;
  struct Case {
    uint32_t offset, length;
  };
  // The first two cases pass the end by one byte. In the others offset plus length wraps in 32
  // bits: 0xFFFFFFF0 + 0x20 becomes 0x10, which looks well inside the file. They must be refused
  // before any copy, as out holds only 16 bytes.
  for (Case c : {Case{9999, 2}, Case{10000, 1}, Case{0xFFFFFFF0u, 0x20}, Case{1, 0xFFFFFFFFu},
                 Case{0xFFFFFFFFu, 1}}) {
    g_reads.clear();
    EXPECT_EQ(obj_file_read(ctx(), r, c.offset, c.length, out), -255) << c.offset << "+" << c.length;
    EXPECT_TRUE(g_reads.empty());
    EXPECT_EQ(r->window_start, start);
    EXPECT_EQ(r->window_length, length);
  }
  EXPECT_EQ(obj_file_read(ctx(), nullptr, 0, 1, out), -255);
  EXPECT_EQ(obj_file_read(ctx(), r, 0, 1, nullptr), -255);

  // The file layer fails: its code, and no stale bytes taken for valid.
  g_fail_read = -23;
  // Offset 6000 lies outside the window loaded at 0, so the file has to be accessed. The same read
  // is repeated below, and its value shows that the failed attempt did not leave a window marked
  // as filled.
  EXPECT_EQ(obj_file_read(ctx(), r, 6000, 4, out), -23);
  g_fail_read = 0;
  ASSERT_EQ(obj_file_read(ctx(), r, 6000, 4, out), 0);
  EXPECT_EQ(out[0], pattern(10000)[6000]);
  obj_file_release(ctx(), r);
}

TEST_F(BookFileTest, AFileShorterThanItsSizeIsAShortRead) {
  ObjFileRecord* r = open("big", pattern(10000));
  g_short_by = 100;
  uint8_t out[16];
  // Bytes up to 9899 are served although the size says 10000, so the range passes the size check
  // and fails only when the data is missing. The read at 100 then shows that the record is still
  // usable.
  EXPECT_EQ(obj_file_read(ctx(), r, 9950, 10, out), -127);
  EXPECT_EQ(obj_file_read(ctx(), r, 100, 10, out), 0);
  obj_file_release(ctx(), r);

  ObjFileRecord* small = open("small", pattern(300));
  EXPECT_EQ(obj_file_read(ctx(), small, 290, 10, out), -127);
  obj_file_release(ctx(), small);
}

TEST_F(BookFileTest, CursorReadsARecordFieldByField) {
  Writer w;
  // Written in the order in which the calls below consume it. Each reader must stop exactly at the
  // end of its field, since an error of one byte would spoil all later values.
  w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).str("hello").str("").raw("PG").u32(7).u32(9);
  w.u16(5).raw("block").u8(2).raw("xy").u16(1).raw("z").u32(0);
  w.u16(0x0310).u32(3).raw("abc").u8(0x55);
  ObjCursor c{open("rec", w.b), 0};
  uint8_t b = 0;
  uint16_t s = 0;
  uint32_t l = 0;
  ObjCountedString text{};
  ASSERT_EQ(obj_read_u8(ctx(), &c, &b), 0);
  EXPECT_EQ(b, 0xAB);
  ASSERT_EQ(obj_read_u16(ctx(), &c, &s), 0);
  EXPECT_EQ(s, 0x1234);
  ASSERT_EQ(obj_read_u32_checked(ctx(), &c, &l), 0);
  EXPECT_EQ(l, 0xDEADBEEFu);
  ASSERT_EQ(obj_read_string(ctx(), &c, &text), 0);
  EXPECT_EQ(text.length, 5u);
  EXPECT_STREQ(reinterpret_cast<char*>(text.bytes), "hello");
  // The bytes belong to the caller and have to be released before the same variable takes the next
  // string. An empty string leaves a null pointer, so text.bytes must not be used without looking
  // at the length.
  obj_str_clear(ctx(), &text);
  ASSERT_EQ(obj_read_string(ctx(), &c, &text), 0);
  EXPECT_EQ(text.length, 0u);
  EXPECT_EQ(text.bytes, nullptr);
  ASSERT_EQ(obj_read_ref(ctx(), &c, "PG", &l), 0);
  EXPECT_EQ(l, 7u);
  // With a null tag no two letters are expected: the reader takes the bare 32-bit number, here the
  // 9 that follows the PG reference.
  ASSERT_EQ(obj_read_ref(ctx(), &c, nullptr, &l), 0);
  EXPECT_EQ(l, 9u);
  ASSERT_EQ(obj_skip_block16(ctx(), &c), 0);
  ASSERT_EQ(obj_skip_block8(ctx(), &c), 0);
  ASSERT_EQ(obj_skip_block16_and_offset(ctx(), &c), 0);
  ASSERT_EQ(obj_skip_record(ctx(), &c), 0);
  // The marker byte 0x55 is found only if all four skips went over exactly their own bytes.
  ASSERT_EQ(obj_read_u8(ctx(), &c, &b), 0);
  EXPECT_EQ(b, 0x55);
  EXPECT_EQ(c.offset, w.b.size());
  EXPECT_EQ(obj_read_u8(ctx(), &c, &b), -255);
  // A null buffer means skip. Moving past the end this way reports -194, while the real read one
  // line above reports -255.
  EXPECT_EQ(obj_read_bytes(ctx(), &c, 1, nullptr), -194);
  obj_cursor_close(ctx(), &c);
  EXPECT_EQ(c.file, nullptr);
}

TEST_F(BookFileTest, ReferencesCheckTheirTag) {
  Writer w;
  w.raw("OB").u32(42);
  ObjCursor c{open("ref", w.b), 0};
  uint32_t id = 0;
  // A wrong tag leaves the cursor at 0, so a caller can try another tag at the same place, as the
  // last call here does.
  EXPECT_EQ(obj_read_ref(ctx(), &c, "PG", &id), -194);
  EXPECT_EQ(c.offset, 0u);
  EXPECT_EQ(f_.viewer()->last_result, -194);
  // A tag has to be exactly two letters. O is a prefix of the stored OB, and OBX begins with it,
  // yet neither may match.
  EXPECT_EQ(obj_read_ref(ctx(), &c, "O", &id), -194);
  EXPECT_EQ(obj_read_ref(ctx(), &c, "OBX", &id), -194);
  ASSERT_EQ(obj_read_ref(ctx(), &c, "OB", &id), 0);
  EXPECT_EQ(id, 42u);
  EXPECT_EQ(f_.viewer()->last_result, 0);
  obj_cursor_close(ctx(), &c);
}

// Every reader on every truncation of a file that holds exactly one field:
// a short file fails, never reads past it, and leaves the cursor in place.
TEST_F(BookFileTest, TruncatedFieldsFailAtEveryByte) {
  struct Case {
    const char* what;
    Bytes whole;
    int (*read)(ZkEngineContext*, ObjCursor*);
  };
  // These wrappers capture nothing, so they convert to the plain function pointer in Case. The
  // string is cleared whatever the result, so a failure halfway cannot upset the pool balance.
  auto ok_string = [](ZkEngineContext* c, ObjCursor* k) {
    ObjCountedString s{};
    int r = obj_read_string(c, k, &s);
    obj_str_clear(c, &s);
    return r;
  };
  auto ok_name = [](ZkEngineContext* c, ObjCursor* k) {
    ObjCountedString s{};
    int r = obj_read_file_name(c, k, &s);
    obj_str_clear(c, &s);
    return r;
  };
  auto ok_ref = [](ZkEngineContext* c, ObjCursor* k) {
    uint32_t id;
    return obj_read_ref(c, k, "CR", &id);
  };
  auto ok_colour = [](ZkEngineContext* c, ObjCursor* k) {
    uint8_t rgb[3];
    return obj_read_colour(c, k, rgb);
  };
  auto ok_time = [](ZkEngineContext* c, ObjCursor* k) {
    int32_t t;
    return obj_read_time(c, k, nullptr, &t);
  };
  auto ok_location = [](ZkEngineContext* c, ObjCursor* k) {
    ObjCursor out{};
    int r = obj_read_location(c, k, &c->globals->viewer->document->book_files, &out);
    return r;
  };
  std::vector<Case> cases = {
      {"u32", Writer().u32(1).b, [](ZkEngineContext* c, ObjCursor* k) { uint32_t v; return obj_read_u32(c, k, &v); }},
      {"string", Writer().str("abcdef").b, ok_string},
      {"file name", Writer().str("abc").u32(4).b, ok_name},
      {"ref", Writer().raw("CR").u32(5).b, ok_ref},
      {"block16", Writer().u16(3).raw("abc").b, obj_skip_block16},
      {"block8", Writer().u8(3).raw("abc").b, obj_skip_block8},
      {"block16+offset", Writer().u16(1).raw("a").u32(0).b, obj_skip_block16_and_offset},
      {"record", Writer().u16(9).u32(2).raw("ab").b, obj_skip_record},
      {"colour", Writer().u16(0).u32(5).u8(0).u8(0).u8(1).u8(2).u8(3).b, ok_colour},
      {"time", Writer().u16(17).u32(8).u8(0xF8).u16(1).u8(2).u8(3).u8(4).u16(5).b, ok_time},
      {"location", Writer().str("").u32(0).b, ok_location},
  };
  eng_ptrarray_init(ctx(), &doc_.book_files, 2, 2);
  for (const Case& k : cases) {
    // The bound is inclusive: the last round serves the whole field and must succeed with the
    // cursor at its end, while the shorter ones must fail with it at 0. The cut is part of the
    // name, so no round meets a file of another one.
    for (size_t cut = 0; cut <= k.whole.size(); ++cut) {
      std::string name = std::string(k.what) + std::to_string(cut);
      // Exact-size copies: ASan sees any read past the served bytes.
      g_files[name] = Bytes(k.whole.begin(), k.whole.begin() + cut);
      ObjCursor c{nullptr, 0};
      ASSERT_EQ(obj_file_new(ctx(), &c.file, 3, name.c_str()), 0);
      int r = k.read(ctx(), &c);
      if (cut == k.whole.size()) {
        EXPECT_EQ(r, 0) << k.what;
        EXPECT_EQ(c.offset, cut) << k.what;
      } else {
        EXPECT_LT(r, 0) << k.what << " cut at " << cut;
        EXPECT_EQ(c.offset, 0u) << k.what << " cut at " << cut;
      }
      obj_file_remove_all(ctx(), &doc_.book_files);
      obj_cursor_close(ctx(), &c);
    }
  }
  eng_ptrarray_free(ctx(), &doc_.book_files);
}

TEST_F(BookFileTest, LengthsNearTwoToThe32DoNotWrap) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint32_t start;
  };
  // Each length, added to the offset in 32 bits, would wrap to a small value.
  std::vector<Case> cases = {
      {"record", Writer().u32(0).u16(1).u32(0xFFFFFFFAu).raw("tail").b, 4},
      {"colour", Writer().u32(0).u16(0).u32(0xFFFFFFF8u).u8(0x40).u8(0).u8(9).b, 4},
      {"time", Writer().u32(0).u16(17).u32(0xFFFFFFF6u).u8(0).b, 4},
  };
  for (const Case& k : cases) {
    ObjCursor c{open(k.what, k.bytes), k.start};
    uint8_t rgb[3];
    int32_t t;
    int r = k.what == std::string("record")   ? obj_skip_record(ctx(), &c)
            : k.what == std::string("colour") ? obj_read_colour(ctx(), &c, rgb)
                                              : obj_read_time(ctx(), &c, nullptr, &t);
    EXPECT_EQ(r, -194) << k.what;
    EXPECT_EQ(c.offset, k.start) << k.what;
    obj_cursor_close(ctx(), &c);
  }
  ObjCursor c{open("skip", pattern(100)), 50};
  EXPECT_EQ(obj_read_bytes(ctx(), &c, 0xFFFFFFF0u, nullptr), -194);
  EXPECT_EQ(c.offset, 50u);
  obj_cursor_close(ctx(), &c);
}

TEST_F(BookFileTest, ColourAndTimeSubRecords) {
  Writer w;
  w.u16(0).u32(3).u8(0x40).u8(0).u8(0x80);                         // grey
  // The length of 7 covers two bytes more than the colour needs. They are passed over by the
  // length, so the cursor ends at 9 + 13 = 22.
  w.u16(0).u32(7).u8(0).u8(0).u8(10).u8(20).u8(30).u16(0xFFFF);    // rgb, padded
  w.u16(17).u32(8).u8(0xF8).u16(1).u8(2).u8(3).u8(4).u16(5);       // all fields
  w.u16(17).u32(3).u8(0x20).u8(7).u8(0);                          // minutes only, padded
  // 30000 days of 86400000 ms are far more than an int32_t holds, so the total is held at
  // INT32_MAX instead of wrapping to a wrong or negative time.
  w.u16(17).u32(3).u8(0x80).u16(30000);                           // beyond 32 bits
  // The file does hold the three colour bytes, but the record claims only 2, too few for them. The
  // reader has to go by the record's length and not by what happens to follow.
  w.u16(0).u32(2).u8(0).u8(0).u8(1).u8(2).u8(3);                   // length too short
  w.u16(1).u32(0);                                                 // another type
  ObjCursor c{open("subs", w.b), 0};
  uint8_t rgb[3];
  ASSERT_EQ(obj_read_colour(ctx(), &c, rgb), 0);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{0x80, 0x80, 0x80}));
  ASSERT_EQ(obj_read_colour(ctx(), &c, rgb), 0);
  EXPECT_EQ(Bytes(rgb, rgb + 3), (Bytes{10, 20, 30}));
  EXPECT_EQ(c.offset, 9u + 13u);
  ObjTimeFields fields{};
  int32_t total = 0;
  ASSERT_EQ(obj_read_time(ctx(), &c, &fields, &total), 0);
  // 1 day, 2 hours, 3 minutes, 4 seconds and 5 ms: 86400000 + 7200000 + 180000 + 4000 + 5.
  EXPECT_EQ(total, 93784005);
  EXPECT_EQ(fields.days, 1);
  EXPECT_EQ(fields.hours, 2);
  EXPECT_EQ(fields.minutes, 3);
  EXPECT_EQ(fields.seconds, 4);
  EXPECT_EQ(fields.milliseconds, 5);
  ASSERT_EQ(obj_read_time(ctx(), &c, nullptr, &total), 0);
  EXPECT_EQ(total, 7 * 60000);
  ASSERT_EQ(obj_read_time(ctx(), &c, nullptr, &total), 0);
  EXPECT_EQ(total, INT32_MAX);
  uint32_t at = c.offset;
  EXPECT_EQ(obj_read_colour(ctx(), &c, rgb), -194);
  EXPECT_EQ(c.offset, at);
  ASSERT_EQ(obj_skip_record(ctx(), &c), 0);
  EXPECT_EQ(obj_read_time(ctx(), &c, nullptr, &total), -194);
  EXPECT_EQ(obj_read_colour(ctx(), &c, rgb), -194);
  obj_cursor_close(ctx(), &c);
}

TEST_F(BookFileTest, LocationsShareRecordsThroughTheDocument) {
  Writer w;
  w.str("").u32(100).str("page.bin").u32(8).str("page.bin").u32(16).str("missing").u32(0);
  g_files["page.bin"] = pattern(64);
  ASSERT_EQ(eng_ptrarray_init(ctx(), &doc_.book_files, 2, 2), 0);
  ObjFileRecord* root = nullptr;
  g_files["root.bin"] = w.b;
  // The list owns this record, and cursor c only borrows it. It is therefore released by
  // obj_file_remove_all at the end and must not be closed through c.
  ASSERT_EQ(obj_file_find_or_open(ctx(), &doc_.book_files, "root.bin", 3, &root), 0);
  ObjCursor c{root, 0};
  ObjCursor a{}, b{}, d{};
  ASSERT_EQ(obj_read_location(ctx(), &c, &doc_.book_files, &a), 0);
  EXPECT_EQ(a.file, root);  // the empty name is the file that holds it
  EXPECT_EQ(a.offset, 100u);
  ASSERT_EQ(obj_read_location(ctx(), &c, &doc_.book_files, &b), 0);
  EXPECT_STREQ(b.file->name, "page.bin");
  EXPECT_EQ(doc_.last_book_file, b.file);
  g_reads.clear();
  ASSERT_EQ(obj_read_location_checked(ctx(), &c, &doc_.book_files, &d), 0);
  EXPECT_EQ(d.file, b.file);
  EXPECT_EQ(d.offset, 16u);
  EXPECT_EQ(eng_ptrarray_count(&doc_.book_files), 2u);
  // The name missing is not served, so the location fails. Neither the cursor nor the list may
  // change: a record that could not be opened must not stay listed.
  uint32_t at = c.offset;
  EXPECT_EQ(obj_read_location(ctx(), &c, &doc_.book_files, &d), -194);
  EXPECT_EQ(c.offset, at);
  EXPECT_EQ(eng_ptrarray_count(&doc_.book_files), 2u);

  // Removing a record forgets it as the last used one.
  ASSERT_EQ(obj_file_remove(ctx(), &doc_.book_files, b.file), 0);
  EXPECT_EQ(doc_.last_book_file, nullptr);
  EXPECT_EQ(eng_ptrarray_count(&doc_.book_files), 1u);

  // Without a list the record is the caller's own.
  c.offset = 6;
  ObjCursor own{};
  ASSERT_EQ(obj_read_location(ctx(), &c, nullptr, &own), 0);
  EXPECT_STREQ(own.file->name, "page.bin");
  EXPECT_EQ(eng_ptrarray_count(&doc_.book_files), 1u);
  obj_cursor_close(ctx(), &own);

  // The file name alone, the empty one as the holder's.
  c.offset = 0;
  ObjCountedString name{};
  // The reader also passes over the 32-bit offset behind the name, which is why the cursor moves
  // by 6 and not by 2.
  ASSERT_EQ(obj_read_file_name(ctx(), &c, &name), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(name.bytes), "root.bin");
  EXPECT_EQ(c.offset, 6u);
  obj_str_clear(ctx(), &name);

  obj_file_remove_all(ctx(), &doc_.book_files);
  EXPECT_EQ(eng_ptrarray_count(&doc_.book_files), 0u);
  eng_ptrarray_free(ctx(), &doc_.book_files);
}

TEST_F(BookFileTest, RunningOutOfMemoryIsReported) {
  Writer w;
  w.str("some text");
  ObjCursor c{open("s", w.b), 0};
  uint8_t probe = 0;
  // Loaded while there is still memory; otherwise the read below would fail on the window and not
  // on the string.
  ASSERT_EQ(obj_file_read(ctx(), c.file, 0, 1, &probe), 0);  // the window exists
  // Take every free block so the string's bytes cannot be had.
  std::vector<void*> taken;
  // Each size is taken until none is left, then half of it, down to 8 bytes, so no gap remains
  // that could hold the string.
  for (uint32_t size = 1u << 20; size >= 8; size /= 2)
    while (void* p = eng_pool_alloc(f_.pool(), size)) taken.push_back(p);
  f_.globals()->last_error = 0;
  ObjCountedString s{};
  // The call returns the reader's general -194, while the cause, -17, is found in last_error and
  // last_result.
  EXPECT_EQ(obj_read_string(ctx(), &c, &s), -194);
  EXPECT_EQ(f_.globals()->last_error, -17);
  EXPECT_EQ(f_.viewer()->last_result, -17);
  EXPECT_EQ(c.offset, 0u);
  EXPECT_EQ(obj_file_alloc(ctx()), nullptr);
  // With the blocks back, the same call succeeds from the same cursor, so running out of memory
  // spoils neither the record nor the position. The blocks also have to return for the check in
  // TearDown.
  for (void* p : taken) eng_pool_free(f_.pool(), p);
  ASSERT_EQ(obj_read_string(ctx(), &c, &s), 0);
  obj_str_clear(ctx(), &s);
  obj_cursor_close(ctx(), &c);
}

}  // namespace

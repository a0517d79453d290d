// The host callback bridge, the host values of the viewer and document,
// result lists, document files by name and settings requests applied to
// the document's style.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/PoolFill.h"

namespace {

using zktest::EngineFixture;

// Exercises the calls between the engine and its host: callbacks, stored host values, result
// lists, reads of book files by name, and settings applied to a style. Every fixture derives from
// this one, which hangs an empty document on the viewer and notes how much of the pool is in use.
// Most calls report twice, by their return value and in the viewer's last_result or abort_status,
// so many tests check both. At the end the pool must be back at the noted level, which turns any
// block left behind into a failure.
class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    f.viewer()->document = &document;
    used = f.pool()->used;
  }
  // A derived fixture has to free its own blocks before it calls this, or they count as left
  // behind.
  void TearDown() override { EXPECT_EQ(f.pool()->used, used) << "pool blocks left behind"; }

  EngineFixture f;
  DocumentRecord document{};
  uint32_t used = 0;
};

// ------------------------------------------------------------------ bridge

struct Call {
  void* user;
  intptr_t a;
  uint16_t b;
  intptr_t c;
};
// The callback is a plain function without access to the fixture, so its record and its answer are
// globals.
std::vector<Call> calls;
int32_t host_answer = 0;
int32_t recording_callback(void* user, intptr_t a, uint16_t b, intptr_t c) {
  calls.push_back({user, a, b, c});
  return host_answer;
}

// Clears the globals before each test, since an answer left at 1 would make the next test's calls
// fail.
class Bridge : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    calls.clear();
    host_answer = 0;
  }
};

TEST_F(Bridge, PassesArgumentsInOrderWithBNarrowedTo16Bits) {
  int user = 0;
  // 0x12345 does not fit into 16 bits and arrives as 0x2345; the -1 of the next call arrives as
  // 0xFFFF.
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, &user, 7, 0x12345, -3), 0);
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 1, -1, 0), 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].user, &user);
  EXPECT_EQ(calls[0].a, 7);
  EXPECT_EQ(calls[0].b, 0x2345);
  EXPECT_EQ(calls[0].c, -3);
  EXPECT_EQ(calls[1].b, 0xFFFF);
}

TEST_F(Bridge, AnyNonZeroAnswerOfTheHostIsAFailure) {
  // The host's own codes (1, 7, ...) are its business; the engine only
  // tells success from failure.
  for (int32_t answer : {1, 7, -1}) {
    host_answer = answer;
    EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 0, 0, 0), ZK_ERR_GENERAL)
        << answer;
    // The plain call folds the host's answer into the same single code as the call that looks at
    // the viewer.
    EXPECT_EQ(cmd_call_callback(f.ctx(), recording_callback, nullptr, 0, 0, 0), ZK_ERR_GENERAL) << answer;
  }
}

TEST_F(Bridge, RefusesWithoutCallbackViewerOrDocumentAndSkipsWhileSuppressed) {
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), nullptr, nullptr, 0, 0, 0), ZK_ERR_GENERAL);
  // Each condition is put back before the next one is broken, so every refusal has one cause.
  f.viewer()->document = nullptr;
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 0, 0, 0), ZK_ERR_GENERAL);
  f.viewer()->document = &document;
  f.viewer()->type = 4;
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 0, 0, 0), ZK_ERR_GENERAL);
  f.viewer()->type = 2;
  // The bridge takes its viewer from the globals, not from an argument, so this is where it has to
  // be removed.
  f.globals()->viewer = nullptr;
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 0, 0, 0), ZK_ERR_GENERAL);
  // The plain call needs no viewer.
  EXPECT_EQ(cmd_call_callback(f.ctx(), recording_callback, nullptr, 5, 0, 0), 0);
  f.globals()->viewer = f.viewer();
  document.callbacks_suppressed = 1;
  host_answer = 1;
  // The host would answer 1, which is a failure, so the 0 shows that it was not called. The single
  // recorded call is the plain one with a = 5.
  EXPECT_EQ(cmd_call_host_callback(f.ctx(), recording_callback, nullptr, 6, 0, 0), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].a, 5);
}

// ---------------------------------------------------------- host values

using HostValues = HostTest;

TEST_F(HostValues, ViewerSettersStoreUnderTheViewerConvention) {
  ViewerRecord* v = f.viewer();
  int a = 0, b = 0, c = 0;
  // Old values are planted so that the clearing on entry can be seen.
  v->abort_flag = 1;
  v->last_result = -3;
  EXPECT_EQ(cmd_viewer_set_host_pair(f.ctx(), v, &a, &b), 0);
  EXPECT_EQ(v->host_pair_first, &a);
  EXPECT_EQ(v->host_pair_second, &b);
  EXPECT_EQ(v->abort_flag, 0);
  EXPECT_EQ(v->last_result, 0);
  // The pair is stored as given; the singles keep their value when given none.
  EXPECT_EQ(cmd_viewer_set_host_pair(f.ctx(), v, nullptr, &c), 0);
  EXPECT_EQ(v->host_pair_first, nullptr);
  EXPECT_EQ(cmd_viewer_set_host_value_1(f.ctx(), v, &a), 0);
  EXPECT_EQ(cmd_viewer_set_host_value_1(f.ctx(), v, nullptr), 0);
  EXPECT_EQ(cmd_viewer_set_host_value_2(f.ctx(), v, &b), 0);
  EXPECT_EQ(cmd_viewer_set_host_value_2(f.ctx(), v, nullptr), 0);
  EXPECT_EQ(v->host_value_1, &a);
  EXPECT_EQ(v->host_value_2, &b);

  ViewerRecord other{};
  other.type = 10;
  EXPECT_EQ(cmd_viewer_set_host_pair(f.ctx(), &other, &a, &b), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_viewer_set_host_value_1(f.ctx(), &other, &a), ZK_ERR_WRONG_TYPE);
  // A null viewer is refused by its type check, before the null context matters.
  EXPECT_EQ(cmd_viewer_set_host_value_2(nullptr, nullptr, &a), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(other.host_pair_first, nullptr);
  EXPECT_EQ(other.host_value_1, nullptr);
}

TEST_F(HostValues, DocumentUserValue) {
  ViewerRecord* v = f.viewer();
  int handle = 0;
  // Starts as its own address, a value the getter has to replace.
  void* out = &out;
  EXPECT_EQ(cmd_doc_set_user_value(f.ctx(), v, &handle), 0);
  EXPECT_EQ(document.user_value, &handle);
  EXPECT_EQ(document.image_decoder, &handle);  // the host's target decodes its pictures
  EXPECT_EQ(cmd_doc_get_user_value(f.ctx(), v, &out), 0);
  EXPECT_EQ(out, &handle);
  EXPECT_EQ(cmd_doc_get_user_value(f.ctx(), v, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(v->last_result, ZK_ERR_ARGUMENT);
  ViewerRecord other{};
  other.type = 6;
  // This viewer has a valid document, so only its type can be the reason for the refusal.
  other.document = &document;
  EXPECT_EQ(cmd_doc_set_user_value(f.ctx(), &other, nullptr), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_doc_get_user_value(f.ctx(), &other, &out), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(document.user_value, &handle);
  v->document = nullptr;
  EXPECT_EQ(cmd_doc_get_user_value(f.ctx(), v, &out), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_doc_set_user_value(f.ctx(), v, &handle), ZK_ERR_GENERAL);
  // The failure is kept in both fields of the viewer, not only in the returned code.
  EXPECT_EQ(v->abort_status, ZK_ERR_GENERAL);
  EXPECT_EQ(v->last_result, ZK_ERR_GENERAL);
}

// ------------------------------------------------------------ result lists

class ResultLists : public HostTest {
 protected:
  // Takes a hit result from the pool. It must go back through cmd_hit_result_free or with an
  // owning list, or TearDown fails.
  HitResult* hit() { return cmd_hit_result_new(f.ctx()); }
  // Makes a record of type 70 as an array of one; it has to be freed with the same descriptor and
  // the same count.
  TypedRecord70* colour() {
    return static_cast<TypedRecord70*>(cmd_typed_array_new(f.ctx(), kTypeDesc70, 1));
  }
  // The 99 would show through if the count were not written.
  uint32_t count(ResultList* list) {
    uint32_t n = 99;
    EXPECT_EQ(cmd_result_list_count(f.ctx(), list, &n), 0);
    return n;
  }
};

TEST_F(ResultLists, NewListNeedsACurrentViewer) {
  f.globals()->viewer = nullptr;
  EXPECT_EQ(cmd_result_list_new(f.ctx()), nullptr);
  f.globals()->viewer = f.viewer();
  ResultList* list = cmd_result_list_new(f.ctx());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->type, 76);
  ASSERT_NE(list->array, nullptr);
  EXPECT_EQ(count(list), 0u);
  // A new list has no element type and does not own, so it borrows what is appended until the type
  // is set.
  EXPECT_EQ(list->element_type, 0);
  EXPECT_EQ(list->owning, 0);
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);
  EXPECT_EQ(cmd_result_list_free(f.ctx(), nullptr), ZK_ERR_ARGUMENT);
}

TEST_F(ResultLists, AppendGetRemoveAndTheirRefusals) {
  ResultList* list = cmd_result_list_new(f.ctx());
  HitResult* a = hit();
  HitResult* b = hit();
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, a), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, b), 0);
  EXPECT_EQ(count(list), 2u);
  void* out = nullptr;
  EXPECT_EQ(cmd_result_list_get(f.ctx(), list, 1, &out), 0);
  EXPECT_EQ(out, b);

  ViewerRecord* v = f.viewer();
  // With two elements, index 2 is the first one past the end. Get and remove refuse the same cases
  // with the same codes.
  struct Case {
    int32_t index;
    void** out;
    int32_t expected;
  } cases[] = {{2, &out, ZK_ERR_GENERAL}, {-1, &out, ZK_ERR_GENERAL}, {0, nullptr, ZK_ERR_ARGUMENT}};
  for (const Case& c : cases) {
    EXPECT_EQ(cmd_result_list_get(f.ctx(), list, c.index, c.out), c.expected) << c.index;
    EXPECT_EQ(v->last_result, c.expected);
    EXPECT_EQ(cmd_result_list_remove_at(f.ctx(), list, c.index, c.out), c.expected) << c.index;
    EXPECT_EQ(v->abort_status, c.expected);
  }
  EXPECT_EQ(cmd_result_list_count(f.ctx(), list, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_result_list_count(f.ctx(), nullptr, nullptr), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_result_list_append(f.ctx(), list, nullptr), ZK_ERR_ARGUMENT);
  // The type field tells the records apart: a hit result carries 74 where a list carries 76.
  EXPECT_EQ(cmd_result_list_get(f.ctx(), reinterpret_cast<ResultList*>(a), 0, &out), ZK_ERR_WRONG_TYPE);

  // Removing hands the pointer back without freeing it, and b moves down from index 1 to 0.
  EXPECT_EQ(cmd_result_list_remove_at(f.ctx(), list, 0, &out), 0);
  EXPECT_EQ(out, a);
  EXPECT_EQ(v->last_result, 0);
  EXPECT_EQ(count(list), 1u);
  EXPECT_EQ(cmd_result_list_get(f.ctx(), list, 0, &out), 0);
  EXPECT_EQ(out, b);

  // Without a viewer the convention has nowhere to report.
  f.globals()->viewer = nullptr;
  // The same null output gave an argument error above; without a current viewer the type check
  // fails first.
  EXPECT_EQ(cmd_result_list_count(f.ctx(), list, nullptr), ZK_ERR_WRONG_TYPE);
  f.globals()->viewer = v;

  // A borrowing list leaves its elements to their owner.
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);
  // The hit can still be read after its list is gone, so both hits have to be freed one by one.
  EXPECT_EQ(b->type, 74);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), a), 0);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), b), 0);
}

TEST_F(ResultLists, AnOwningListFreesItsElementsAndTakesNoOtherType) {
  ResultList* list = cmd_result_list_new(f.ctx());
  // The type is set while the list is empty; the call is refused once there are elements.
  ASSERT_EQ(cmd_result_list_set_element_type(list, 74, 1), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, hit()), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, hit()), 0);
  TypedRecord70* stray = colour();
  // The refused record is not added, so it still belongs to the caller and is freed at the end.
  EXPECT_EQ(cmd_result_list_append(f.ctx(), list, stray), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(count(list), 2u);
  // The type can no longer change once the list holds elements.
  EXPECT_EQ(cmd_result_list_set_element_type(list, 70, 0), ZK_ERR_GENERAL);
  EXPECT_EQ(list->element_type, 74);
  EXPECT_EQ(list->owning, 1);
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);  // the two hits go with it
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), stray, kTypeDesc70, 1), 0);
}

TEST_F(ResultLists, ElementTypesItCannotFreeAreRefused) {
  ResultList* list = cmd_result_list_new(f.ctx());
  // The refusal leaves the list borrowing, so it never claims elements it has no way to free.
  EXPECT_EQ(cmd_result_list_set_element_type(list, 250, 1), ZK_ERR_GENERAL);
  EXPECT_EQ(list->owning, 0);
  EXPECT_EQ(cmd_result_list_set_element_type(nullptr, 74, 1), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);
}

TEST_F(ResultLists, AFailedFreeKeepsOnlyTheLiveElements) {
  ResultList* list = cmd_result_list_new(f.ctx());
  ASSERT_EQ(cmd_result_list_set_element_type(list, 74, 1), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, hit()), 0);
  // A record of another type that reached the array behind the list's back.
  TypedRecord70* stray = colour();
  // Goes straight to the array, because the list's own append would refuse this type.
  ASSERT_EQ(eng_array_append(f.ctx(), list->array, stray), 0);
  // The hit is freed and leaves the array; the stray cannot be freed and stays. The list itself
  // survives with that one element, so the caller can clear it and try again.
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), ZK_ERR_GENERAL);
  ASSERT_EQ(count(list), 1u);
  EXPECT_EQ(list->array->items[0], stray);
  // Freeing again must not touch the hit freed the first time.
  void* out = nullptr;
  // With the stray out the list is empty, and the second free succeeds.
  ASSERT_EQ(cmd_result_list_remove_at(f.ctx(), list, 0, &out), 0);
  EXPECT_EQ(cmd_typed_array_free(f.ctx(), stray, kTypeDesc70, 1), 0);
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);
}

TEST_F(ResultLists, ReleaseElementsAndReset) {
  ResultList* list = cmd_result_list_new(f.ctx());
  HitResult* borrowed = hit();
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, borrowed), 0);
  // A borrowing list has nothing to release.
  EXPECT_EQ(cmd_result_list_release_elements(f.ctx(), list), 0);
  EXPECT_EQ(count(list), 1u);
  // Reset drops the borrowed pointer only, and the list is fresh.
  EXPECT_EQ(cmd_result_list_reset(f.ctx(), list), 0);
  EXPECT_EQ(count(list), 0u);
  EXPECT_EQ(borrowed->type, 74);
  EXPECT_EQ(cmd_hit_result_free(f.ctx(), borrowed), 0);

  ASSERT_EQ(cmd_result_list_set_element_type(list, 74, 1), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, hit()), 0);
  // On an owning list this frees the hits and the array as well. The list is unusable until a
  // reset gives it a new array.
  EXPECT_EQ(cmd_result_list_release_elements(f.ctx(), list), 0);
  EXPECT_EQ(list->array, nullptr);
  EXPECT_EQ(list->element_type, 0);
  EXPECT_EQ(list->owning, 0);
  EXPECT_EQ(cmd_result_list_append(f.ctx(), list, borrowed), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_result_list_set_element_type(list, 74, 1), ZK_ERR_GENERAL);  // no array
  // Makes a new array for a list that has lost its own, so the type can be set and elements
  // appended again.
  EXPECT_EQ(cmd_result_list_reset(f.ctx(), list), 0);
  ASSERT_NE(list->array, nullptr);
  ASSERT_EQ(cmd_result_list_set_element_type(list, 74, 1), 0);
  ASSERT_EQ(cmd_result_list_append(f.ctx(), list, hit()), 0);
  EXPECT_EQ(cmd_result_list_reset(f.ctx(), list), 0);  // the owned hit goes
  EXPECT_EQ(list->owning, 0);
  EXPECT_EQ(count(list), 0u);
  EXPECT_EQ(cmd_result_list_release_elements(f.ctx(), nullptr), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_result_list_reset(f.ctx(), nullptr), ZK_ERR_GENERAL);
  // That the owned hits were really freed is shown by the pool check in TearDown.
  EXPECT_EQ(cmd_result_list_free(f.ctx(), list), 0);
}

// ------------------------------------------------------------ document files

std::map<std::string, std::string>& g_book = zktest::book;
// Holds the names the book was asked for; an empty list means a call was refused before it reached
// the book.
std::vector<std::string>& g_asked = zktest::book_asked;
const ZkBookResourceOps& kBook = zktest::kMemoryBook;

// char16_t and uint16_t have the same width but are different types, so the literals need a cast.
const uint16_t* u16(const char16_t* s) {
  return reinterpret_cast<const uint16_t*>(s);
}
// The pointer is good only as long as the string lives and is not changed.
const uint16_t* u16(const std::u16string& s) {
  return u16(s.c_str());
}

class DocFiles : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    f.globals()->book_resources = &kBook;
    // E6 9C AC is the UTF-8 form of U+672C, so the second file is found only if the engine
    // converts the UTF-16 name correctly. Its 300 bytes also give a size that does not fit into
    // one byte.
    g_book = {{"text/a.txt", "0123456789"}, {"\xE6\x9C\xAC.png", std::string(300, 'x')}};
    g_asked.clear();
  }
  void TearDown() override {
    f.globals()->book_resources = nullptr;
    HostTest::TearDown();
  }
};

TEST_F(DocFiles, SizeByNameConvertedToUtf8) {
  int32_t size = -7;
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), f.viewer(), u16(u"text/a.txt"), &size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), f.viewer(), u16(u"\u672C.png"), &size), 0);
  EXPECT_EQ(size, 300);
  size = -7;
  // On failure the size keeps its old value, and the viewer's missing_resource records why.
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), f.viewer(), u16(u"missing.txt"), &size), ZK_ERR_GENERAL);
  EXPECT_EQ(size, -7);
  EXPECT_EQ(f.viewer()->missing_resource, 1);
}

TEST_F(DocFiles, NamesThatLeaveTheBookNeverReachIt) {
  int32_t size = 0;
  uint8_t buffer[8];
  uint32_t n = 9;
  // A parent step at the start, an absolute path, and a path that enters one folder but climbs
  // two, which ends above the book's root.
  for (const char16_t* name : {u"../text/a.txt", u"/etc/passwd", u"text/../../a.txt"}) {
    EXPECT_EQ(cmd_doc_file_size(f.ctx(), f.viewer(), u16(name), &size), ZK_ERR_GENERAL);
    EXPECT_LT(cmd_doc_file_read(f.ctx(), f.viewer(), u16(name), 0, 8, &n, buffer), 0);
    // The count is set to 0 even for a refused name; it started at 9.
    EXPECT_EQ(n, 0u);
  }
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(DocFiles, ReadsPartOfAFileAndShortAtItsEnd) {
  char buffer[16] = {};
  uint32_t n = 0;
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), f.viewer(), u16(u"text/a.txt"), 2, 4, &n, buffer), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::string(buffer, 4), "2345");
  // Only three bytes are left from offset 7, so the read succeeds with 3 of the 8 asked for.
  EXPECT_EQ(cmd_doc_file_read_checked(f.ctx(), f.viewer(), u16(u"text/a.txt"), 7, 8, &n, buffer), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(f.viewer()->last_result, 0);
  // An offset equal to the file's size is no error; it reads 0 bytes.
  EXPECT_EQ(cmd_doc_file_read_checked_2(f.ctx(), f.viewer(), u16(u"text/a.txt"), 10, 8, &n, buffer), 0);
  EXPECT_EQ(n, 0u);
}

TEST_F(DocFiles, CommandReadFillsTheWholeBufferOrFails) {
  ContentObjectRecord record{};
  cmd_object_record_init(&record);
  record.viewer = f.viewer();
  // The record is a local of this test, so the object must let go of it before the function
  // returns.
  f.object()->record = &record;
  char buffer[16] = {};
  ReqFileRead request{18, u16(u"text/a.txt"), 6, buffer};
  EXPECT_EQ(cmd_doc_file_read_608(f.object(), &request), 0);
  EXPECT_EQ(std::string(buffer, 6), "012345");
  request.size = 12;  // the file has only ten bytes
  // Where the plain read succeeds with a smaller count, this command fails on a short read.
  EXPECT_EQ(cmd_doc_file_read_608(f.object(), &request), -3);
  request.name = u16(u"missing");
  request.size = 4;
  EXPECT_EQ(cmd_doc_file_read_608(f.object(), &request), -3);
  // A request without a name, size or buffer is refused with -1; a read that fails gives -3.
  for (ReqFileRead bad : {ReqFileRead{18, nullptr, 4, buffer}, ReqFileRead{18, u16(u"text/a.txt"), 0, buffer},
                          ReqFileRead{18, u16(u"text/a.txt"), 4, nullptr}})
    EXPECT_EQ(cmd_doc_file_read_608(f.object(), &bad), -1);
  EXPECT_EQ(cmd_doc_file_read_608(f.object(), nullptr), -1);
  f.object()->record = nullptr;
}

TEST_F(DocFiles, ReadRefusals) {
  char buffer[4];
  uint32_t n = 5;
  ViewerRecord* v = f.viewer();
  // Reading an absent file has its own code, while asking for its size gives only the general
  // error.
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), v, u16(u"missing"), 0, 4, &n, buffer), ZK_ERR_RESOURCE_MISSING);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(v->abort_status, ZK_ERR_RESOURCE_MISSING);
  EXPECT_EQ(v->last_result, ZK_ERR_RESOURCE_MISSING);
  // The read above did ask the book, so the record is emptied; every call from here on must be
  // refused before it gets that far.
  g_asked.clear();
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), v, nullptr, 0, 4, &n, buffer), ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), v, u16(u"text/a.txt"), 0, 4, nullptr, buffer), ZK_ERR_ARGUMENT);
  // The checked reads answer a null argument with the general error, where the plain read gives
  // the argument error.
  EXPECT_EQ(cmd_doc_file_read_checked(f.ctx(), v, nullptr, 0, 4, &n, buffer), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_doc_file_read_checked_2(f.ctx(), v, u16(u"text/a.txt"), 0, 4, &n, nullptr), ZK_ERR_GENERAL);
  int32_t size = 0;
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), v, u16(u"text/a.txt"), nullptr), ZK_ERR_ARGUMENT);
  ViewerRecord other{};
  other.type = 8;
  other.document = &document;
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), &other, u16(u"text/a.txt"), &size), ZK_ERR_WRONG_TYPE);
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), &other, u16(u"text/a.txt"), 0, 4, &n, buffer), ZK_ERR_WRONG_TYPE);
  v->document = nullptr;
  EXPECT_EQ(cmd_doc_file_size(f.ctx(), v, u16(u"text/a.txt"), &size), ZK_ERR_GENERAL);
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), v, u16(u"text/a.txt"), 0, 4, &n, buffer), ZK_ERR_GENERAL);
  EXPECT_TRUE(g_asked.empty());
}

TEST_F(DocFiles, AnAbortDuringTheReadIsReportedAsAbort) {
  // A lambda used as a plain function pointer cannot capture, so the viewer is passed through a
  // static. It is assigned separately because a static's initialiser runs only once.
  static ViewerRecord* viewer;
  viewer = f.viewer();
  // Keeps the memory book's size function and replaces the read by one that raises the abort flag
  // and still reports two bytes.
  static const ZkBookResourceOps kStopping = {
      zktest::kMemoryBook.size, [](ZkEngineContext*, void*, uint32_t, const char*, uint32_t, uint8_t*, uint32_t) -> int32_t {
        viewer->abort_flag = 1;
        return 2;
      }};
  f.globals()->book_resources = &kStopping;
  char buffer[4];
  uint32_t n = 0;
  // The abort outweighs the successful read, but the two bytes already read are still counted.
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), viewer, u16(u"text/a.txt"), 0, 4, &n, buffer), ZK_ERR_ABORTED);
  EXPECT_EQ(n, 2u);
  // The abort flag is cleared on entry: a stale one does not stop a read.
  f.globals()->book_resources = &kBook;
  EXPECT_EQ(cmd_doc_file_read(f.ctx(), viewer, u16(u"text/a.txt"), 0, 4, &n, buffer), 0);
  EXPECT_EQ(viewer->abort_flag, 0);
}

TEST(DocFilesPool, ANameThePoolCannotHoldIsOutOfMemory) {
  EngineFixture small(4096);
  DocumentRecord document{};
  small.viewer()->document = &document;
  // Without growth the 4096 bytes are all there is, and the conversion of a name of 3000 letters
  // gets no block.
  small.pool()->growable = 0;
  std::u16string name(3000, u'a');
  int32_t size = 0;
  uint32_t n = 0;
  char buffer[4];
  EXPECT_EQ(cmd_doc_file_size(small.ctx(), small.viewer(), u16(name), &size), ZK_ERR_NO_MEMORY);
  EXPECT_EQ(small.globals()->last_error, ZK_ERR_NO_MEMORY);
  // Cleared so that the second check cannot pass on the error of the first call.
  small.globals()->last_error = 0;
  EXPECT_EQ(cmd_doc_file_read(small.ctx(), small.viewer(), u16(name), 0, 4, &n, buffer), ZK_ERR_NO_MEMORY);
  EXPECT_EQ(small.globals()->last_error, ZK_ERR_NO_MEMORY);
  EXPECT_EQ(small.viewer()->last_result, ZK_ERR_NO_MEMORY);
}

// -------------------------------------------------------- settings requests

class Settings : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    request.type = 8;
    style.progression = 1;
    document.style = &style;
  }
  // The style holds two copies of the font name in the pool. They are freed first, because
  // HostTest::TearDown compares the pool's use.
  void TearDown() override {
    eng_pool_free(f.pool(), style.face_name);
    eng_pool_free(f.pool(), style.host_face);
    style.face_name = style.host_face = nullptr;
    HostTest::TearDown();
  }
  // Writes the mask with its lowest byte first: 0x400 becomes 4 in change_mask[1].
  void flags(uint32_t word) {
    for (int i = 0; i < 4; ++i) request.change_mask[i] = static_cast<uint8_t>(word >> (8 * i));
  }
  // Reads the mask back in the same order, to see which flags the engine has cleared.
  uint32_t flags() const {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t(request.change_mask[i]) << (8 * i);
    return word;
  }
  // Both outputs start at -1, so a 0 or 1 afterwards was written by the call.
  int32_t apply() {
    layout = direction = -1;
    return cmd_apply_settings_request(f.ctx(), &document, &style, &request, &layout, &direction);
  }

  ViewSettingsRecord request{};
  DocumentStyle style{};
  int32_t layout = -1, direction = -1;
};

TEST_F(Settings, EachFlagAppliesItsValueAndReportsTheChange) {
  static const char16_t kFace[] = u"Mincho";
  // One row sets a single request field and names the flag that applies it. Some values are out of
  // range on purpose: level A is given 7 and ends at 4, level C is given 9 and ends at 5.
  struct Case {
    const char* name;
    uint32_t flag;
    void (*fill)(ViewSettingsRecord&);
    bool (*check)(const DocumentStyle&);
    int32_t changes;  // layout-changed output
  } cases[] = {
      // The vertical switch off: horizontal writing, the style's bit set.
      {"direction", 0x1, [](ViewSettingsRecord& r) { r.layout_flags = 0; },
       [](const DocumentStyle& s) { return s.direction == 1; }, 1},
      {"progression", 0x4, [](ViewSettingsRecord& r) { r.layout_flags = 8; },
       [](const DocumentStyle& s) { return s.progression == 16; }, 1},
      {"level A", 0x10, [](ViewSettingsRecord& r) { r.word_a = 7; },
       [](const DocumentStyle& s) { return s.level_a == 4; }, 1},
      {"level B", 0x20, [](ViewSettingsRecord& r) { r.word_b = 3; },
       [](const DocumentStyle& s) { return s.level_b == 3; }, 1},
      {"level C", 0x40, [](ViewSettingsRecord& r) { r.word_c = 9; },
       [](const DocumentStyle& s) { return s.level_c == 5; }, 1},
      {"colour 1", 0x80,
       [](ViewSettingsRecord& r) {
         // The first number is the record's type; the three colour parts follow it.
         r.text_colour = {70, 1, 2, 3};
       },
       [](const DocumentStyle& s) { return s.colour_1[0] == 1 && s.colour_1[2] == 3; }, 1},
      {"colour 2", 0x100,
       [](ViewSettingsRecord& r) {
         r.back_colour = {70, 0, 0, 9};
       },
       [](const DocumentStyle& s) { return s.colour_2[2] == 9; }, 1},
      {"colour 3", 0x10000,
       [](ViewSettingsRecord& r) {
         r.third_colour = {70, 10, 20, 30};
       },
       [](const DocumentStyle& s) {
         // The derived colour lies halfway to 255, rounded down: (10 + 255) / 2 gives 132 and (30
         // + 255) / 2 gives 142.
         return s.colour_3[1] == 20 && s.colour_3_derived[0] == 132 && s.colour_3_derived[2] == 142;
       },
       1},
      {"face", 0x400, [](ViewSettingsRecord& r) { r.font_name = const_cast<uint16_t*>(u16(kFace)); },
       [](const DocumentStyle& s) { return s.face_name && eng_wcscmp(s.face_name, u16(kFace)) == 0; }, 1},
      {"size", 0x200, [](ViewSettingsRecord& r) { r.word_d = 255; },
       [](const DocumentStyle& s) { return s.size_code == 255; }, 1},
      {"layout mode 1 as 2", 0x4000, [](ViewSettingsRecord& r) { r.switch_e = 1; },
       [](const DocumentStyle& s) { return s.layout_mode == 2; }, 1},
      {"spacing", 0x8000, [](ViewSettingsRecord& r) { r.rate = 1200; },
       [](const DocumentStyle& s) {
         // One rate fills both spacing values and both companions.
         return s.spacing[0] == 1200 && s.spacing[1] == 1200 && s.companions[0] == 1200 &&
                s.companions[1] == 1200;
       },
       1},
      {"value D", 0x20000, [](ViewSettingsRecord& r) { r.switch_c = 1; },
       [](const DocumentStyle& s) { return s.value_d == 1; }, 1},
      {"switch E", 0x40000, [](ViewSettingsRecord& r) { r.switch_a = 1; },
       [](const DocumentStyle& s) { return s.switch_e == 1; }, 0},
      {"switch F", 0x80000, [](ViewSettingsRecord& r) { r.switch_b = 1; },
       [](const DocumentStyle& s) { return s.switch_f == 1; }, 0},
      {"value G", 0x800, [](ViewSettingsRecord& r) { r.mode3 = -2; },
       [](const DocumentStyle& s) { return s.value_g == -2; }, 1},
      {"alignment", 0x1000, [](ViewSettingsRecord& r) { r.byte_value = 3; },
       [](const DocumentStyle& s) { return s.alignment == 3; }, 1},
      {"switch H", 0x2000, [](ViewSettingsRecord& r) { r.switch_d = 1; },
       [](const DocumentStyle& s) { return s.switch_h == 1; }, 1},
      {"value I", 0x400000, [](ViewSettingsRecord& r) { r.word_l = -9; },
       [](const DocumentStyle& s) { return s.value_i == -9; }, 1},
      {"limit 0x45", 0x800000, [](ViewSettingsRecord& r) { r.count = 0x45; },
       [](const DocumentStyle& s) {
         // The request's 0x45 is stored as 0x4005, in both slots.
         return s.limit[0] == 0x4005 && s.limit[1] == 0x4005 && s.switch_j[0] == 0;
       },
       1},
      {"limit switch", 0x800000, [](ViewSettingsRecord& r) { r.count = 3, r.count_unset = 1; },
       [](const DocumentStyle& s) { return s.limit[0] == 0x7fff; }, 1},
      {"switch J", 0x800000, [](ViewSettingsRecord& r) { r.count_flag = 1; },
       [](const DocumentStyle& s) { return s.limit[0] == 0 && s.switch_j[0] == 1 && s.switch_j[1] == 1; }, 1},
      {"value K", 0x2000000, [](ViewSettingsRecord& r) { r.switch_f = 77; },
       [](const DocumentStyle& s) { return s.value_k == 77; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The names must go before the style is overwritten, or their pool blocks could no longer be
    // reached.
    eng_pool_free(f.pool(), style.face_name);
    eng_pool_free(f.pool(), style.host_face);
    style = DocumentStyle{};
    style.progression = 1;
    request = ViewSettingsRecord{};
    request.type = 8;
    c.fill(request);
    // A copy whose mask is still all zero; request itself stays as filled for the flagged run.
    ViewSettingsRecord unflagged = request;
    // Without its flag nothing happens.
    EXPECT_EQ(cmd_apply_settings_request(f.ctx(), &document, &style, &unflagged, &layout, &direction), 0);
    // This also shows that the fresh style does not meet the check already, so a new row needs a
    // value that differs from the default.
    EXPECT_FALSE(c.check(style));
    EXPECT_EQ(layout, 0);
    flags(c.flag);
    // Old failure codes are planted to see that a successful request clears them.
    f.viewer()->last_result = f.viewer()->abort_status = -3;
    EXPECT_EQ(apply(), 0);
    EXPECT_TRUE(c.check(style));
    EXPECT_EQ(layout, c.changes);
    // Only the writing direction sets the second output; the progression row does not.
    EXPECT_EQ(direction, c.flag == 0x1 ? 1 : 0);
    // Success clears the handled flag, which is why it is set again before the repeat.
    EXPECT_EQ(flags(), 0u);
    EXPECT_EQ(f.viewer()->last_result, 0);
    EXPECT_EQ(f.viewer()->abort_status, 0);
    // The same values again change nothing.
    flags(c.flag);
    EXPECT_EQ(apply(), 0);
    EXPECT_EQ(layout, 0);
    EXPECT_EQ(direction, 0);
  }
}

TEST_F(Settings, EveryRowReachesTheStyleAsTheHostsValueUnlessTheBookFixesIt) {
  request.font_name = const_cast<uint16_t*>(u16(u"Gothic"));
  // The vertical switch off (horizontal writing) and bit 3.
  request.layout_flags = 8;
  request.word_a = 2;
  request.word_b = 3;
  request.word_c = 4;
  request.text_colour = {70, 1, 2, 3};
  request.word_d = 12;
  request.switch_d = 1;
  // The book fixes level B, the orientation and its text colour.
  style.book_fixed = 0x40 | 0x04;
  // Book and host differ on level B, 1 against 3, so the result tells which of them won.
  style.book_level_b = 1;
  style.book_direction = 0;
  style.book_has_colour_1 = 1;
  style.book_colour_1[0] = 200;
  // All rows run in one request, including those whose fields were left at 0.
  flags(0xFFFFFFFF);
  EXPECT_EQ(apply(), 0);
  // The third colour (black) got its lighter companion.
  EXPECT_EQ(style.colour_3_derived[0], 127);
  // The mask holds 0x04 and 0x40 too, the two rows the book fixes: the host's wish is recorded
  // even where it does not take effect.
  EXPECT_EQ(style.host_set, 0x04u | 0x10 | 0x20 | 0x40 | 0x80 | 0x200 | 0x400);
  EXPECT_EQ(style.host_direction, 1);
  EXPECT_EQ(style.direction & 1, 0);  // the book's
  EXPECT_EQ(style.progression, 16);
  EXPECT_EQ(style.level_a, 2);
  // The host's 3 is kept beside the effective level, which stays at the book's 1.
  EXPECT_EQ(style.host_level_b, 3);
  EXPECT_EQ(style.level_b, 1);  // the book's
  EXPECT_EQ(style.level_c, 4);
  EXPECT_EQ(style.host_colour_1[0], 1);
  EXPECT_EQ(style.colour_1[0], 200);  // the book's own text colour
  EXPECT_EQ(eng_wcscmp(style.face_name, u16(u"Gothic")), 0);
  EXPECT_EQ(eng_wcscmp(style.host_face, u16(u"Gothic")), 0);
  EXPECT_EQ(style.size_code, 12);
  EXPECT_EQ(style.switch_h, 1);
  eng_pool_free(f.pool(), style.host_face);
  style.host_face = nullptr;
}

TEST_F(Settings, RefusedValuesEndTheRequest) {
  struct Case {
    const char* name;
    uint32_t flag;
    void (*fill)(ViewSettingsRecord&);
  } cases[] = {
      {"alignment 4", 0x1000, [](ViewSettingsRecord& r) { r.byte_value = 4; }},
      {"switch H 2", 0x2000, [](ViewSettingsRecord& r) { r.switch_d = 2; }},
      {"size 300", 0x200, [](ViewSettingsRecord& r) { r.word_d = 300; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    style = DocumentStyle{};
    request = ViewSettingsRecord{};
    request.type = 8;
    c.fill(request);
    request.word_l = 5;  // a later row, never reached
    flags(c.flag | 0x400000);
    // With no code held by the viewer a refusal gives the general error; the end of the test shows
    // the other case.
    f.viewer()->abort_status = 0;
    EXPECT_EQ(apply(), ZK_ERR_GENERAL);
    // A refused request keeps its whole mask, while a successful one has it cleared.
    EXPECT_EQ(flags(), c.flag | 0x400000);
    EXPECT_EQ(style.value_i, 0);
    EXPECT_EQ(style.alignment, 0);
    EXPECT_EQ(style.switch_h, 0);
    EXPECT_EQ(style.size_code, 0);
  }
  // A refusal reports the code the viewer already holds.
  request.byte_value = 9;
  flags(0x1000);
  f.viewer()->abort_status = ZK_ERR_RESOURCE_MISSING;
  EXPECT_EQ(apply(), ZK_ERR_RESOURCE_MISSING);
}

TEST_F(Settings, AFailingSetterEndsTheRequestWithItsCodeAndKeepsWhatChanged) {
  request.word_a = 2;
  request.font_name = const_cast<uint16_t*>(u16(u"Gothic"));
  request.word_d = 3;
  // The rows do not run in the order of their bits: the face, 0x400, comes before the size, 0x200,
  // so the size is never reached here.
  flags(0x10 | 0x400 | 0x200);
  {
    // Keeps the pool full until the block ends; the checks after it run with the pool as before.
    zktest::PoolFill full(f.pool());  // the face's copy cannot be made
    EXPECT_EQ(apply(), ZK_ERR_NO_MEMORY);
  }
  EXPECT_EQ(style.level_a, 2);
  EXPECT_EQ(style.face_name, nullptr);
  EXPECT_EQ(style.size_code, 0);  // after the failing row
  // The output is valid even when the call fails, so a caller that ignores it then would miss the
  // change to level A.
  EXPECT_EQ(layout, 1);           // level A did change
  // 0x10, 0x200 and 0x400 are all still set, including the flag of level A, which was applied.
  EXPECT_EQ(flags(), 0x610u);
  EXPECT_EQ(cmd_apply_settings_request(f.ctx(), &document, &style, nullptr, &layout, &direction),
            ZK_ERR_ARGUMENT);
  EXPECT_EQ(cmd_apply_settings_request(f.ctx(), &document, nullptr, &request, &layout, &direction),
            ZK_ERR_ARGUMENT);
  request.type = 14;
  EXPECT_EQ(apply(), ZK_ERR_WRONG_TYPE);
}

TEST_F(Settings, FaceNameChangeIsJudgedByTheStoredName) {
  flags(0x400);
  request.font_name = const_cast<uint16_t*>(u16(u"Mincho"));
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(layout, 1);
  // An equal name in another buffer is no change.
  std::u16string same = u"Mincho";
  request.font_name = const_cast<uint16_t*>(u16(same));
  flags(0x400);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(layout, 0);
  // A request without a name leaves the face alone.
  request.font_name = nullptr;
  flags(0x400);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(layout, 0);
  EXPECT_EQ(eng_wcscmp(style.face_name, u16(u"Mincho")), 0);
  // A name that cannot be stored: its code, and the old name stays.
  request.font_name = const_cast<uint16_t*>(u16(u"Gothic"));
  flags(0x400);
  {
    zktest::PoolFill full(f.pool());
    EXPECT_EQ(apply(), ZK_ERR_NO_MEMORY);
  }
  // The old name has to survive until the copy of the new one is made; giving it up first would
  // leave the style without a face here.
  EXPECT_EQ(eng_wcscmp(style.face_name, u16(u"Mincho")), 0);
  eng_pool_free(f.pool(), style.host_face);
  style.host_face = nullptr;
}

TEST_F(Settings, TheLimitFollowsTheStyleAndTheComposedFlow) {
  // Builds the chain from the document's current item to its flow and composition, so that a limit
  // in the request can reach a flow that is already composed.
  ZkFlowRecord flow{};
  CompositionState composition{};
  SectionItem item{};
  SectionItem* items[] = {&item};
  item.flow = &flow;
  document.items = items;
  document.item_count = 1;
  document.current_index = 0;
  flow.comp_state = &composition;
  // The flow already has a limit, so the new one replaces it: 0x4001 becomes 0x4005.
  flow.page_limit = 0x4001;

  request.count = 0x45;
  flags(0x800000);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(flow.page_limit, 0x4005);
  // The word 0 with the switch off stores 0, and a flow without a limit
  // keeps none.
  flow.page_limit = 0;
  request.count = 0x46;
  flags(0x800000);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(flow.page_limit, 0);
  request.count = 0;
  flags(0x800000);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(style.limit[0], 0);
  EXPECT_EQ(style.limit[1], 0);
  // Both slots go from a set limit back to 0, which counts as a change.
  EXPECT_EQ(layout, 1);
  // A style that keeps no limit is left so; switch J still applies.
  style.limit[0] = style.limit[1] = -1;
  request.count = 0x45;
  request.count_flag = 1;
  flags(0x800000);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(style.limit[0], -1);
  EXPECT_EQ(style.switch_j[0], 1);
  // Limit and switch J share the flag 0x800000, so the change reported here comes from the switch
  // alone.
  EXPECT_EQ(layout, 1);
}

TEST_F(Settings, OnlyTheSwitchesEAndFReportNoChange) {
  request.switch_a = 1;
  flags(0x40000);
  EXPECT_EQ(apply(), 0);
  EXPECT_EQ(style.switch_e, 1);
  // A 0 in this output does not mean that the style is unchanged: switch_e has just gone from 0 to
  // 1.
  EXPECT_EQ(layout, 0);
  EXPECT_EQ(direction, 0);
}

}  // namespace

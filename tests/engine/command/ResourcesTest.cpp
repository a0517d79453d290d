// Resources of the open book: the package description file and the
// distribution stamp of a container book, image names and local images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "tests/engine/support/ContainerFile.h"
#include "tests/engine/support/ContentFixture.h"
#include "tests/engine/support/HostFiles.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace {

// Keeps the low byte of each 16-bit unit, so the result is faithful only for single-byte text like
// the strings compared here. A null pointer gives an empty string, so an answer that is missing
// fails the comparison instead of crashing.
std::string narrow(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// Each test points viewer_ at document_, opens a generated container through open_book, and then
// calls the commands with the viewer. TearDown releases whatever the document gathered on the way.
class Resources : public zktest::ContentObjectTest {
 protected:
  // Value initialisation would leave the handle at 0, which TearDown takes for an open book; -1
  // means none.
  Resources() { document_.content_handle = -1; }
  void TearDown() override {
    // Both releases need ctx(), so they come before the base class's TearDown.
    if (document_.navigation) lay_navrec_free(ctx(), document_.navigation);
    document_.navigation = nullptr;
    if (document_.content_handle >= 0) {
      EXPECT_EQ(bvf_handle_close(document_.content_handle, ctx()), 0);
    }
    ContentObjectTest::TearDown();
  }

  // A container book with the members given, opened as the document's content.
  void open_book(const std::string& file, const std::vector<bvfwriter::Member>& members,
                 const std::vector<bvfwriter::Revision>& revisions) {
    bvfwriter::Container c = bvfwriter::SampleBook(220);
    // The given members go behind those SampleBook already has, so their order in the directory is
    // the order of the vector.
    for (const bvfwriter::Member& m : members) c.members.push_back(m);
    c.revisions = revisions;
    std::vector<uint16_t> p = zktest::write_container_file(file, c);
    document_.content_handle = bvf_handle_open(p.data(), ctx());
    ASSERT_GE(document_.content_handle, 0);
  }

  DocumentRecord document_{};
  ViewerRecord viewer_{};
};

TEST_F(Resources, ThePackageFileIsTheFirstOpfMemberAndNeedsRoomForItsWholeSize) {
  viewer_.document = &document_;
  // A start value other than 0 proves that the call writes the size even without a package.
  uint32_t size = 9;
  EXPECT_EQ(cmd_pkg_opf_size(ctx(), &viewer_, &size), 0);  // no package: 0 and nothing
  EXPECT_EQ(size, 0u);

  const std::string opf = "<package/>";
  // The capital extension shows that the search ignores case. The second .opf member has different
  // contents, so picking the wrong one would show in both size and text.
  bvfwriter::Member package, other;
  package.name = "content.OPF";
  package.data.assign(opf.begin(), opf.end());
  other.name = "other.opf";
  other.data = {1, 2};
  // Past the first group of the directory (32 entries a group).
  std::vector<bvfwriter::Member> members(40);
  for (size_t i = 0; i < members.size(); ++i) {
    members[i].name = "page" + std::to_string(i) + ".txt";
    members[i].data = {uint8_t(i)};
  }
  members.push_back(package);
  members.push_back(other);
  open_book("package.zbf", members, {});
  ASSERT_EQ(cmd_pkg_opf_size(ctx(), &viewer_, &size), 0);
  // The reported size is four more than the contents: 10 characters give 14. The read below still
  // succeeds with exactly 10 bytes, and a buffer of 9 is refused rather than filled in part.
  EXPECT_EQ(size, opf.size() + 4);
  std::vector<uint8_t> exact(opf.size()), short_one(opf.size() - 1);
  ASSERT_EQ(cmd_pkg_opf_read(ctx(), &viewer_, exact.data(), static_cast<uint32_t>(exact.size())), 0);
  EXPECT_EQ(std::string(exact.begin(), exact.end()), opf);
  EXPECT_EQ(cmd_pkg_opf_read(ctx(), &viewer_, short_one.data(), static_cast<uint32_t>(short_one.size())), -255);
  EXPECT_EQ(cmd_pkg_opf_size(ctx(), nullptr, &size), -255);
}

TEST_F(Resources, TheStampIsTheBooksLastNavigationEntryReadOnce) {
  viewer_.document = &document_;
  bvfwriter::Revision stamp;
  stamp.type = 4;
  stamp.first = "Distributed by us";
  // The default revision comes first, so an answer of kind 4 can only come from the last entry.
  open_book("stamp.zbf", {}, {bvfwriter::Revision{}, stamp});
  int32_t kind = 0;
  uint16_t *first = nullptr, *second = nullptr;
  ASSERT_EQ(cmd_doc_get_stamp(ctx(), &viewer_, &kind, &first, &second), 0);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(narrow(first), "Distributed by us");
  // The test sets no second string itself, so this expectation depends on a value defined outside
  // it and must change with it.
  EXPECT_EQ(narrow(second), "2026-12-31T12:30:15+09:00");
  // The caller owns both strings; they go back to the pool before the next call overwrites the
  // pointers.
  eng_pool_free(&ctx()->globals->pool, first);
  eng_pool_free(&ctx()->globals->pool, second);
  // The first call leaves the navigation record in the document. The same pointer after the second
  // call shows that it was reused, and TearDown frees it.
  NavRecord* loaded = document_.navigation;
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(cmd_doc_get_stamp(ctx(), &viewer_, &kind, &first, &second), 0);
  EXPECT_EQ(document_.navigation, loaded);
  eng_pool_free(&ctx()->globals->pool, first);
  eng_pool_free(&ctx()->globals->pool, second);
}

TEST_F(Resources, ABookWithoutAStampAnswersKindZero) {
  viewer_.document = &document_;
  open_book("nostamp.zbf", {}, {});
  int32_t kind = 7;
  uint16_t *first = nullptr, *second = nullptr;
  ASSERT_EQ(cmd_doc_get_stamp(ctx(), &viewer_, &kind, &first, &second), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

TEST_F(Resources, ImageNamesArePlainOrAMemberOfACompositeFile) {
  struct Case {
    const char* name;
    int32_t result, composite, kind;
    const char* file;
    uint16_t code;
  } cases[] = {
      {"cover.png", 0, 0, 0, nullptr, 0},
      {"photo.jpg", 0, 0, 2, nullptr, 0},
      {"cover.png#0001", 0, 0, 0, nullptr, 0},  // the part after '#' is not read
      {"pages#00ff", 0, 1, -1, "pages", 0x00FF},
      {"pages#ABCD#rest", 0, 1, -1, "pages", 0xABCD},
      {"pages#0g01", -255, 1, -1, nullptr, 0},
      {"pages#001", -255, 1, -1, nullptr, 0},
      {"pages", -255, 1, -1, nullptr, 0},
      {"cover.PNG", -255, 1, -1, nullptr, 0},  // exact compare
  };
  // A composite name needs four hex digits after the first '#': "pages#ABCD#rest" gives file
  // "pages" and code 0xABCD, while "0g01" has a bad digit and "001" is too short. Refused names
  // still report composite 1, but leave file null and code 0.
  for (const Case& c : cases) {
    char* file = nullptr;
    uint16_t code = 0;
    int32_t composite = -1, kind = -1;
    EXPECT_EQ(cmd_image_name_parse(ctx(), c.name, &file, &code, &composite, &kind), c.result) << c.name;
    EXPECT_EQ(composite, c.composite) << c.name;
    // A kind of -1 in the table means that the value is not checked.
    if (c.kind >= 0) {
      EXPECT_EQ(kind, c.kind) << c.name;
    }
    EXPECT_EQ(code, c.code) << c.name;
    if (c.file) {
      ASSERT_NE(file, nullptr) << c.name;
      EXPECT_STREQ(file, c.file);
    } else {
      EXPECT_EQ(file, nullptr) << c.name;
    }
    eng_pool_free(&ctx()->globals->pool, file);
  }
}

TEST_F(Resources, ALocalImageKindComesFromItsExtension) {
  struct Case {
    const char* name;
    int32_t kind;
  } cases[] = {{"photo.JPEG", 2}, {"a.jpeg", 2}, {"b.JPG", 2}, {"c.jpg", 2}, {"d.png", 0}, {"e.PNG", 0},
               {"photo.gif", -255}, {"/photos/jpgs/a.png", 0}, {"jpg", -255}, {"a.png.txt", -255}};
  // Here upper and lower case both pass, unlike in the name parser. Only the end of the name
  // counts: "jpgs" in a directory is ignored, "a.png.txt" is refused, and so is "jpg" without a
  // dot.
  for (const Case& c : cases) EXPECT_EQ(cmd_local_image_kind(c.name), c.kind) << c.name;
}

}  // namespace

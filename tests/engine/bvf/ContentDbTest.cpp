/*
 * Checks how a book's database part is opened, read and freed: the root database becomes a view
 * and contents list, the image database becomes pages with levels, and side files become size
 * lists and rotation tables. A test puts members into the shared book map, with databases built
 * from SQL text by make_db, then calls bvf_dbpart_open or one of the loaders. The results hang on
 * doc_ or on a returned ImageBook, which the tests free. Failing loads must return their code,
 * leave the output null and keep pool use unchanged.
 */
#include <string>
#include <vector>

#include "tests/engine/bvf/ImageBookFixture.h"

namespace {

using zktest::book;
using zktest::make_db;

// Wraps the calls so that a test states little more than its rows.
class ContentDbTest : public zktest::ImageBookTest {
 protected:
  // Opens the book with mode 1 and gives the view list (null when none).
  int open_db() { return bvf_dbpart_open(ctx(), &doc_, 1); }
  // A failed open or a freed state leaves no state at all, while mode 0 leaves a state without a
  // view list; both give null here.
  ViewList* views() { return state() ? state()->view_list : nullptr; }

  std::string bigimage(const std::string& rows) {
    return make_db(std::string(zktest::kImageSchema) + rows);
  }
  // Loads "img/BigImage.db" for a view of that directory.
  int load_pages(const std::string& db, ImageBook** out, int direction = 0) {
    // The member name is the view's directory, a slash and "BigImage.db". The entry stays in the
    // map after the call until a test replaces or erases it.
    book["img/BigImage.db"] = db;
    std::vector<uint16_t> dir = zktest::u16("img");
    ViewRecord view{};
    // The view borrows the buffer of a local vector, so it serves this one call only.
    view.directory = dir.data();
    view.direction = direction;
    return bvf_pageset_load(ctx(), &doc_, &view, out);
  }
};

// Both tables are filled in falling order of id, 7 then 2 and 9 then 3. Index 0 must therefore be
// the row inserted last in each list.
TEST_F(ContentDbTest, RootDatabaseGivesViewsAndContentsInQueryOrder) {
  book["kjroot.db"] = make_db(std::string(zktest::kViewSchema) + zktest::kContentSchema +
                              "insert into tbl_viewID values(7, 0, 'text', 1, 2, 3, 0, 'T', 5, 'kvf:2.0');"
                              "insert into tbl_viewID values(2, 2, 'bilder/ü', 4, 5, 6, 1, 'B', -1, null);"
                              "insert into tbl_contentlist values(9, 1, 'Zwei', '12', 4);"
                              "insert into tbl_contentlist values(3, 1, '', null, 4);");
  uint32_t before = pool_used();
  ASSERT_EQ(open_db(), 0);
  ViewList* list = views();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->view_count, 2u);
  // Ordered by view_id: the image view (2) comes first.
  ViewRecord* first = list->views[0];
  EXPECT_EQ(first->column0, 2);
  EXPECT_EQ(first->type, 2);
  // The directory is converted to UTF-16: eight characters and the terminator make the nine units
  // compared.
  EXPECT_EQ(std::vector<uint16_t>(first->directory, first->directory + 9), zktest::u16("bilder/ü"));
  EXPECT_EQ(first->direction, 1);
  EXPECT_EQ(first->version, nullptr);  // a NULL version is accepted
  EXPECT_EQ(list->views[1]->column3, 1);
  EXPECT_EQ(list->views[1]->version[0], u'k');
  // The sum runs over both views, 5 + -1.
  EXPECT_EQ(list->column8_sum, 4);
  ASSERT_EQ(list->content_count, 2u);
  EXPECT_STREQ(list->contents[0]->title, "");
  EXPECT_STREQ(list->contents[0]->page_text, "");  // NULL copies as empty
  EXPECT_STREQ(list->contents[1]->title, "Zwei");
  EXPECT_STREQ(list->contents[1]->page_text, "12");
  EXPECT_EQ(state()->image_part, 1);
  EXPECT_EQ(doc_.kind, 1u);  // an image book: its redraws come here
  EXPECT_GT(pool_used(), before);
  // Freeing the state must release the lists, their records and their texts together, which the
  // return to the earlier pool use shows.
  bvf_db_state_free(ctx(), &doc_);
  EXPECT_EQ(pool_used(), before);
}

// The document is opened twice without a free in between: first for the side files only, then with
// the views. The second open must work on a document that already has a state.
TEST_F(ContentDbTest, EmptyContentsAndModeZero) {
  book["kjroot.db"] = zktest::root_db(0, 0);
  ASSERT_EQ(bvf_dbpart_open(ctx(), &doc_, 0), 0);
  EXPECT_EQ(views(), nullptr);  // side files only
  ASSERT_EQ(open_db(), 0);
  ASSERT_NE(views(), nullptr);
  EXPECT_EQ(views()->content_count, 0u);
  // No rows means no array is kept, so a caller has to go by the count.
  EXPECT_EQ(views()->contents, nullptr);
  EXPECT_EQ(state()->image_part, 0);
  int32_t flag = 7;
  EXPECT_EQ(bvf_db_part_is_type2(ctx(), &doc_, &flag), 0);
  EXPECT_EQ(flag, 0);
}

// Each case must fail as a whole. A NULL version is accepted in the test above, but an empty
// version text is not, and a missing content table fails even with a good view table.
TEST_F(ContentDbTest, BadRootDatabasesFailAndLeaveNothing) {
  std::string schema = std::string(zktest::kViewSchema) + zktest::kContentSchema;
  struct Case {
    const char* what;
    std::string db;
    int result;
  } cases[] = {
      {"empty version text", make_db(schema + "insert into tbl_viewID values(1,0,'d',0,0,0,0,'L',0,'');"), -255},
      {"empty directory", make_db(schema + "insert into tbl_viewID values(1,0,'',0,0,0,0,'L',0,null);"), -255},
      {"NULL label", make_db(schema + "insert into tbl_viewID values(1,0,'d',0,0,0,0,null,0,null);"), -255},
      {"no content table", make_db(zktest::kViewSchema), -255},
      // A view of the book's own making is never run.
      {"view instead of a table",
       make_db(std::string(zktest::kContentSchema) +
               "create table t(view_id, b, c, d, e, f, g, h, i, j);"
               "create view tbl_viewID as select * from t;"),
       -255},
      {"not a database", std::string(4096, 'x'), -255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    book["kjroot.db"] = c.db;
    uint32_t before = pool_used();
    EXPECT_EQ(open_db(), c.result);
    // Since a failure leaves no state on the document, the next case can open it without a free.
    EXPECT_EQ(doc_.db_state, nullptr);
    EXPECT_EQ(pool_used(), before);
  }
  // A book without a root database opens with no views.
  book.erase("kjroot.db");
  EXPECT_EQ(open_db(), 0);
  EXPECT_EQ(views(), nullptr);
}

// Rows are read in the order of their order column, and neighbours with the same key form one
// page. Keys 10, 10, 11, 10 thus give three pages, with two levels, one and one.
TEST_F(ContentDbTest, ImageRowsGroupIntoPagesAndLevels) {
  ImageBook* ib = nullptr;
  // Columns: id, b, key, d, width, height, colour, spread, kind, file, k, order, level.
  ASSERT_EQ(load_pages(bigimage("insert into tbl_bigimage values(0,0,10,0,100,150,16711935,1,3,'p1s.jpg',null,1,0);"
                                "insert into tbl_bigimage values(0,0,10,0,400,600,255,1,0,'p1l.jpg',null,1,1);"
                                "insert into tbl_bigimage values(0,0,11,0,100,150,null,2,9,'p2.jpg',null,2,0);"
                                "insert into tbl_bigimage values(0,0,10,0,100,150,null,0,1,'p3.jpg',null,3,0);"),
                       &ib, 1),
            0);
  ASSERT_NE(ib, nullptr);
  ASSERT_EQ(ib->page_count, 3);  // key 10 comes back after key 11: a page of its own
  EXPECT_EQ(ib->direction, 1);
  // The image book points at the document's current section item and holds no copy, so the item
  // has to outlive it.
  EXPECT_EQ(ib->item, &item_);
  EXPECT_EQ(ib->zoom_num, 100);
  EXPECT_EQ(ib->zoom_den, 100);
  EXPECT_EQ(ib->partner, -1);
  ImagePage* p1 = ib->pages[0];
  ASSERT_EQ(p1->level_count, 2);
  ASSERT_NE(p1->background, nullptr);  // the first row of the page decides
  // 16711935 is 0xFF00FF, stored as red, green and blue bytes. The second row's 255 is not used,
  // because the page already has its colour.
  EXPECT_EQ(p1->background[0], 0xFF);
  EXPECT_EQ(p1->background[1], 0x00);
  EXPECT_EQ(p1->background[2], 0xFF);
  EXPECT_EQ(p1->spread, 1);
  EXPECT_EQ(p1->levels[1]->width, 400);
  EXPECT_EQ(p1->levels[1]->height, 600);
  // The stored path is the view's directory joined to the file column, ready for use as a member
  // name.
  EXPECT_STREQ(p1->levels[0]->ref->path, "img/p1s.jpg");
  EXPECT_EQ(p1->levels[1]->ref->width, 400);
  // Kind: column 8 of 3 on the first row gives 0, 0 gives 2 and then 9 keeps it, 1 gives 0.
  EXPECT_EQ(p1->levels[0]->ref->kind, 0);
  EXPECT_EQ(p1->levels[1]->ref->kind, 2);
  // This row has 9 in the kind column and takes over the 2 of the row before it, even though it
  // starts a new page.
  EXPECT_EQ(ib->pages[1]->levels[0]->ref->kind, 2);
  EXPECT_EQ(ib->pages[1]->background, nullptr);
  EXPECT_EQ(ib->pages[2]->levels[0]->ref->kind, 0);
  EXPECT_EQ(ib->pages[2]->spread, 0);
  EXPECT_EQ(bvf_pageset_free(ctx(), ib), 0);

  // A table without rows is a success with no pages, unlike an absent member, which gives -2.
  ASSERT_EQ(load_pages(bigimage(""), &ib), 0);
  EXPECT_EQ(ib->page_count, 0);
  EXPECT_EQ(ib->pages, nullptr);
  bvf_pageset_free(ctx(), ib);
}

// Two of the cases begin with a good row, so the failure comes when a page already exists and has
// to be given back.
TEST_F(ContentDbTest, BadImageRowsFailAndLeaveNothing) {
  const char* row = "insert into tbl_bigimage values(0,0,1,0,10,10,null,0,1,'a.jpg',null,1,0);";
  struct Case {
    const char* what;
    std::string rows;
  } cases[] = {
      {"kind 2", std::string(row) + "insert into tbl_bigimage values(0,0,2,0,10,10,null,0,2,'b.jpg',null,2,0);"},
      {"absolute path", "insert into tbl_bigimage values(0,0,1,0,10,10,null,0,1,'/etc/passwd',null,1,0);"},
      {"parent directory", std::string(row) + "insert into tbl_bigimage values(0,0,2,0,1,1,null,0,1,'../k.db',null,2,0);"},
      {"backslash", "insert into tbl_bigimage values(0,0,1,0,10,10,null,0,1,'x\\..\\y',null,1,0);"},
      {"no name", "insert into tbl_bigimage values(0,0,1,0,10,10,null,0,1,null,null,1,0);"},
  };
  ImageBook* ib = nullptr;
  // A view directory outside the book is not read at all.
  std::vector<uint16_t> up = zktest::u16("../img");
  ViewRecord outside{};
  outside.directory = up.data();
  // The member exists under exactly this name, so the -2 comes from refusing the directory and not
  // from finding nothing.
  book["../img/BigImage.db"] = bigimage(row);
  EXPECT_EQ(bvf_pageset_load(ctx(), &doc_, &outside, &ib), -2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t before = pool_used();
    // This pointer hides the outer one and starts as a non-null value that must not be used. The
    // null check below thus proves that a failing load clears its output.
    ImageBook* ib = reinterpret_cast<ImageBook*>(1);
    EXPECT_EQ(load_pages(bigimage(c.rows), &ib), -255);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(pool_used(), before);
  }
  book.erase("img/BigImage.db");
  std::vector<uint16_t> dir = zktest::u16("img");
  ViewRecord view{};
  view.directory = dir.data();
  EXPECT_EQ(bvf_pageset_load(ctx(), &doc_, &view, &ib), -2);
  doc_.current_index = -1;
  EXPECT_EQ(load_pages(bigimage(row), &ib), -255);  // no current section item
}

// ------------------------------------------------------------ side files

TEST_F(ContentDbTest, SizeListLinesSplitAtTheFirstComma) {
  book["original_size_file_list.csv"] = "a.jpg,A.jpg\r\n\r\n\nb.jpg,x,y.jpg\rnocomma\n\r,empty-name\nc.jpg,";
  ASSERT_EQ(bvf_dbpart_open(ctx(), &doc_, 0), 0);
  std::vector<std::string> names, replacements;
  // The two lists run side by side: item i of one belongs to item i of the other, so one count
  // serves both.
  for (uint32_t i = 0; i < state()->size_names.count; ++i) {
    names.push_back(static_cast<char*>(state()->size_names.items[i]));
    replacements.push_back(static_cast<char*>(state()->size_replacements.items[i]));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "", "c.jpg"}));
  EXPECT_EQ(replacements, (std::vector<std::string>{"A.jpg", "x,y.jpg", "empty-name", ""}));
  // The work directory is the book path cut at its last slash.
  EXPECT_EQ(std::vector<uint16_t>(state()->work_dir, state()->work_dir + eng_wcslen(state()->work_dir) + 1),
            zktest::u16("/books/shelf"));
}

// Bytes are pushed one by one because the tables contain zeros, at which a plain string literal
// would end. A table is a section count, then for each section a type, a fill byte, a two-byte
// entry count and entries of a two-byte character and a value, low byte first. In {1, 0, 0, 1, 0,
// 0x01, 0x30, 0} a single type 0 section gives U+3001 the value 0.
std::string rotation(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST_F(ContentDbTest, RotationTablesStartFromTheDefaultsAndTakeTheSections) {
  // Both lambdas fetch the tables from the state at each call, so they see what the latest load
  // left.
  auto cls = [&](uint16_t c) { return eng_char_class_book(state()->rotation_class, c); };
  auto flag = [&](uint16_t c) { return eng_char_class_book(state()->rotation_flags, c); };
  // No member: the built-in tables.
  ASSERT_EQ(bvf_dbpart_open(ctx(), &doc_, 0), 0);
  EXPECT_EQ(cls('A'), 1);
  EXPECT_EQ(cls(0x3001), 48);
  EXPECT_EQ(cls(0x30FC), 9);
  EXPECT_EQ(cls(0x3063), 16);
  EXPECT_EQ(cls(0x201C), 80);
  EXPECT_EQ(cls(0x201D), 148);
  EXPECT_EQ(cls(0x3042), 0);
  EXPECT_EQ(flag('('), 1);
  EXPECT_EQ(flag('A'), 0);
  EXPECT_EQ(flag(0x3001), 48);

  // Type 0 entry: U+3001 upright; the flag table keeps its defaults.
  book["rotation.tbl"] = rotation({1, 0, 0, 1, 0, 0x01, 0x30, 0});
  ASSERT_EQ(bvf_rotation_load(ctx(), &doc_, "rotation.tbl"), 0);
  EXPECT_EQ(cls(0x3001), 0);
  EXPECT_EQ(flag('('), 1);

  // Two type-1 sections: the second fill erases the first one's entry.
  book["rotation.tbl"] = rotation({2, 1, 7, 1, 0, 'A', 0, 3, 1, 5, 1, 0, 'B', 0, 4});
  ASSERT_EQ(bvf_rotation_load(ctx(), &doc_, "rotation.tbl"), 0);
  EXPECT_EQ(flag('A'), 5);
  EXPECT_EQ(flag('B'), 4);
  // The fill also replaces defaults: the bracket had 1 and now has the second section's 5.
  EXPECT_EQ(flag('('), 5);
  EXPECT_EQ(cls(0x3001), 48);  // the class table starts again from its default

  // No sections: both defaults.
  book["rotation.tbl"] = rotation({0});
  ASSERT_EQ(bvf_rotation_load(ctx(), &doc_, "rotation.tbl"), 0);
  // Back to 0 after the 5 of the load before, since each load starts from the defaults and not
  // from the tables in place.
  EXPECT_EQ(flag('A'), 0);
  EXPECT_EQ(flag('('), 1);

  // A bad type stops with the sections before it applied; so does a
  // member cut short inside an entry.
  book["rotation.tbl"] = rotation({2, 0, 0, 1, 0, 'A', 0, 9, 2, 0, 0, 0});
  EXPECT_EQ(bvf_rotation_load(ctx(), &doc_, "rotation.tbl"), -255);
  EXPECT_EQ(cls('A'), 9);
  // Two entries are announced, but the second has only one of its three bytes. B is already
  // applied at that point, and C keeps its default 1.
  book["rotation.tbl"] = rotation({1, 0, 0, 2, 0, 'B', 0, 7, 'C'});
  EXPECT_EQ(bvf_rotation_load(ctx(), &doc_, "rotation.tbl"), -255);
  EXPECT_EQ(cls('B'), 7);
  EXPECT_EQ(cls('C'), 1);
}

// The rotation member is erased between the two opens, so the second book gets the built-in
// tables. The first must still answer 9, which holds only if each state has tables of its own.
TEST_F(ContentDbTest, TwoOpenBooksKeepTheirOwnTables) {
  book["rotation.tbl"] = rotation({1, 0, 0, 1, 0, 'A', 0, 9});
  ASSERT_EQ(bvf_dbpart_open(ctx(), &doc_, 0), 0);
  DocumentRecord other{};
  std::vector<uint16_t> path = zktest::u16("plain.zbf");
  other.path = path.data();
  other.content_kind = 1;
  book.erase("rotation.tbl");
  ASSERT_EQ(bvf_dbpart_open(ctx(), &other, 0), 0);
  EXPECT_EQ(eng_char_class_book(state()->rotation_class, 'A'), 9);
  EXPECT_EQ(eng_char_class_book(other.db_state->rotation_class, 'A'), 1);
  EXPECT_EQ(other.db_state->work_dir[0], u'p');  // no separator: the path whole
  // This document is local to the test, so its state is freed here, while the path it points to
  // still exists.
  bvf_db_state_free(ctx(), &other);
}

// Without an open database the call still succeeds and reports that there is no direction.
// Otherwise column 6 decides: 1 gives 1, and the other values tried, 0 and 5, give 2. Both outputs
// start at 9 to show that they are written.
TEST_F(ContentDbTest, PartDirectionOfTheFirstView) {
  uint32_t has = 9;
  uint16_t direction = 9;
  EXPECT_EQ(bvf_db_part_direction(ctx(), &doc_, &has, &direction), 0);
  EXPECT_EQ(has, 0u);
  for (auto [column6, expected] : {std::pair{1, 1}, {0, 2}, {5, 2}}) {
    book["kjroot.db"] = zktest::root_db(column6);
    ASSERT_EQ(open_db(), 0);
    EXPECT_EQ(bvf_db_part_direction(ctx(), &doc_, &has, &direction), 0);
    EXPECT_EQ(has, 1u);
    EXPECT_EQ(direction, expected);
    bvf_db_state_free(ctx(), &doc_);
  }
}

}  // namespace

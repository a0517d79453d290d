// Books written by the book writer, served from memory to the engine, and a
// document with one section item to open them into.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/EngineFixture.h"
#include "tools/bookwriter/BookWriter.h"
#include "tools/bookwriter/ServedBook.h"

namespace zktest {

inline auto& book_files = zktools::served_book;

class BookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    book_files.clear();
    f_.globals()->book_resources = &zktools::kServedBook;
    doc_ = std::make_unique<DocumentRecord>();
    doc_->book_file = 5;
    doc_->item_slot[0] = &item_;
    doc_->items = doc_->item_slot;
    doc_->item_count = 1;
    doc_->current_index = 0;
    item_ = SectionItem{};
    item_.document = doc_.get();
    f_.viewer()->document = doc_.get();
    eng_ptrarray_init(f_.ctx(), &doc_->book_files, 4, 4);
  }
  void serve(zktools::BookWriter& w) { book_files = w.finish(); }
  // A cursor at a label of a served file (the file joins the document's list).
  ObjCursor at(zktools::BookWriter& w, const std::string& file, const std::string& label) {
    ObjFileRecord* r = nullptr;
    EXPECT_EQ(obj_file_find_or_open(f_.ctx(), &doc_->book_files, file.c_str(), 5, &r), 0);
    return ObjCursor{r, w.file(file).offset_of(label)};
  }
  ZkEngineContext* ctx() { return f_.ctx(); }

  EngineFixture f_;
  std::unique_ptr<DocumentRecord> doc_;
  SectionItem item_{};
};

}  // namespace zktest

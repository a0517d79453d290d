// A plain-text book written by the test in Shift_JIS, opened through the
// base's book opener into the markup fixture's document, with helpers that
// read the composed lines back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"
#include "tests/engine/support/HostFiles.h"

namespace zktest {

class PlainBookFixture : public MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    settings_.ruby_notation = 2;
    ASSERT_EQ(doc_item_set_geometry(item_, 0, 0, 400, 300), 0);
    dir_ = temp_dir();
  }
  void TearDown() override {
    close();
    MarkupFixture::TearDown();
  }

  // Writes the bytes as a book file and opens it; the flow is the book's.
  int open(const std::string& bytes, const char* name = "book.txt") {
    close();
    const std::string path = dir_ + "/" + name;
    write_file(path, bytes);
    path_ = u16(path);
    doc_->path = path_.data();
    doc_->content_kind = 2;
    int r = eng_book_open(f_.ctx(), doc_.get(), 0);
    book_ = r == 0 ? static_cast<ZkFlowRecord*>(item_->flow) : nullptr;
    return r;
  }
  void close() {
    if (!book_) return;
    if (book_->comp_state) {
      EXPECT_EQ(lay_compstate_free(f_.ctx(), book_->comp_state), 0);
      book_->comp_state = nullptr;
    }
    eng_flow_free(f_.ctx(), book_);
    EXPECT_EQ(lay_plain_source_free(f_.ctx(), doc_->text_reader), 0);
    doc_->text_reader = nullptr;
    item_->content = nullptr;
    item_->flow = nullptr;
    book_ = nullptr;
    doc_->path = nullptr;
    doc_->content_kind = 1;
  }

  PlainTextSource* source() { return doc_->text_reader; }
  ZkPtrArray* book_lines() { return book_ && book_->comp_state ? book_->comp_state->lines : nullptr; }
  LineRecord* book_line(uint32_t i) { return static_cast<LineRecord*>(book_lines()->items[i]); }

  // Composes the whole book forwards from its first source line.
  void compose_all() {
    LineRecord* line = nullptr;
    ASSERT_EQ(lay_flow_compose_to(f_.ctx(), 0, book_, 0, 0, nullptr, &line), 0);
    int r = 1;
    while (r == 1) ASSERT_GE(r = lay_flow_compose_more(f_.ctx(), book_, 1), 0);
  }

  std::vector<std::string> book_texts() {
    std::vector<std::string> out;
    for (uint32_t i = 0; book_lines() && i < book_lines()->count; ++i)
      out.push_back(text_of(book_line(i)->runs.items));
    return out;
  }

  // The ruby groups of the composed lines as "base|reading".
  std::vector<std::string> rubies() {
    std::vector<std::string> out;
    for (uint32_t i = 0; book_lines() && i < book_lines()->count; ++i) {
      const ZkPtrArray& runs = book_line(i)->runs.items;
      for (uint32_t k = 0; k < runs.count; ++k) {
        auto* n = static_cast<const ContentNode*>(runs.items[k]);
        if (n->kind != NODE_RUBY) continue;
        auto* g = reinterpret_cast<const GroupNode*>(n);
        out.push_back(text_of(g->children) + "|" + text_of(g->ruby));
      }
    }
    return out;
  }

  std::string dir_;
  std::vector<uint16_t> path_;
  ZkFlowRecord* book_ = nullptr;
};

}  // namespace zktest

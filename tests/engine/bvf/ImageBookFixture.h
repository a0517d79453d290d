// Database-backed books for the tests: SQLite databases made in memory and
// handed to the engine as members of a memory book.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/bvf/BvfFixture.h"
#include "tests/engine/support/ComposeFakes.h"
#include "tests/engine/support/FlowOpFakes.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tests/engine/support/SqliteBytes.h"
#include "tools/qxwriter/QxPageImages.h"

namespace zktest {

// The bytes of a database made by running the script.
inline std::string make_db(const std::string& script) {
  std::string error;
  std::string bytes = sqlite_bytes(script, &error);
  if (!error.empty()) ADD_FAILURE() << error;
  return bytes;
}

inline const char* kViewSchema =
    "create table tbl_viewID(view_id integer, type integer, dir text, a integer, b integer, c integer,"
    " direction integer, label text, weight integer, version text);";
inline const char* kContentSchema =
    "create table tbl_contentlist(content_list_id integer, b integer, title text, page text, e integer);";
inline const char* kImageSchema =
    "create table tbl_bigimage(id integer, b integer, page_key integer, d integer, width integer,"
    " height integer, colour integer, spread integer, kind integer, file text, k text,"
    " dsp_order integer, level integer);";

// One image view "img" with direction and the rows of its pages.
inline std::string root_db(int direction = 0, int type = 2) {
  return make_db(std::string(kViewSchema) + kContentSchema + "insert into tbl_viewID values(1, " +
                 std::to_string(type) + ", 'img', 0, 0, 0, " + std::to_string(direction) +
                 ", 'L', 3, null);");
}

// One page of a test book: its spread position, its levels' sizes and its
// background (-1 none).
struct PageSpec {
  int spread = 0;
  std::vector<std::pair<int, int>> levels = {{600, 800}};
  long colour = -1;
};

// The BigImage.db of the pages (JPEG files); level k of page p is
// "p<p>_<k>.jpg".
inline std::string pages_db(const std::vector<PageSpec>& pages) {
  std::string rows = kImageSchema;
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t k = 0; k < pages[p].levels.size(); ++k)
      rows += "insert into tbl_bigimage values(0, 0, " + std::to_string(p) + ", 0, " +
              std::to_string(pages[p].levels[k].first) + ", " + std::to_string(pages[p].levels[k].second) + ", " +
              (pages[p].colour < 0 ? std::string("null") : std::to_string(pages[p].colour)) + ", " +
              std::to_string(pages[p].spread) + ", 0, 'p" + std::to_string(p) + "_" + std::to_string(k) +
              ".jpg', null, " + std::to_string(p) + ", " + std::to_string(k) + ");";
  return make_db(rows);
}

// The image files of the pages in the memory book (headers only).
inline void put_images(const std::vector<PageSpec>& pages) {
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t k = 0; k < pages[p].levels.size(); ++k)
      book["img/p" + std::to_string(p) + "_" + std::to_string(k) + ".jpg"] =
          jpeg_header(uint32_t(pages[p].levels[k].first), uint32_t(pages[p].levels[k].second));
}

// Page p's own colour: fields 24 apart, so that no two pages of a 300-page
// book come near each other through JPEG and 5-6-5.
struct Rgb {
  uint8_t r, g, b;
};
inline Rgb page_colour(int p) {
  return {uint8_t(16 + (p % 10) * 24), uint8_t(16 + (p / 10 % 10) * 24), uint8_t(40 + (p / 100 % 4) * 60)};
}
// A real JPEG of w x h all in page p's colour (made once per page and size).
inline std::string page_jpeg(int p, int w, int h) {
  static std::map<std::tuple<int, int, int>, std::string> made;
  std::string& bytes = made[{p, w, h}];
  if (bytes.empty()) {
    qxwriter::RgbImage image{uint32_t(w), uint32_t(h), 3, qxwriter::Bytes(size_t(w) * size_t(h) * 3)};
    const Rgb c = page_colour(p);
    for (size_t i = 0; i < image.pixels.size(); i += 3) {
      image.pixels[i] = c.r;
      image.pixels[i + 1] = c.g;
      image.pixels[i + 2] = c.b;
    }
    qxwriter::Bytes jpeg = qxwriter::EncodeJpeg(image);
    bytes.assign(jpeg.begin(), jpeg.end());
  }
  return bytes;
}
// Whether a 5-6-5 pixel shows the colour, within one step of each field
// for the JPEG's rounding.
inline bool shows(uint16_t pixel, Rgb c) {
  auto near = [](int got, int want) { return std::abs(got - want) <= 1; };
  return near(pixel >> 11, c.r >> 3) && near((pixel >> 5) & 0x3F, c.g >> 2) && near(pixel & 0x1F, c.b >> 3);
}

// Spread positions 0, 1, 2, 1, 2, ... for n pages.
inline std::vector<PageSpec> spread_pages(int n, std::vector<std::pair<int, int>> levels = {{600, 800}}) {
  std::vector<PageSpec> pages(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pages[size_t(i)] = PageSpec{i == 0 ? 0 : 2 - (i % 2), levels, -1};
  return pages;
}

// A document of one section item over the memory book.
class ImageBookTest : public BvfTest {
 protected:
  ImageBookTest() {
    book.clear();
    f_.globals()->book_resources = &kMemoryBook;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.current_index = 0;
    doc_.content_kind = 1;
    item_.document = &doc_;
    path_ = u16("/books/shelf/comic.zbf");
    doc_.path = path_.data();
    f_.viewer()->document = &doc_;
    reset_flow_fakes();
    reset_fakes();
    // Image loads go through the decode queue to the host stand-in.
    doc_.decode_session = kSession;
    doc_.user_value = &handle_;  // the host's drawing handle
    doc_.writing_mode = 1;       // as the view start leaves it
    doc_.redraw_state = &redraw_;
    item_.image_header = &header_;
    eng_decode_queue_init(&item_.decode_queue);
    f_.register_session(kSession);
  }
  ~ImageBookTest() override {
    eng_decode_queue_release(ctx(), &item_.decode_queue);
    bvf_ib_close(ctx(), &item_);
    bvf_db_state_free(ctx(), &doc_);
    book.clear();
  }
  DbDocumentState* state() { return doc_.db_state; }
  // Loads the pages as the item's image book (direction 1: right-to-left)
  // and lays it out in a view of w x h.
  ImageBook* shelve(const std::vector<PageSpec>& pages, int w, int h, int direction = 0) {
    book["img/BigImage.db"] = pages_db(pages);
    put_images(pages);
    std::vector<uint16_t> dir = u16("img");
    ViewRecord view{};
    view.directory = dir.data();
    view.direction = direction;
    ImageBook* ib = nullptr;
    EXPECT_EQ(bvf_pageset_load(ctx(), &doc_, &view, &ib), 0);
    item_.bvf_record = ib;
    if (ib) {
      EXPECT_EQ(set_view(w, h), 0);
    }
    return ib;
  }
  int set_view(int w, int h) {
    ReqRect rect{1, 0, 0, int16_t(w), int16_t(h)};
    return bvf_ib_set_view(ctx(), &doc_, &rect);
  }

  static constexpr uint32_t kSession = 7;
  int handle_ = 0;
  DocumentRecord doc_{};
  RedrawState redraw_{};
  SectionImageHeader header_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  std::vector<uint16_t> path_;
};

}  // namespace zktest

#pragma once

// Books for the text reader over the real renderer: a Shift_JIS plain-text
// book whose first lines carry ｜base《reading》 ruby, and the page ink the
// tests measure.

#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/Sjis.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "tools/qxwriter/QxWriter.h"

namespace realtext {

// 「｜本山《ほんざん》川」 then 「本山川」, so the first two columns hold the
// same three characters with and without ruby; then generated prose (with
// both ruby notations) filling the pages.
inline std::string rubyBookUtf8(int lines = 200) {
  return "\xEF\xBD\x9C\xE6\x9C\xAC\xE5\xB1\xB1\xE3\x80\x8A\xE3\x81\xBB\xE3\x82\x93\xE3\x81\x96\xE3\x82\x93"
         "\xE3\x80\x8B\xE5\xB7\x9D\n"
         "\xE6\x9C\xAC\xE5\xB1\xB1\xE5\xB7\x9D\n" +
         zktools::generate_plain_book(31, lines).utf8;
}

// A QX text book whose body is a flow book: one markup flow of the same
// first lines (ruby as markup) and generated prose.
inline std::string rubyMarkup(int lines = 60) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>"
      "<p><ruby><rbase>\xE6\x9C\xAC\xE5\xB1\xB1</rbase><rtop>\xE3\x81\xBB\xE3\x82\x93\xE3\x81\x96\xE3\x82\x93"
      "</rtop></ruby>\xE5\xB7\x9D</p><p>\xE6\x9C\xAC\xE5\xB1\xB1\xE5\xB7\x9D</p>";
  const zktools::Book prose = zktools::generate_plain_book(31, lines, 40);
  size_t from = 0;
  // Paragraphs of the visible text, which has no marks.
  const std::string& text = prose.visible;
  while (from < text.size()) {
    const size_t cut = std::min(text.size(), from + 240);
    size_t at = cut;
    while (at < text.size() && (uint8_t(text[at]) & 0xC0) == 0x80) ++at;  // whole characters
    // Each paragraph opens with 山川《やまかわ》, so every page carries ruby.
    xml +=
        "<p><ruby><rbase>\xE5\xB1\xB1\xE5\xB7\x9D</"
        "rbase><rtop>\xE3\x82\x84\xE3\x81\xBE\xE3\x81\x8B\xE3\x82\x8F</rtop></ruby>" +
        text.substr(from, at - from) + "</p>";
    from = at;
  }
  return xml + "</body>\n";
}
inline qxwriter::Bytes qxRubyBook() {
  bvfwriter::Container flow = bvfwriter::SampleBook(230);
  const std::string markup = rubyMarkup();
  for (auto& member : flow.members)
    if (member.name == "flow0001.bvf") member.data.assign(markup.begin(), markup.end());
  const bvfwriter::Bytes body = bvfwriter::WriteContainer(flow);
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "TEXT-RUBY";
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  b.rawBody.assign(body.begin(), body.end());
  b.info[qxwriter::kBookName] = u"\u5C71\u3068\u5DDD";  // 山と川
  return qxwriter::WriteBook(b);
}

inline bool writeSjisBook(const QString& path, const std::string& utf8) {
  const std::string sjis = zktest::to_sjis(utf8);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(sjis.data(), qint64(sjis.size())) == qint64(sjis.size());
}

// Ink: a pixel clearly darker than the white page.
inline bool inked(const QImage& image, int x, int y) {
  return qGray(image.pixel(x, y)) < 160;
}

// Runs of inked columns (x ranges, right to left) within rows [top, bottom).
struct Band {
  int left = 0, right = 0;  // right exclusive
  int top = 0, bottom = 0;  // the ink's rows within the band
};
inline std::vector<Band> columnBands(const QImage& image, int top, int bottom) {
  std::vector<Band> bands;
  Band open{};
  bool inside = false;
  for (int x = image.width() - 1; x >= -1; --x) {
    int first = -1, last = -1;
    if (x >= 0)
      for (int y = top; y < bottom; ++y)
        if (inked(image, x, y)) {
          if (first < 0) first = y;
          last = y;
        }
    if (first >= 0) {
      if (!inside) open = Band{x, x + 1, first, last + 1};
      open.left = x;
      open.top = std::min(open.top, first);
      open.bottom = std::max(open.bottom, last + 1);
      inside = true;
    } else if (inside) {
      bands.push_back(open);
      inside = false;
    }
  }
  return bands;
}

}  // namespace realtext

#include "textreader/ZKLiteralBookPageLayer.h"
#include "textreader/ZKLiteralBookView.h"

namespace realtext {

// A pixel of a page image (from its top) as a top-down point of the view,
// the space of the view's selection and marker calls.
inline platform::Point viewPointOfPixel(const ZKLiteralBookView& view, const ZKLiteralBookPageLayer& page,
                                        double x, double y) {
  // Layers measure from the bottom; the page's pixels and the view's calls
  // from the top.
  const platform::Rect f = page.convertRectToLayer(page.bounds(), view.layer());
  return {f.origin.x + x, view.bounds().height() - f.maxY() + y};
}

// View points (from the top) of a drag over the first `columns` columns of
// ink of the page, from the middle of the first one's first character cell
// to the middle of the last one's last. Ruby columns (narrower than 70% of
// a column of text, at any font size) are left out:
// a press on a reading selects nothing. So is a band over half as wide
// again as a column (a column run together with the running head beside
// it). Nothing when the page has fewer.
inline std::optional<std::pair<platform::Point, platform::Point>> columnDrag(
    const ZKLiteralBookView& view, const ZKLiteralBookPageLayer& page, size_t columns) {
  const QImage image = page.contents().qimage().convertToFormat(QImage::Format_RGB32);
  const std::vector<Band> all = columnBands(image, 0, image.height());
  // A reading is about half as wide as its base, whatever the font size.
  // Readings never outnumber their bases, so the band at three quarters of
  // the widths is a column of text, not a reading nor a merged band.
  std::vector<int> widths;
  for (const Band& b : all) widths.push_back(b.right - b.left);
  std::sort(widths.begin(), widths.end());
  const int column = widths.empty() ? 0 : widths[widths.size() * 3 / 4];
  std::vector<Band> bands;
  for (const Band& b : all)
    if (b.right - b.left > 10 * image.width() / std::max(1.0, page.bounds().width()) &&
        (b.right - b.left) * 10 > column * 7 && (b.right - b.left) * 2 < column * 3)
      bands.push_back(b);
  if (bands.size() < columns || columns == 0) return std::nullopt;
  const Band& first = bands.front();
  const Band& last = bands[columns - 1];
  const double firstCell = (first.right - first.left) / 2.0, lastCell = (last.right - last.left) / 2.0;
  // The image holds device pixels (twice the points at scale 2).
  const double k = image.width() > 0 ? page.bounds().width() / double(image.width()) : 1.0;
  return std::pair{
      viewPointOfPixel(view, page, k * (first.left + first.right) / 2.0, k * (first.top + firstCell)),
      viewPointOfPixel(view, page, k * (last.left + last.right) / 2.0, k * (last.bottom - lastCell))};
}

// Drags over the first `columns` columns of text of the page and makes the
// selection a text marker as the window does for a plain selection. False
// when any step fails.
inline bool markColumns(ZKLiteralBookView& view, const ZKLiteralBookPageLayer& page, size_t columns) {
  const auto drag = columnDrag(view, page, columns);
  if (!drag) return false;
  const auto [start, end] = *drag;
  if (!view.updateSelectionWithStartPoint(start, end)) return false;
  const auto made = view.endSelectionWithStartPoint(start, end);
  if (!made) return false;
  const bool set = view.setMarker(made->index, start, end, 0, 0, made->type);
  view.removeSelection();
  return set;
}

}  // namespace realtext

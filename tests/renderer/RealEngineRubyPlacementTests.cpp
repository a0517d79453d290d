// Where ruby lands on the page, on the real engine and host: plain-text books
// with bracket ruby and a flow book with markup ruby are laid out through
// XmdfRenderer and walked page by page, and every character the host draws
// is reported to an observer with its cell. On every page no two cells share a pixel, no
// cell is cut by the text area, a reading shorter than its base stands
// centred on it, and every base and reading character of the text is drawn
// once, in order, in vertical and in horizontal writing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "renderer/host/DrawObserver.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

// A drawn character in page pixels: its cell (across the line the font
// size, along it the advance) and the part of it the clip let through.
struct DrawnGlyph {
  int32_t code = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  int32_t size = 0;

  DrawnGlyph() = default;
  explicit DrawnGlyph(const HostDrawnChar& c)
      : code(c.code),
        x(c.x),
        y(c.y),
        width(c.horizontal ? c.advance : c.size),
        height(c.horizontal ? c.size : c.advance),
        clipX(c.x + c.clipX),
        clipY(c.y + c.clipY),
        clipWidth(c.clipWidth),
        clipHeight(c.clipHeight),
        size(c.size) {}
};

// Collects what the host draws while it is installed.
struct Collector : HostDrawObserver {
  std::vector<DrawnGlyph> drawn;
  HostDrawObserver* before = nullptr;
  Collector() { before = xsw_set_draw_observer(this); }
  ~Collector() override { xsw_set_draw_observer(before); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  void drewChar(const HostDrawnChar& c) override { drawn.emplace_back(c); }
};

constexpr int kWidth = 600, kHeight = 800;

using realpages::Counted;

// A text with ruby, written as the plain-text notation; what its pages
// must show is kept beside it.
struct RubyText {
  std::string source;       // UTF-8, ｜base《reading》 or kanji《reading》
  std::u32string bases;     // every character shown at the text's size
  std::u32string readings;  // every reading character, in order
  struct Ruby {
    std::u32string base, reading;
  };
  std::vector<Ruby> rubies;

  static std::u32string wide(const std::string& utf8) {
    const QList<uint> units = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    return std::u32string(units.begin(), units.end());
  }
  void text(const std::string& utf8) {
    source += utf8;
    bases += wide(utf8);
  }
  // The bar is written only where the base is not a run of kanji.
  void ruby(const std::string& base, const std::string& reading, bool bar) {
    source += (bar ? "｜" : "") + base + "《" + reading + "》";
    bases += wide(base);
    readings += wide(reading);
    rubies.push_back({wide(base), wide(reading)});
  }
  void lineEnd() { source += "\n"; }
};

// Readings longer than their bases, each followed by a character that
// must not be drawn over: one kanji under five kana, two under seven, one
// kana under four at the bar's base. (A kanji run before the opening mark
// is the base whole, so a kana stands between two groups.)
RubyText longReadings() {
  RubyText t;
  for (int i = 0; i < 8; ++i) {
    t.ruby("海", "うみのそこ", false);
    t.text("山の");
    t.ruby("本川", "ほんかわのまち", false);
    t.text("空は");
    t.ruby("あ", "かきくけ", true);
    t.text("海へ。");
    t.lineEnd();
  }
  return t;
}

// Readings shorter than their bases, one group to a line and the line
// starting with it: one kana over two kanji, two over three, three over
// four.
RubyText shortReadings() {
  RubyText t;
  const char* bases[] = {"本山", "本山川", "本山川海"};
  const char* readings[] = {"ほ", "ほん", "ほんか"};
  for (int i = 0; i < 3; ++i) {
    t.ruby(bases[i], readings[i], false);
    t.text("は空へ。");
    t.lineEnd();
  }
  return t;
}

// A ruby with a long reading at every place along a line, so that some of
// them meet the end of a line or column.
RubyText rubyAtEveryPlace() {
  RubyText t;
  const char* kana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ"};
  for (int k = 0; k < 48; ++k) {
    std::string lead;
    for (int i = 0; i < k; ++i) lead += kana[(i + k) % 10];
    t.text(lead);
    t.ruby(k % 2 ? "川" : "本山", k % 2 ? "かわのながれ" : "ほんざんのてら", false);
    t.text("は海。");
    t.lineEnd();
  }
  return t;
}

// A long text of varied ruby: readings shorter and longer than their
// bases, mixed with prose, punctuation and brackets.
RubyText longMixedText(uint32_t seed, int lines) {
  const char* kana[] = {"あ", "い", "う", "え", "お", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ"};
  const char* kanji[] = {"本", "山", "川", "空", "海", "森", "町", "道"};
  uint32_t x = seed;
  auto next = [&x](uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 16) % n;
  };
  auto kanaRun = [&](uint32_t n) {
    std::string s;
    for (uint32_t i = 0; i < n; ++i) s += kana[next(14)];
    return s;
  };
  RubyText t;
  for (int line = 0; line < lines; ++line) {
    const int words = 4 + int(next(30));
    for (int w = 0; w < words; ++w) {
      switch (next(8)) {
        case 0:
        case 1: {
          std::string base;
          for (uint32_t i = 0, n = 1 + next(3); i < n; ++i) base += kanji[next(8)];
          t.ruby(base, kanaRun(1 + next(8)), false);
          break;
        }
        case 2:
          t.ruby(kanaRun(1 + next(3)), kanaRun(1 + next(6)), true);
          break;
        case 3:
          t.text("「" + kanaRun(2 + next(5)) + "」");
          break;
        case 4:
          t.text(kanaRun(1 + next(4)) + (next(2) ? "、" : "。"));
          break;
        default:
          t.text(kanaRun(1 + next(6)));
          break;
      }
    }
    t.lineEnd();
  }
  return t;
}

using Direction = realpages::Writing;

bool same(const DrawnGlyph& a, const DrawnGlyph& b) {
  return a.code == b.code && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         a.clipX == b.clipX && a.clipY == b.clipY && a.clipWidth == b.clipWidth &&
         a.clipHeight == b.clipHeight;
}

bool isReading(const DrawnGlyph& g, int32_t baseSize) {
  return 10 * g.size < 7 * baseSize;
}

// The drawn part of a cell as a half-open box.
struct Box {
  int64_t x0, y0, x1, y1;
  explicit Box(const DrawnGlyph& g)
      : x0(g.clipX), y0(g.clipY), x1(int64_t{g.clipX} + g.clipWidth), y1(int64_t{g.clipY} + g.clipHeight) {}
  bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

std::string describe(const DrawnGlyph& g) {
  std::ostringstream s;
  s << "U+" << std::hex << std::uppercase << g.code << std::dec << " at " << g.clipX << "," << g.clipY << " "
    << g.clipWidth << "x" << g.clipHeight;
  return s.str();
}

// Pairs of cells on one page that share pixels.
std::vector<std::pair<size_t, size_t>> overlaps(const std::vector<DrawnGlyph>& page) {
  std::vector<size_t> order(page.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return page[a].clipX < page[b].clipX; });
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < order.size(); ++i) {
    const Box a(page[order[i]]);
    for (size_t j = i + 1; j < order.size() && page[order[j]].clipX < a.x1; ++j)
      if (a.meets(Box(page[order[j]]))) out.emplace_back(order[i], order[j]);
  }
  return out;
}

class RubyPlacementTest : public realpages::RealEngineFixture<::testing::TestWithParam<Direction>> {
 protected:
  bool openPlain(const RubyText& text) {
    const QString path = folder.filePath(QStringLiteral("ruby.txt"));
    const std::string sjis = zktest::to_sjis(text.source);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(sjis.data(), qint64(sjis.size())) != qint64(sjis.size()))
      return false;
    file.close();
    return open(Reader::readerWithPath(path, folder.path(), false));
  }
  bool openMarkup(const std::string& body) {
    const QString path = folder.filePath(QStringLiteral("ruby.zknx"));
    bvfwriter::Container c = bvfwriter::SampleBook(230);
    const std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
    for (bvfwriter::Member& m : c.members)
      if (m.name == "flow0001.bvf") m.data.assign(markup.begin(), markup.end());
    const bvfwriter::Bytes bytes = bvfwriter::WriteContainer(c);
    std::shared_ptr<Reader> reader = std::make_shared<realpages::MemoryBookReader>(path, bytes);
    XDFileReader::getInstance().setReader(reader);
    return open(reader);
  }
  bool open(const std::shared_ptr<Reader>& reader) { return layOut(reader, GetParam().binding, counted); }

  // Every page from the first to the last, as the characters drawn for it.
  std::vector<std::vector<DrawnGlyph>> walk(int most = 400) {
    std::vector<std::vector<DrawnGlyph>> pages;
    Collector collector;
    std::vector<DrawnGlyph>& drawn = collector.drawn;
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    auto show = [&](qint64 flag) {
      drawn.clear();
      const qint64 moved = renderer->zknwrap_movePage(0, flag, 0, 0);
      EXPECT_GE(moved, 0);
      EXPECT_EQ(renderer->zknwrap_getSinglePageImage(rgba.data(), qint64(rgba.size())), 0);
      // A page may be drawn more than once for one move: once counts.
      while (drawn.size() % 2 == 0 && !drawn.empty() &&
             std::equal(drawn.begin(), drawn.begin() + long(drawn.size() / 2),
                        drawn.begin() + long(drawn.size() / 2), same))
        drawn.resize(drawn.size() / 2);
      return moved >= 0;
    };
    if (!show(1)) return pages;
    quint64 at = renderer->zknwrap_getBookMark(0);
    pages.push_back(drawn);
    for (int n = 1; n < most; ++n) {
      if (!show(2)) break;
      const quint64 now = renderer->zknwrap_getBookMark(0);
      if (now == at) break;
      at = now;
      pages.push_back(drawn);
    }
    return pages;
  }

  // The text's size: the largest character size on the pages.
  static int32_t baseSize(const std::vector<std::vector<DrawnGlyph>>& pages) {
    int32_t size = 0;
    for (const auto& p : pages)
      for (const DrawnGlyph& g : p) size = std::max(size, g.size);
    return size;
  }

  // No two cells of a page share pixels; no cell is cut or off the page.
  static size_t checkCells(const std::vector<std::vector<DrawnGlyph>>& pages, bool report = true) {
    size_t shared = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
      const std::vector<DrawnGlyph>& page = pages[p];
      for (auto [a, b] : overlaps(page)) {
        ++shared;
        if (report && shared <= 10)
          ADD_FAILURE() << "page " << p + 1 << ": " << describe(page[a]) << " and " << describe(page[b])
                        << " share pixels";
      }
      if (!report) continue;
      for (const DrawnGlyph& g : page) {
        EXPECT_TRUE(g.clipX == g.x && g.clipY == g.y && g.clipWidth == g.width && g.clipHeight == g.height)
            << "page " << p + 1 << ": " << describe(g) << " is cut (cell " << g.x << "," << g.y << " "
            << g.width << "x" << g.height << ")";
        EXPECT_TRUE(g.clipX >= 0 && g.clipY >= 0 && g.clipX + g.clipWidth <= kWidth &&
                    g.clipY + g.clipHeight <= kHeight)
            << "page " << p + 1 << ": " << describe(g) << " is off the page";
      }
    }
    return shared;
  }

  // Every base and reading character drawn once, in reading order.
  static void checkAllDrawn(const std::vector<std::vector<DrawnGlyph>>& pages, const RubyText& text) {
    const int32_t size = baseSize(pages);
    std::u32string bases, readings;
    for (const auto& p : pages)
      for (const DrawnGlyph& g : p) (isReading(g, size) ? readings : bases).push_back(char32_t(g.code));
    EXPECT_EQ(bases, text.bases) << "base characters missing, doubled or out of order";
    EXPECT_EQ(readings, text.readings) << "reading characters missing, doubled or out of order";
  }

  // Each reading against its base, the group's characters found in drawing
  // order (a group's base first, then its reading): a reading shorter than
  // its base is centred on it, a longer one covers it, and the character
  // drawn after the group starts behind both.
  void checkRubies(const std::vector<std::vector<DrawnGlyph>>& pages, const RubyText& text) const {
    const int32_t size = baseSize(pages);
    const bool vertical = GetParam().vertical();
    auto along0 = [vertical](const DrawnGlyph& g) { return int64_t{vertical ? g.clipY : g.clipX}; };
    auto along1 = [vertical](const DrawnGlyph& g) {
      return int64_t{vertical ? g.clipY + g.clipHeight : g.clipX + g.clipWidth};
    };
    auto across = [vertical](const DrawnGlyph& g) { return vertical ? g.clipX : g.clipY; };
    size_t ruby = 0, failures = 0;
    for (size_t p = 0; p < pages.size() && failures < 10; ++p) {
      const std::vector<DrawnGlyph>& page = pages[p];
      for (size_t i = 0; i < page.size() && ruby < text.rubies.size() && failures < 10;) {
        if (!isReading(page[i], size)) {
          ++i;
          continue;
        }
        const RubyText::Ruby& r = text.rubies[ruby++];
        size_t end = i;
        while (end < page.size() && isReading(page[end], size)) ++end;
        const std::string where = "page " + std::to_string(p + 1) + ", ruby " + std::to_string(ruby);
        const size_t first = i >= r.base.size() ? i - r.base.size() : 0;
        std::u32string base, reading;
        for (size_t k = first; k < i; ++k) base.push_back(char32_t(page[k].code));
        for (size_t k = i; k < end; ++k) reading.push_back(char32_t(page[k].code));
        if (base != r.base || reading != r.reading) {
          ++failures;
          ADD_FAILURE() << where << ": the group is not drawn whole as base then reading";
          i = end;
          continue;
        }
        const int64_t b0 = along0(page[first]), b1 = along1(page[i - 1]);
        const int64_t r0 = along0(page[i]), r1 = along1(page[end - 1]);
        const bool oneLine = across(page[first]) == across(page[i - 1]);
        if (oneLine && r1 - r0 <= b1 - b0) {
          // Twice the centres, so a pixel of rounding is 2.
          if (std::abs((b0 + b1) - (r0 + r1)) > 2) {
            ++failures;
            ADD_FAILURE() << where << ": base " << b0 << ".." << b1 << ", reading " << r0 << ".." << r1
                          << " is not centred";
          }
        } else if (oneLine && (r0 > b0 || r1 < b1)) {
          ++failures;
          ADD_FAILURE() << where << ": base " << b0 << ".." << b1 << " is not under its reading " << r0
                        << ".." << r1;
        }
        if (end < page.size() && !isReading(page[end], size) && across(page[end]) == across(page[i - 1]) &&
            along0(page[end]) < std::max(b1, r1)) {
          ++failures;
          ADD_FAILURE() << where << ": " << describe(page[end]) << " starts inside the group before it";
        }
        i = end;
      }
    }
    EXPECT_EQ(ruby, text.rubies.size()) << "readings missing";
  }

  Counted counted;
};

// A reading longer than its base widens the group: the base is spread
// under it and the next character stands behind the reading, so nothing
// is drawn over anything, and nothing is lost.
TEST_P(RubyPlacementTest, LongReadingsPushTheNextCharacterOn) {
  const RubyText text = longReadings();
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(checkCells(pages), 0u);
  checkAllDrawn(pages, text);
  checkRubies(pages, text);
}

// A reading shorter than its base stands centred along it.
TEST_P(RubyPlacementTest, ShortReadingsStandCentredOnTheirBase) {
  const RubyText text = shortReadings();
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(checkCells(pages), 0u);
  checkAllDrawn(pages, text);
  checkRubies(pages, text);
}

// Rubies with long readings at every place along a line: those that meet a
// line's end go whole to the next line or fit; no character is cut, lost
// or drawn over.
TEST_P(RubyPlacementTest, RubiesAtTheLineEndAreDrawnWholeInsideTheArea) {
  const RubyText text = rubyAtEveryPlace();
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_GT(pages.size(), 1u);
  EXPECT_EQ(checkCells(pages), 0u);
  checkAllDrawn(pages, text);
  checkRubies(pages, text);
}

// The same on a long text of varied ruby.
TEST_P(RubyPlacementTest, ALongTextOfVariedRubyHasNoSharedCells) {
  const RubyText text = longMixedText(85, 400);
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_GT(pages.size(), 10u);
  EXPECT_EQ(checkCells(pages), 0u);
  checkAllDrawn(pages, text);
  checkRubies(pages, text);
}

// Markup ruby takes the same road into the line: long and short readings
// of a flow book, and a long reading at every place along a line, in
// groups beside the base in vertical writing and inline (the reading after
// its base at the text's size) where the book's direction makes ruby
// inline.
TEST_P(RubyPlacementTest, MarkupRubyTakesItsRoomInTheLine) {
  RubyText text;
  std::string body;
  auto ruby = [&](const std::string& base, const std::string& reading) {
    body += "<ruby><rbase>" + base + "</rbase><rtop>" + reading + "</rtop></ruby>";
    text.ruby(base, reading, false);
  };
  auto plain = [&](const std::string& s) {
    body += s;
    text.text(s);
  };
  for (int i = 0; i < 6; ++i) {
    body += "<p>";
    ruby("海", "うみのそこ");
    plain("山と");
    ruby("本山川", "ほ");
    plain("は空へ。");
    ruby("町", "まちのみなと");
    plain("道を行く。");
    body += "</p>";
  }
  const char* kana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ"};
  for (int k = 0; k < 40; ++k) {
    body += "<p>";
    std::string lead;
    for (int i = 0; i < k; ++i) lead += kana[(i + k) % 10];
    plain(lead);
    ruby("川", "かわのながれ");
    plain("は海。");
    body += "</p>";
  }
  ASSERT_TRUE(openMarkup(body));
  const auto pages = walk();
  ASSERT_GT(pages.size(), 1u);
  EXPECT_EQ(checkCells(pages), 0u);
  if (GetParam().vertical()) {
    checkAllDrawn(pages, text);
    checkRubies(pages, text);
    return;
  }
  std::u32string drawn;
  for (const auto& p : pages)
    for (const DrawnGlyph& g : p) drawn.push_back(char32_t(g.code));
  // Inline, every base is followed by its reading in the one stream.
  size_t at = 0;
  for (const RubyText::Ruby& r : text.rubies) {
    const size_t found = drawn.find(r.base + r.reading, at);
    ASSERT_NE(found, std::u32string::npos) << "a reading is not drawn after its base";
    at = found + r.base.size() + r.reading.size();
  }
}

// A base longer than a whole line is cut between its characters over as
// many lines as it needs, its reading going with the characters it is
// centred on: every character drawn, none past the area's end.
TEST_P(RubyPlacementTest, ABaseLongerThanALineGoesOnOverTheNextLines) {
  RubyText text;
  text.text("山は");
  std::string base;
  for (int i = 0; i < 70; ++i) base += "か";
  text.ruby(base, "よみのながいもの", true);
  text.text("は海。");
  text.lineEnd();
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(checkCells(pages), 0u);
  checkAllDrawn(pages, text);
  // Each reading character stands beside a base character of its line.
  const int32_t size = baseSize(pages);
  const bool vertical = GetParam().vertical();
  for (const DrawnGlyph& r : pages.front()) {
    if (!isReading(r, size)) continue;
    bool beside = false;
    for (const DrawnGlyph& b : pages.front()) {
      if (isReading(b, size)) continue;
      const bool along = vertical ? b.clipY <= r.clipY && r.clipY < b.clipY + b.clipHeight
                                  : b.clipX <= r.clipX && r.clipX < b.clipX + b.clipWidth;
      const int32_t gap = vertical ? r.clipX - (b.clipX + b.clipWidth) : b.clipY - (r.clipY + r.clipHeight);
      beside = beside || (along && gap >= 0 && gap < size / 2);
    }
    EXPECT_TRUE(beside) << describe(r) << " stands beside no base character";
  }
}

// Latin words longer than a line, behind leads of every length, many of
// their letters narrower than the host's half cell they are drawn in: each
// word is cut where the line ends, no letter's cell is cut by the area, and
// every letter is drawn once, in order.
TEST_P(RubyPlacementTest, WordsLongerThanALineLoseNoLetterWhereTheyAreCut) {
  RubyText text;
  const std::string letters = "ifjltrgiljbx";
  for (int k = 0; k < 24; ++k) {
    std::string lead, word;
    for (int i = 0; i < k; ++i) lead += "\u3042";
    for (int i = 0; i < 140; ++i) word += letters[size_t(i * 7 + k) % letters.size()];
    text.text(lead + word + "\u3002");
    text.lineEnd();
  }
  ASSERT_TRUE(openPlain(text));
  const auto pages = walk();
  ASSERT_GT(pages.size(), 1u);
  size_t cut = 0;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const DrawnGlyph& g : pages[p])
      if (!(g.clipX == g.x && g.clipY == g.y && g.clipWidth == g.width && g.clipHeight == g.height) &&
          ++cut <= 10)
        ADD_FAILURE() << "page " << p + 1 << ": " << describe(g) << " is cut (cell " << g.x << "," << g.y << " "
                      << g.width << "x" << g.height << ")";
  EXPECT_EQ(cut, 0u);
  checkAllDrawn(pages, text);
}

INSTANTIATE_TEST_SUITE_P(Writing, RubyPlacementTest,
                         ::testing::Values(Direction{"vertical", 0}, Direction{"horizontal", 1}),
                         [](const ::testing::TestParamInfo<Direction>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

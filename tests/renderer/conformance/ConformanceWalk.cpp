// Whole books walked through the real engine, the real renderer and host
// fonts, as the text reader drives them (XmdfRenderer over the facade and
// the binding): every page forward to the end, every page back to the
// first, every page again from its saved position (in the open book and,
// for some, in a book opened afresh). On every page and line:
//
//   backward      a page reached backward holds the same characters at the
//                 same places as that page reached forward; "previous"
//                 always moves back one page until the first
//   reopen        the saved position of a page shows that same page
//   numbers       pages are numbered 1..N in order, N the counted total;
//                 no page is empty
//   overlap       no two glyph or ruby boxes overlap
//   area          every glyph lies inside the text area and inside its clip
//   text          every character of the source (bases and readings)
//                 appears once, in order
//   line-start    no line starts with a start-forbidden character
//   line-end      no line ends with an end-forbidden character (the
//                 engine's own built-in sets)
//   latin         no Latin word or number is broken across lines unless it
//                 is longer than a line
//
// Characters are read from what the host draws (HostDrawObserver), not from
// pixels. The default run (CTest label `conformance`) walks one long
// generated plain-text book and the demo's markup book 海の本 at the
// reader's defaults (Mincho, 800 x 1100, font scale 1.28), vertical bound
// on the right and horizontal bound on the left, single and spread layout.
// `--long` (or ZK_CONFORMANCE_LONG=1) adds more books, page sizes and font
// sizes; configure with -DZK_CONFORMANCE_LONG=ON to have CTest run it under
// the label `conformance-long`.
//
// ZK_CONFORMANCE_BOOK=file walks a plain-text book of one's own instead
// (UTF-8 or Shift_JIS, with ruby notation): the way to try a minimal input.
// ZK_CONFORMANCE_DUMP=n prints page n's lines as drawn (and writes a single
// page's image to /tmp/conformance-page.png); ZK_CONFORMANCE_WRITE=folder
// keeps the generated plain text there, to cut inputs from.
//
// Invariants listed in kHeldBack fail today; their failures are printed
// but do not fail the run (ZK_CONFORMANCE_STRICT=1 makes them count). When
// one holds, the run says so: take it out of the list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "platform/core/PropertyList.h"
#include "platform/graphics/Image.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "renderer/host/DrawObserver.h"
#include "renderer/host/RenderHost.h"
#include "renderer/host/RenderTarget.h"
#include "support/PageCountWaits.h"
#include "tests/engine/support/Sjis.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/demolib/DemoLibrary.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "tools/plainbook/VariedBook.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/FileReader.h"

namespace {

// Invariants that fail today, by name ("numbers") or by name and book
// ("overlap@plain": the plain-text books; "@demo": the demo's markup book
// 海の本; "@markup": the generated markup book of --long); emptied as the
// fixes land.
const std::set<std::string> kHeldBack = {};

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}
bool strict() {
  return envSet("ZK_CONFORMANCE_STRICT");
}
// --long on the command line (read before the tests are made), or the
// variable.
bool longRun() {
  static const bool on = [] {
    if (envSet("ZK_CONFORMANCE_LONG")) return true;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) return false;
    return cmdline.readAll().split('\0').contains(QByteArrayLiteral("--long"));
  }();
  return on;
}

// ------------------------------------------------------------ text helpers

std::u32string utf32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = uint8_t(s[i]);
    char32_t cp = c;
    int n = 1;
    if (c >= 0xF0)
      cp = c & 7, n = 4;
    else if (c >= 0xE0)
      cp = c & 15, n = 3;
    else if (c >= 0xC0)
      cp = c & 31, n = 2;
    for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) cp = cp << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out += cp;
    i += size_t(n);
  }
  return out;
}
std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80)
    s += char(c);
  else if (c < 0x800)
    s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
  else if (c < 0x10000)
    s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
  else
    s += char(0xF0 | c >> 18), s += char(0x80 | (c >> 12 & 0x3F)), s += char(0x80 | (c >> 6 & 0x3F)),
        s += char(0x80 | (c & 0x3F));
  return s;
}
std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) out += utf8(c);
  return out;
}
std::string fromSjis(const std::string& sjis) {
  std::string out(sjis.size() * 3 + 8, '\0');
  const uint32_t n = eng_sjis_to_utf8(reinterpret_cast<const uint8_t*>(sjis.data()), uint32_t(sjis.size()),
                                      reinterpret_cast<uint8_t*>(out.data()), uint32_t(out.size()));
  out.resize(n);
  return out;
}
// What a Shift_JIS book can hold of the text.
std::string throughSjis(const std::string& s) {
  return fromSjis(zktest::to_sjis(s));
}
// One form of the characters the host draws as another.
char32_t folded(char32_t c) {
  return c == 0x2015 ? 0x2014 : c;
}

// The engine's built-in line-break sets.
struct BreakSets {
  std::set<char32_t> startForbidden, endForbidden, hanging;
  BreakSets() {
    std::set<char32_t>* sets[3] = {&startForbidden, &endForbidden, &hanging};
    for (int i = 0; i < 3; ++i) {
      uint32_t n = 0;
      const char* text = lay_rules_builtin_sjis(i, &n);
      for (char32_t c : utf32(fromSjis(std::string(text, n)))) sets[i]->insert(folded(c));
    }
  }
};
const BreakSets& breakSets() {
  static const BreakSets sets;
  return sets;
}

bool latinWordChar(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// ------------------------------------------------------------ what is drawn

struct Glyph {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // exclusive ends, page pixels
  char32_t code = 0;
  int32_t pos = -1;
  int size = 0;
  bool ruby = false;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  bool sameAs(const Glyph& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && code == o.code && pos == o.pos;
  }
};

// The characters of each page image the binding took, by its pixels'
// address (the image the page slots share).
class DrawLog : public HostDrawObserver {
 public:
  void drewChar(const HostDrawnChar& c) override {
    // A character drawn again over itself (the page, or part of it, drawn
    // twice) is one character of the image.
    for (const HostDrawnChar& d : pending_)
      if (d.x == c.x && d.y == c.y && d.code == c.code && d.textPosition == c.textPosition &&
          d.size == c.size)
        return;
    pending_.push_back(c);
    touched_ = true;
  }
  void filled(const void* target, int32_t x, int32_t y, int32_t width, int32_t height) override {
    // The page's background: a new page begins.
    const RenderHost* host = xsw_host_owner(static_cast<const RenderTarget*>(target));
    if (host && x <= 0 && y <= 0 && width >= host->width() && height >= host->height()) {
      pending_.clear();
      touched_ = true;
    }
    if (std::getenv("ZK_CONFORMANCE_TRACE"))
      std::printf("fill %d,%d %dx%d of %dx%d\n", x, y, width, height, host ? host->width() : -1,
                  host ? host->height() : -1);
  }
  void tookPage(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, bool blank) override {
    if (std::getenv("ZK_CONFORMANCE_TRACE"))
      std::printf("took %dx%d%s with %zu characters\n", width, height, blank ? " blank" : "",
                  pending_.size());
    if (blank) {
      pages_[pixels.data()].clear();
      return;
    }
    // Nothing drawn since the last image: the bitmap still holds that page.
    if (touched_) taken_ = std::move(pending_);
    pages_[pixels.data()] = taken_;
    pending_.clear();
    touched_ = false;
  }
  const std::vector<HostDrawnChar>* charsOf(const uint8_t* pixels) const {
    auto it = pages_.find(pixels);
    return it == pages_.end() ? nullptr : &it->second;
  }

 private:
  std::vector<HostDrawnChar> pending_, taken_;
  bool touched_ = false;
  std::unordered_map<const uint8_t*, std::vector<HostDrawnChar>> pages_;
};

struct Line {
  std::vector<Glyph> chars;  // bases, in reading order
  int across0 = 0, across1 = 0;
};

struct Page {
  uint64_t mark = 0;
  int64_t nombre = 0, nombreMax = 0;
  std::vector<Glyph> glyphs;  // as drawn
  std::vector<Line> lines;
  std::vector<Glyph> readings;  // in reading order
  size_t ink = 0;               // dark pixels sampled, for a page without characters
  bool blank() const { return mark == 0 && glyphs.empty(); }
};

Glyph glyphOf(const HostDrawnChar& c) {
  Glyph g;
  g.code = folded(char32_t(c.code));
  g.pos = c.textPosition;
  g.size = c.size;
  g.x0 = c.x, g.y0 = c.y;
  if (c.horizontal)
    g.x1 = c.x + c.advance, g.y1 = c.y + c.size;
  else
    g.x1 = c.x + c.size, g.y1 = c.y + c.advance;
  g.clipX0 = c.x + c.clipX, g.clipY0 = c.y + c.clipY;
  g.clipX1 = g.clipX0 + c.clipWidth, g.clipY1 = g.clipY0 + c.clipHeight;
  return g;
}

// Lines of bases (columns right to left, or rows top to bottom) and the
// readings beside them, each in reading order.
void arrange(Page& p, bool vertical) {
  // Readings are set smaller than the text; the text is the largest size.
  int body = 0;
  for (const Glyph& g : p.glyphs) body = std::max(body, g.size);
  std::vector<Glyph> bases;
  for (Glyph g : p.glyphs) {
    g.ruby = g.size * 10 < body * 8;
    (g.ruby ? p.readings : bases).push_back(g);
  }
  auto a0 = [vertical](const Glyph& g) { return vertical ? g.x0 : g.y0; };
  auto a1 = [vertical](const Glyph& g) { return vertical ? g.x1 : g.y1; };
  auto along = [vertical](const Glyph& g) { return vertical ? g.y0 : g.x0; };
  std::sort(bases.begin(), bases.end(), [&](const Glyph& a, const Glyph& b) {
    const int ca = a0(a) + a1(a), cb = a0(b) + a1(b);
    return vertical ? ca > cb : ca < cb;
  });
  for (const Glyph& g : bases) {
    const int centre2 = a0(g) + a1(g);
    if (p.lines.empty() || centre2 < 2 * p.lines.back().across0 || centre2 > 2 * p.lines.back().across1) {
      p.lines.push_back({{}, a0(g), a1(g)});
    }
    Line& l = p.lines.back();
    l.chars.push_back(g);
    l.across0 = std::min(l.across0, a0(g)), l.across1 = std::max(l.across1, a1(g));
  }
  for (Line& l : p.lines) {
    std::stable_sort(l.chars.begin(), l.chars.end(),
                     [&](const Glyph& a, const Glyph& b) { return along(a) < along(b); });
    // Latin letters are set at their own widths, which the cell (half the
    // font size) does not give: their boxes end where the next character
    // begins.
    for (size_t i = 0; i + 1 < l.chars.size(); ++i) {
      Glyph& g = l.chars[i];
      if (g.code >= 0x80) continue;
      const int next = along(l.chars[i + 1]);
      for (Glyph& d : p.glyphs)
        if (d.sameAs(g))
          (vertical ? d.y1 : d.x1) = std::min(vertical ? d.y1 : d.x1, std::max(next, along(g) + 1));
      (vertical ? g.y1 : g.x1) = std::min(vertical ? g.y1 : g.x1, std::max(next, along(g) + 1));
    }
  }
  // A reading belongs to the nearest line across.
  auto lineOf = [&](const Glyph& r) {
    int best = 0, bestGap = 1 << 30;
    for (size_t i = 0; i < p.lines.size(); ++i) {
      const int gap = std::max({0, p.lines[i].across0 - a1(r), a0(r) - p.lines[i].across1});
      if (gap < bestGap) best = int(i), bestGap = gap;
    }
    return best;
  };
  std::vector<std::pair<std::pair<int, int>, Glyph>> keyed;
  for (const Glyph& r : p.readings) keyed.push_back({{lineOf(r), along(r)}, r});
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  p.readings.clear();
  for (auto& [k, r] : keyed) p.readings.push_back(r);
}

// ------------------------------------------------------------ books

struct Book {
  std::string name;
  std::string file;     // file name in the folder (.txt or .zknx)
  std::string bytes;    // the file
  std::u32string text;  // the bases the pages must show, in order, without spaces or line ends
  std::u32string readings;
  std::vector<bool> spaceBefore;      // of each character of text: a space or line end stood before it
  std::vector<bool> paragraphBefore;  // a paragraph ends before it (the first starts one)
  // Markup ruby in horizontal writing: the reading follows its base in the
  // line at the text's size. Where each reading goes in text, in order.
  bool inlineHorizontalReadings = false;
  std::vector<std::pair<size_t, std::u32string>> inlineReadings;
};

// The characters of the text as the pages draw them (spaces too), line
// ends taken out and marked.
void appendShown(Book& b, const std::string& visible, bool paragraph) {
  bool space = false;
  for (char32_t c : utf32(visible)) {
    if (c == U'\n' || c == U'\r') {
      space = paragraph = true;
      continue;
    }
    b.text += folded(c);
    b.spaceBefore.push_back(space || c == U' ');
    b.paragraphBefore.push_back(paragraph);
    space = c == U' ', paragraph = false;
  }
}
std::u32string shownText(const std::string& visible) {
  Book b;
  appendShown(b, visible, false);
  return b.text;
}

// The first-level kanji that go to one character and back unchanged.
std::vector<std::string> kanjiAlphabet() {
  std::vector<std::string> out;
  for (const std::string& sjis : zktools::sjis_level1_kanji()) {
    const std::string u = fromSjis(sjis);
    const std::u32string c = utf32(u);
    if (c.size() == 1 && c[0] >= 0x4E00 && c[0] <= 0x9FFF && zktest::to_sjis(u) == sjis) out.push_back(u);
  }
  return out;
}

Book plainBook(uint32_t seed, size_t characters) {
  const zktools::VariedBook v = zktools::generate_varied_book(seed, characters, kanjiAlphabet());
  Book b;
  b.name = "plain" + std::to_string(characters / 1000) + "k-seed" + std::to_string(seed);
  b.file = "book.txt";
  b.bytes = zktest::to_sjis(v.plain);
  appendShown(b, throughSjis(v.visible), true);
  for (const auto& r : v.rubies) b.readings += shownText(throughSjis(r.reading));
  return b;
}

// Plain text with its ruby notation (｜base《reading》, kanji《reading》) taken
// out: the text as shown into `shown`, the readings, in order, answered.
std::string withoutRuby(const std::string& text, std::string* shown) {
  const std::u32string all = utf32(text);
  std::u32string readings;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == U'｜' && all.find(U'《', i) != std::u32string::npos) continue;
    if (all[i] == U'《') {
      const size_t end = all.find(U'》', i);
      if (end != std::u32string::npos) {
        readings += all.substr(i + 1, end - i - 1);
        i = end;
        continue;
      }
    }
    *shown += utf8(all[i]);
  }
  return utf8(readings);
}

// A plain-text book of one's own (ZK_CONFORMANCE_BOOK): UTF-8, or else
// Shift_JIS, with ｜base《reading》 and kanji《reading》 ruby.
Book ownBook(const QString& path) {
  Book b;
  b.name = QFileInfo(path).fileName().toStdString();
  b.file = "book.txt";
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return b;
  const QByteArray raw = file.readAll();
  std::string utf8Text = raw.toStdString();
  const bool isUtf8 = QString::fromUtf8(raw).toUtf8() == raw && !raw.contains("\xEF\xBF\xBD");
  if (!isUtf8) utf8Text = fromSjis(utf8Text);
  b.bytes = isUtf8 ? zktest::to_sjis(utf8Text) : raw.toStdString();
  std::string visible;
  b.readings = utf32(withoutRuby(throughSjis(utf8Text), &visible));
  appendShown(b, visible, true);
  b.readings = shownText(utf8(b.readings));
  return b;
}

// A QX text book whose body is a BVF container of one markup flow, as the
// demo writes its own.
std::string qxMarkupBook(const std::string& flow) {
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  const bvfwriter::Bytes body = bvfwriter::WriteContainer(c, nullptr);
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "CONFORMANCE-1";
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  b.rawBody.assign(body.begin(), body.end());
  b.info[qxwriter::kBookName] = u"\u9577\u3044\u672C";  // 長い本
  const qxwriter::Bytes bytes = qxwriter::WriteBook(b);
  return std::string(bytes.begin(), bytes.end());
}

// The generated text as a markup book: the same ruby, brackets and Latin on
// the markup road.
Book markupBook(uint32_t seed, size_t characters) {
  const zktools::VariedBook v = zktools::generate_varied_book(seed, characters, kanjiAlphabet());
  Book b;
  b.name = "markup" + std::to_string(characters / 1000) + "k-seed" + std::to_string(seed);
  b.file = "book.zknx";
  b.bytes = qxMarkupBook(v.markup);
  appendShown(b, v.visible, true);
  b.inlineHorizontalReadings = true;
  for (const auto& r : v.rubies) {
    const std::u32string reading = shownText(r.reading);
    b.readings += reading;
    size_t at = 0;  // characters of visible before the end of the base, line ends left out
    for (size_t i = 0; i < r.end; ++i)
      if ((uint8_t(v.visible[i]) & 0xC0) != 0x80 && v.visible[i] != '\n') ++at;
    b.inlineReadings.push_back({at, reading});
  }
  return b;
}

// The demo's markup book: its body is a BVF markup flow of the plain-book
// writer's text, opening with 海《うみ》.
Book demoBook() {
  Book b;
  b.name = "demo-umi";
  b.file = "book.zknx";
  const std::vector<uint8_t> bytes = ZKDemoMarkupTextBook();
  b.bytes.assign(bytes.begin(), bytes.end());
  // Its paragraphs as the demo writes them: 120 bytes of the text each.
  const std::string text = zktools::generate_plain_book(27, 120, 60).visible;
  appendShown(b, "海", true);
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min<size_t>(120, text.size() - at);
    while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
    appendShown(b, text.substr(at, n), at != 0);
    at += n;
  }
  b.readings = U"うみ";
  b.inlineHorizontalReadings = true;
  b.inlineReadings = {{1, U"うみ"}};
  return b;
}

// ------------------------------------------------------------ cases

struct Case;
void PrintTo(const Case& c, std::ostream* os);

struct Case {
  std::string book;
  bool vertical = true;  // vertical bound on the right, else horizontal bound on the left
  bool spread = false;
  int width = 800, height = 1100;
  double scale = 1.28;
  std::string name() const {
    std::ostringstream s;
    s << book << '_' << (vertical ? "vertical" : "horizontal") << '_' << (spread ? "spread" : "single");
    if (width != 800 || height != 1100) s << '_' << width << 'x' << height;
    if (scale != 1.28) s << "_font" << int(scale * 100);
    return s.str();
  }
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name();
}

std::vector<Case> cases() {
  std::vector<Case> out;
  const std::vector<std::string> books = std::getenv("ZK_CONFORMANCE_BOOK")
                                             ? std::vector<std::string>{"own"}
                                             : std::vector<std::string>{"plain", "demo"};
  for (const std::string& book : books)
    for (bool vertical : {true, false})
      for (bool spread : {false, true}) out.push_back({book, vertical, spread});
  if (!longRun() || std::getenv("ZK_CONFORMANCE_BOOK")) return out;
  for (const std::string& book : {std::string("plainlong"), std::string("plain")})
    for (bool vertical : {true, false})
      for (auto [w, h] : {std::pair{600, 800}, std::pair{1200, 900}, std::pair{480, 1280}})
        for (double scale : {0.8, 1.28, 2.43}) out.push_back({book, vertical, false, w, h, scale});
  for (bool vertical : {true, false})
    for (double scale : {0.61, 1.7, 4.26}) out.push_back({"demo", vertical, true, 800, 1100, scale});
  for (bool vertical : {true, false})
    for (bool spread : {false, true}) out.push_back({"markup", vertical, spread});
  return out;
}

const Book& bookNamed(const std::string& name) {
  static std::map<std::string, Book> made;
  auto it = made.find(name);
  if (it != made.end()) return it->second;
  Book b = name == "demo"        ? demoBook()
           : name == "own"       ? ownBook(QString::fromLocal8Bit(std::getenv("ZK_CONFORMANCE_BOOK")))
           : name == "plainlong" ? plainBook(29, 230000)
           : name == "markup"    ? markupBook(23, 40000)
                                 : plainBook(17, 110000);
  return made.emplace(name, std::move(b)).first->second;
}

// ------------------------------------------------------------ findings

// Failures of one invariant: the first few in full, all counted.
class Findings {
 public:
  static constexpr const char* kInvariants[] = {"backward", "reopen",     "numbers",  "overlap", "area",
                                                "text",     "line-start", "line-end", "latin"};
  Findings(std::string where, std::string book) : where_(std::move(where)), book_(std::move(book)) {}
  // `first`: shown before the others (a summary of what follows).
  void fail(const std::string& invariant, const std::string& message, bool first = false) {
    Entry& e = byInvariant_[invariant];
    ++e.count;
    if (first)
      e.text.insert(e.text.begin(), message);
    else if (e.text.size() < kShown)
      e.text.push_back(message);
  }
  size_t count(const std::string& invariant) const {
    auto it = byInvariant_.find(invariant);
    return it == byInvariant_.end() ? 0 : it->second.count;
  }
  // Fails the test for each broken invariant not held back; prints the
  // held-back ones and those that hold though held back.
  void report() const {
    for (const char* n : kInvariants) {
      auto it = byInvariant_.find(n);
      const bool held = kHeldBack.count(n) != 0 || kHeldBack.count(std::string(n) + "@" + book_) != 0;
      if (it == byInvariant_.end()) {
        if (held)
          std::printf(
              "[conformance] %s: %s holds here; once it holds on every case, take it out of kHeldBack\n",
              where_.c_str(), n);
        continue;
      }
      std::ostringstream all;
      all << where_ << ": " << n << " fails " << it->second.count << " time(s)";
      for (const std::string& t : it->second.text) all << "\n  " << t;
      if (held && !strict())
        std::printf("[conformance held back] %s\n", all.str().c_str());
      else
        ADD_FAILURE() << all.str();
    }
    std::fflush(stdout);
  }

 private:
  static constexpr size_t kShown = 6;
  struct Entry {
    size_t count = 0;
    std::vector<std::string> text;
  };
  std::string where_, book_;
  std::map<std::string, Entry> byInvariant_;
};

}  // namespace

namespace {

struct Counted : RendererDelegate {
  std::vector<qint64> finished;
  void progressPageCount(qint64) override {}
  void FinishPageCount(qint64 pages) override { finished.push_back(pages); }
};

struct Area {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// The reader's default margins (its middle margin setting) on a page of
// the case's size: those of a portrait window, or of a spread.
XDCustomMargin marginOf(const Case& c) {
  const double single[4] = {0.075, 0.075, 0.1, 0.17}, spread[4] = {0.09, 0.07, 0.08, 0.1};
  const double* f = c.spread ? spread : single;
  XDCustomMargin m;
  m.left = quint32(f[0] * c.width), m.right = quint32(f[1] * c.width);
  m.top = quint32(f[2] * c.height), m.bottom = quint32(f[3] * c.height);
  return m;
}

bool writeMarginFile(const XDCustomMargin& m) {
  const QString path = XDCustomMargin::filePath();
  QDir().mkpath(path.left(path.lastIndexOf(u'/')));
  const QVariantMap d = m.dictionary();
  return platform::PropertyList::writeFile(
      QVariantMap{{QStringLiteral("dotbookBlank"), d}, {QStringLiteral("xmdfBlank"), d}}, path,
      platform::PropertyList::Format::Binary);
}

std::string describe(const Glyph& g) {
  std::ostringstream s;
  s << "'" << utf8(g.code) << "' (U+" << std::hex << std::uppercase << uint32_t(g.code) << std::dec
    << ", position " << g.pos << ", box " << g.x0 << "," << g.y0 << "-" << g.x1 << "," << g.y1 << ")";
  return s.str();
}
std::string lineText(const Line& l, size_t most = 24) {
  std::u32string t;
  for (size_t i = 0; i < l.chars.size() && i < most; ++i) t += l.chars[i].code;
  std::ostringstream s;
  s << "\"" << utf8(t) << (l.chars.size() > most ? "…" : "") << "\"";
  if (!l.chars.empty()) s << " [positions " << l.chars.front().pos << ".." << l.chars.back().pos << "]";
  return s.str();
}

bool samePage(const Page& a, const Page& b) {
  if (a.glyphs.size() != b.glyphs.size()) return false;
  for (size_t i = 0; i < a.glyphs.size(); ++i)
    if (!a.glyphs[i].sameAs(b.glyphs[i])) return false;
  return true;
}
// Where two pages part: the first line that differs.
std::string pageDifference(const Page& expected, const Page& got) {
  std::ostringstream s;
  const size_t n = std::max(expected.lines.size(), got.lines.size());
  for (size_t i = 0; i < n; ++i) {
    const bool has = i < expected.lines.size(), hasGot = i < got.lines.size();
    bool same = has && hasGot && expected.lines[i].chars.size() == got.lines[i].chars.size();
    for (size_t k = 0; same && k < expected.lines[i].chars.size(); ++k)
      same = expected.lines[i].chars[k].sameAs(got.lines[i].chars[k]);
    if (same) continue;
    s << "line " << i + 1 << ": expected " << (has ? lineText(expected.lines[i]) : std::string("no line"))
      << ", got " << (hasGot ? lineText(got.lines[i]) : std::string("no line"));
    return s.str();
  }
  if (expected.readings.size() != got.readings.size())
    return "the readings differ (" + std::to_string(expected.readings.size()) + " then " +
           std::to_string(got.readings.size()) + " characters)";
  return "the glyph boxes differ";
}

// One open book, driven as the reader drives it.
class Session {
 public:
  Session(const Case& c, QString path, DrawLog& log) : case_(c), path_(std::move(path)), log_(log) {}
  ~Session() {
    if (renderer_) renderer_->terminate();
    renderer_.reset();
  }

  // Opens and lays out the book and awaits the count; false with why.
  bool open(std::string& why) {
    reader_ = FileReader::create(path_, QString());
    if (!reader_) return why = "no reader for the book", false;
    platform::Error error;
    renderer_ = XmdfRenderer::rendererWithReader(reader_, &error);
    if (!renderer_) return why = "no renderer (error " + std::to_string(error.code()) + ")", false;
    renderer_->setDelegate(&counted_);
    renderer_->setUserFont(QStringLiteral("HiraMinProN-W3"), QStringLiteral("HiraKakuProN-W3"));
    const uint8_t text[3] = {0, 0, 0}, paper[3] = {255, 255, 255};
    renderer_->setTextColor(text);
    renderer_->setBackGroundColor(paper);
    renderer_->setLinePitchRate(1);
    renderer_->setCharPitchRate(1);
    if (!writeMarginFile(marginOf(case_))) return why = "the margin file was not written", false;
    if (!renderer_->pageSize({double(case_.width), double(case_.height)}, case_.scale, case_.vertical ? 0 : 1,
                             0, -1))
      return why = "the layout failed (error " + std::to_string(renderer_->lastError().code()) + ")", false;
    // The count runs in slices on the main loop after the layout returns.
    if (!zktest::waitForPageCount(counted_.finished) || counted_.finished.empty()) return why = "the page count never ended", false;
    counted = counted_.finished.back();
    return true;
  }

  int64_t move(int flag, uint64_t offset = 0) {
    return renderer_->zknwrap_movePage(case_.spread ? 1 : 0, flag, 0, int64_t(offset));
  }
  bool firstCode(int64_t code) const { return case_.spread ? code == 2 || code == 3 : code == 1; }
  bool lastCode(int64_t code) const { return case_.spread ? code == 5 || code == 6 : code == 4; }

  // The pages shown, in reading order, blanks left out.
  std::vector<Page> shown() {
    std::vector<Page> out;
    XDRenderer& f = static_cast<XmdfBookRenderer&>(*renderer_).facade();
    auto pageOf = [&](const uint8_t* pixels, uint64_t mark, int64_t nombre, int64_t nombreMax) {
      Page p;
      p.mark = mark, p.nombre = nombre, p.nombreMax = nombreMax;
      if (const auto* chars = log_.charsOf(pixels))
        for (const HostDrawnChar& c : *chars) p.glyphs.push_back(glyphOf(c));
      // A page without characters: is its image blank too?
      if (p.glyphs.empty() && pixels)
        for (size_t i = 0; i + 3 < size_t(case_.width) * case_.height * 4; i += 4 * 7)
          p.ink += pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128;
      arrange(p, case_.vertical);
      return p;
    };
    if (!case_.spread) {
      Page p = pageOf(f.zknwrap_getSinglePageImagePtr(), renderer_->zknwrap_getBookMark(0),
                      renderer_->zknwrap_getSingleNombre(), renderer_->zknwrap_getSingleNombreMax());
      if (!p.blank()) out.push_back(std::move(p));
      return out;
    }
    const uint8_t* right = f.zknwrap_getRightPageImagePtr();
    const uint8_t* left = f.zknwrap_getLeftPageImagePtr();
    const uint64_t marks[2] = {renderer_->zknwrap_getBookMark(0), renderer_->zknwrap_getBookMark(1)};
    // Slot 0 comes first in reading order; which side it is follows the
    // binding, learnt on the first spread (its first slot is blank).
    if (slot0Right_ < 0 && marks[0] == 0 && marks[1] != 0) {
      const auto* onRight = log_.charsOf(right);
      slot0Right_ = onRight && !onRight->empty() ? 0 : 1;
    }
    const bool slot0Right = slot0Right_ < 0 ? case_.vertical : slot0Right_ == 1;
    for (int slot = 0; slot < 2; ++slot) {
      const bool isRight = (slot == 0) == slot0Right;
      Page p =
          pageOf(isRight ? right : left, marks[slot],
                 isRight ? renderer_->zknwrap_getRightNombre() : renderer_->zknwrap_getLeftNombre(),
                 isRight ? renderer_->zknwrap_getRightNombreMax() : renderer_->zknwrap_getLeftNombreMax());
      if (marks[slot] != 0 || !p.glyphs.empty()) out.push_back(std::move(p));
    }
    return out;
  }

  // The pixels of the single page shown, written as a PNG.
  bool writeShown(const QString& file) {
    const qint64 size = renderer_->zknwrap_getSinglePageImageSize();
    if (size != qint64(case_.width) * case_.height * 4) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(size));
    if (renderer_->zknwrap_getSinglePageImage(rgba.data(), size) != 0) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return platform::Image::fromRGBA(rgba.data(), size, case_.width, case_.height, int64_t(case_.width) * 4,
                                     false)
        .writePNG(file);
  }

  qint64 counted = 0;

 private:
  Case case_;
  QString path_;
  DrawLog& log_;
  Counted counted_;
  std::shared_ptr<Reader> reader_;
  std::shared_ptr<XmdfRenderer> renderer_;
  int slot0Right_ = -1;
};

class Conformance : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    XmdfBookRenderer::installRendererMaker();
    previous_ = xsw_set_draw_observer(&log);
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override {
    xsw_set_draw_observer(previous_);
    XmdfRenderer::setRendererMaker({});
    EXPECT_TRUE(bindingLock().try_lock());
    bindingLock().unlock();
  }

  DrawLog log;
  QTemporaryDir folder;

 private:
  HostDrawObserver* previous_ = nullptr;
};

std::string pageName(size_t index) {
  return "page " + std::to_string(index + 1);
}

// The geometry of one page: overlaps, the text area, the clip.
void checkPage(const Page& p, size_t index, const Area& area, bool vertical, Findings& f) {
  // Overlaps: a sweep along x; a pixel of rounding is let pass.
  std::vector<const Glyph*> byX;
  for (const Glyph& g : p.glyphs) byX.push_back(&g);
  std::sort(byX.begin(), byX.end(), [](const Glyph* a, const Glyph* b) { return a->x0 < b->x0; });
  for (size_t i = 0; i < byX.size(); ++i)
    for (size_t j = i + 1; j < byX.size() && byX[j]->x0 < byX[i]->x1 - 1; ++j) {
      const Glyph &a = *byX[i], &b = *byX[j];
      if (a.code == U' ' || b.code == U' ') continue;  // nothing drawn to overlap
      const int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0),
                h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (w > 1 && h > 1)
        f.fail("overlap", pageName(index) + ": " + (a.ruby ? "reading " : "glyph ") + describe(a) + " and " +
                              (b.ruby ? "reading " : "glyph ") + describe(b) + " overlap by " +
                              std::to_string(w) + " x " + std::to_string(h) + " px");
    }
  const BreakSets& sets = breakSets();
  for (const Glyph& g : p.glyphs) {
    if (g.code == U' ') continue;  // nothing drawn to lose
    // A hanging character may stand one cell past the line's end.
    const bool hangs = sets.hanging.count(g.code) != 0;
    const int slackAlongEnd = hangs ? std::max(g.x1 - g.x0, g.y1 - g.y0) : 0;
    const int bottom = area.bottom + (vertical ? slackAlongEnd : 0);
    const int right = area.right + (vertical ? 0 : slackAlongEnd);
    if (g.x0 < area.left - 1 || g.y0 < area.top - 1 || g.x1 > right + 1 || g.y1 > bottom + 1)
      f.fail("area", pageName(index) + ": " + (g.ruby ? "reading " : "glyph ") + describe(g) +
                         " lies outside the text area " + std::to_string(area.left) + "," +
                         std::to_string(area.top) + "-" + std::to_string(area.right) + "," +
                         std::to_string(area.bottom));
    if (g.clipX1 > g.clipX0 &&
        (g.x0 < g.clipX0 - 1 || g.y0 < g.clipY0 - 1 || g.x1 > g.clipX1 + 1 || g.y1 > g.clipY1 + 1))
      f.fail("area", pageName(index) + ": " + (g.ruby ? "reading " : "glyph ") + describe(g) +
                         " is cut by its clip " + std::to_string(g.clipX0) + "," + std::to_string(g.clipY0) +
                         "-" + std::to_string(g.clipX1) + "," + std::to_string(g.clipY1));
  }
}

// One drawn base in the book's order.
struct Drawn {
  char32_t code;
  size_t page, line;
  const Glyph* glyph;
};

// The bases of all pages against the book's text; then the line breaks
// inside Latin words. Answers nothing; failures go to f.
void checkText(const std::vector<Page>& pages, const Book& book, bool vertical, Findings& f) {
  std::vector<Drawn> drawn;
  size_t longestLine = 0;
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t l = 0; l < pages[p].lines.size(); ++l) {
      longestLine = std::max(longestLine, pages[p].lines[l].chars.size());
      for (const Glyph& g : pages[p].lines[l].chars) drawn.push_back({g.code, p, l, &g});
    }
  const std::u32string& text = book.text;
  std::vector<size_t> sourceOf(drawn.size(), size_t(-1));
  size_t k = 0;
  for (size_t d = 0; d < drawn.size(); ++d) {
    if (k < text.size() && drawn[d].code == text[k]) {
      sourceOf[d] = k++;
      continue;
    }
    // A space where a line breaks may go.
    const bool lineStart = d == 0 || drawn[d - 1].line != drawn[d].line || drawn[d - 1].page != drawn[d].page;
    if (lineStart && k + 1 < text.size() && text[k] == U' ' && drawn[d].code == text[k + 1]) {
      ++k;
      sourceOf[d] = k++;
      continue;
    }
    std::ostringstream s;
    s << pageName(drawn[d].page) << " line " << drawn[d].line + 1 << ": character " << k
      << " of the text should be "
      << (k < text.size() ? "'" + utf8(text[k]) + "'" : std::string("nothing (the text has ended)"))
      << " after \"" << utf8(text.substr(k >= 12 ? k - 12 : 0, std::min<size_t>(k, 12))) << "\", drawn "
      << describe(*drawn[d].glyph);
    f.fail("text", s.str());
    // Find the place again: the next few drawn characters in the text near by.
    const size_t run = std::min<size_t>(8, drawn.size() - d);
    std::u32string probe;
    for (size_t i = 0; i < run; ++i) probe += drawn[d + i].code;
    const size_t from = k >= 400 ? k - 400 : 0;
    const size_t at = text.substr(from, 1200).find(probe);
    if (at != std::u32string::npos) {
      k = from + at;
      sourceOf[d] = k++;
    }
  }
  if (k < text.size())
    f.fail("text",
           "the pages end at character " + std::to_string(k) + " of " + std::to_string(text.size()) +
               " of the text: \"" + utf8(text.substr(k, 16)) + "…\" is never drawn",
           true);
  // Line-break rules, but where a paragraph begins or ends.
  const BreakSets& sets = breakSets();
  for (size_t d = 0; d < drawn.size(); ++d) {
    const bool starts = d == 0 || drawn[d - 1].line != drawn[d].line || drawn[d - 1].page != drawn[d].page;
    const bool ends =
        d + 1 == drawn.size() || drawn[d + 1].line != drawn[d].line || drawn[d + 1].page != drawn[d].page;
    const size_t at = sourceOf[d];
    const Line& line = pages[drawn[d].page].lines[drawn[d].line];
    const std::string where = pageName(drawn[d].page) + " line " + std::to_string(drawn[d].line + 1);
    if (starts && sets.startForbidden.count(drawn[d].code) && !(at != size_t(-1) && book.paragraphBefore[at]))
      f.fail("line-start", where + " starts with " + describe(*drawn[d].glyph) + ": " + lineText(line));
    if (ends && sets.endForbidden.count(drawn[d].code) &&
        !(at != size_t(-1) && (at + 1 == text.size() || book.paragraphBefore[at + 1])))
      f.fail("line-end", where + " ends with " + describe(*drawn[d].glyph) + ": " + lineText(line));
  }
  // Latin words: two drawn characters on two lines that are neighbours in
  // the text, both of one word that fits a line.
  std::vector<size_t> drawnOf(text.size(), size_t(-1));
  for (size_t d = 0; d < drawn.size(); ++d)
    if (sourceOf[d] != size_t(-1)) drawnOf[sourceOf[d]] = d;
  auto along = [vertical](const Glyph& g) -> int64_t { return vertical ? g.y1 - g.y0 : g.x1 - g.x0; };
  int64_t lineMeasure = 0;
  for (const Page& p : pages)
    for (const Line& l : p.lines) {
      if (l.chars.empty()) continue;
      const Glyph &a = l.chars.front(), &b = l.chars.back();
      lineMeasure = std::max<int64_t>(lineMeasure, vertical ? b.y1 - a.y0 : std::max(b.x1 - a.x0, a.x1 - b.x0));
    }
  auto joiner = [&](size_t i) {
    const char32_t c = text[i];
    return (c == U'.' || c == U',' || c == U'-') && i > 0 && i + 1 < text.size() &&
           latinWordChar(text[i - 1]) && latinWordChar(text[i + 1]);
  };
  auto inWord = [&](size_t i) { return latinWordChar(text[i]) || joiner(i); };
  for (size_t d = 1; d < drawn.size(); ++d) {
    if (drawn[d].line == drawn[d - 1].line && drawn[d].page == drawn[d - 1].page) continue;
    const size_t a = sourceOf[d - 1], b = sourceOf[d];
    if (a == size_t(-1) || b != a + 1 || !inWord(a) || !inWord(b)) continue;
    if (book.spaceBefore.size() > b && book.spaceBefore[b]) continue;
    size_t from = a, to = b;
    while (from > 0 && inWord(from - 1) && !book.spaceBefore[from]) --from;
    while (to + 1 < text.size() && inWord(to + 1) && !book.spaceBefore[to + 1]) ++to;
    if (to - from + 1 > longestLine) continue;
    // Longer than a line as drawn (narrow letters hold more of a line than
    // the longest line's count says): the word may be cut.
    int64_t extent = 0, widest = 0;
    for (size_t i = from; i <= to; ++i)
      if (const Glyph* g = i < drawnOf.size() && drawnOf[i] != size_t(-1) ? drawn[drawnOf[i]].glyph : nullptr) {
        const int64_t e = along(*g);
        extent += e;
        widest = std::max(widest, e);
      }
    if (extent > lineMeasure - widest / 2) continue;
    std::ostringstream s;
    s << pageName(drawn[d - 1].page) << " line " << drawn[d - 1].line + 1 << " | " << pageName(drawn[d].page)
      << " line " << drawn[d].line + 1 << ": \"" << utf8(text.substr(from, b - from)) << "\" | \""
      << utf8(text.substr(b, to - b + 1)) << "\" (text characters " << from << ".." << to << ", position "
      << drawn[d].glyph->pos << ")";
    f.fail("latin", s.str());
  }
  // Readings, in order.
  std::u32string readings;
  std::vector<std::pair<size_t, const Glyph*>> where;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const Glyph& g : pages[p].readings) readings += g.code, where.push_back({p, &g});
  const std::u32string& want = book.readings;
  size_t same = 0;
  while (same < readings.size() && same < want.size() && readings[same] == want[same]) ++same;
  if (same < readings.size() || same < want.size()) {
    std::ostringstream s;
    s << "reading character " << same << " should be "
      << (same < want.size() ? "'" + utf8(want[same]) + "'" : std::string("nothing")) << " after \""
      << utf8(want.substr(same >= 12 ? same - 12 : 0, std::min<size_t>(same, 12))) << "\", ";
    if (same < where.size())
      s << pageName(where[same].first) << " draws " << describe(*where[same].second);
    else
      s << "no more readings are drawn";
    f.fail("text", s.str());
  }
}

// What one walk found going forward, and the checks made from it.
struct Walk {
  const Case& c;
  const Book& book;
  const QString& path;
  DrawLog& log;
  Session& s;
  Findings& f;
  size_t cap;
  std::vector<Page> forward;
  std::map<uint64_t, size_t> indexOfMark;

  void dump() {
    // ZK_CONFORMANCE_DUMP=n prints page n as drawn, for a look at a failure.
    if (const char* dump = std::getenv("ZK_CONFORMANCE_DUMP")) {
      const size_t n = size_t(std::atoi(dump));
      if (n >= 1 && n <= forward.size()) {
        const Page& p = forward[n - 1];
        std::printf("page %zu mark %llu: %zu lines\n", n, static_cast<unsigned long long>(p.mark),
                    p.lines.size());
        for (const Line& l : p.lines) {
          std::printf(" line %d..%d:", l.across0, l.across1);
          for (const Glyph& g : l.chars) std::printf(" %s@%d/%d", utf8(g.code).c_str(), g.pos, g.size);
          std::printf("\n");
        }
        std::printf(" readings:");
        for (const Glyph& g : p.readings)
          std::printf(" %s@%d(%d,%d)", utf8(g.code).c_str(), g.pos, g.x0, g.y0);
        std::printf("\n text: %s\n", utf8(book.text.substr(0, 400)).c_str());
        if (!c.spread && s.move(7, p.mark) >= 0 && s.writeShown(QStringLiteral("/tmp/conformance-page.png")))
          std::printf(" written to /tmp/conformance-page.png\n");
        if (const char* at = std::getenv("ZK_CONFORMANCE_BYTES")) {
          const size_t from = std::min(book.bytes.size(), size_t(std::atoll(at)));
          std::printf(" bytes from %zu:", from);
          for (size_t i = from; i < std::min(book.bytes.size(), from + 16); ++i)
            std::printf(" %02X", unsigned(uint8_t(book.bytes[i])));
          std::printf("\n");
        }
      }
    }
  }

  void numbers() {
    for (size_t i = 0; i < forward.size(); ++i)
      if (forward[i].glyphs.empty())
        f.fail("numbers",
               pageName(i) + " (saved position " + std::to_string(forward[i].mark) + ") shows no characters" +
                   (forward[i].ink ? " that the host drew, yet its image has ink" : ", its image is blank"));

    // Page numbers.
    if (qint64(forward.size()) != s.counted)
      f.fail("numbers", "the book has " + std::to_string(forward.size()) + " pages going forward but " +
                            std::to_string(s.counted) + " counted");
    for (size_t i = 0; i < forward.size(); ++i)
      if (forward[i].nombre != qint64(i + 1) || forward[i].nombreMax != s.counted)
        f.fail("numbers", pageName(i) + " reads " + std::to_string(forward[i].nombre) + " of " +
                              std::to_string(forward[i].nombreMax) + ", expected " + std::to_string(i + 1) +
                              " of " + std::to_string(s.counted));
  }

  void backward() {
    // Back to the first page, one page a press: each press shows the pages
    // just before those shown (a spread's pages, or one page).
    {
      auto indexOf = [&](const Page& p) -> long {
        auto known = indexOfMark.find(p.mark);
        if (known != indexOfMark.end() && samePage(p, forward[known->second])) return long(known->second);
        for (size_t i = 0; i < forward.size(); ++i)
          if (samePage(p, forward[i])) return long(i);
        return -1;
      };
      std::vector<Page> shown = s.shown();
      long first = shown.empty() ? -1 : indexOf(shown.front());
      if (first < 0) first = long(forward.size()) - long(std::max<size_t>(shown.size(), 1));
      size_t presses = 0;
      while (first > 0 && presses++ < cap) {
        const int64_t r = s.move(3);
        shown = s.shown();
        if (r < 0 || shown.empty()) {
          f.fail("backward", "\"previous\" from " + pageName(size_t(first)) + " fails (answer " +
                                 std::to_string(r) + ")");
          break;
        }
        // The last page shown must be the one before the first shown before.
        const size_t want = size_t(first - 1);
        const long got = indexOf(shown.back());
        if (got != long(want)) {
          std::ostringstream m;
          m << "\"previous\" from " << pageName(size_t(first)) << " shows ";
          if (got >= 0)
            m << pageName(size_t(got)) << (got >= first ? " (it does not move back)" : "");
          else
            m << "a page not seen going forward, where " << pageName(want)
              << " was: " << pageDifference(forward[want], shown.back());
          f.fail("backward", m.str());
        }
        for (size_t k = 0; k + 1 < shown.size(); ++k) {
          const long other = indexOf(shown[k]);
          const long wantOther = long(want) - long(shown.size() - 1 - k);
          if (other != wantOther && wantOther >= 0)
            f.fail("backward", "\"previous\" from " + pageName(size_t(first)) +
                                   ": the spread's other page is not " + pageName(size_t(wantOther)) + ": " +
                                   pageDifference(forward[size_t(wantOther)], shown[k]));
        }
        long next = indexOf(shown.front());
        if (next < 0 || next >= first) next = long(want) - long(shown.size() - 1);
        first = next;
        if (s.firstCode(r) && first > 0)
          f.fail("backward", "\"previous\" says the first page is shown at " + pageName(size_t(first)));
        if (s.firstCode(r)) break;
      }
    }
  }

  void savedPositions() {
    // Each page from its saved position, in the open book. The position
    // (flow, text place) names the page's first character: one past the
    // first line's start names a later line.
    for (size_t i = 0; i < forward.size(); ++i) {
      const Page& p = forward[i];
      const int64_t offset = int64_t(p.mark & 0xFFFFFFFFu);
      for (size_t l = 1; l < p.lines.size(); ++l)
        if (!p.lines[l].chars.empty() && p.lines[l].chars.front().pos >= 0 &&
            p.lines[0].chars.front().pos <= p.lines[l].chars.front().pos &&
            offset >= p.lines[l].chars.front().pos &&
            (l + 1 == p.lines.size() || p.lines[l + 1].chars.empty() ||
             offset < p.lines[l + 1].chars.front().pos)) {
          f.fail("reopen", pageName(i) + ": its saved position " + std::to_string(offset) + " lies in line " +
                               std::to_string(l + 1) + " " + lineText(p.lines[l]) + ", not at its start " +
                               std::to_string(p.lines[0].chars.front().pos));
          break;
        }
    }
    for (size_t i = 0; i < forward.size(); ++i) {
      if (s.move(7, forward[i].mark) < 0) {
        f.fail("reopen",
               pageName(i) + ": its saved position " + std::to_string(forward[i].mark) + " does not open");
        continue;
      }
      const std::vector<Page> shown = s.shown();
      bool found = false;
      for (const Page& p : shown) found = found || samePage(p, forward[i]);
      if (!found)
        f.fail("reopen",
               pageName(i) + ": its saved position " + std::to_string(forward[i].mark) + " shows " +
                   (shown.empty() ? std::string("no page")
                                  : (indexOfMark.count(shown[0].mark) ? pageName(indexOfMark[shown[0].mark])
                                                                      : "another page") +
                                        ": " + pageDifference(forward[i], shown[0])));
    }
  }

  void reopened() {
    std::string why;
    // Some pages in the book opened afresh at their saved position, then a
    // few pages back from there.
    {
      std::set<size_t> sample = {forward.size() - 1, forward.size() / 2};
      if (forward.size() > 165) sample.insert(164);
      if (longRun())
        for (size_t i = 328; i < forward.size(); i += 164) sample.insert(i);
      for (size_t i : sample) {
        Session again(c, path, log);
        if (!again.open(why)) {
          f.fail("reopen", pageName(i) + ": the book does not open again: " + why);
          continue;
        }
        again.move(7, forward[i].mark);
        std::vector<Page> shown = again.shown();
        bool found = false;
        for (const Page& p : shown) found = found || samePage(p, forward[i]);
        if (!found) {
          f.fail("reopen",
                 pageName(i) + ": reopened at its saved position " + std::to_string(forward[i].mark) +
                     ", the book shows " +
                     (shown.empty() ? std::string("no page") : pageDifference(forward[i], shown[0])));
          continue;
        }
        // Back a few pages from there.
        size_t at = i;
        for (const Page& p : shown)
          if (samePage(p, forward[i]))
            break;
          else if (at > 0)
            --at;
        for (int press = 0; press < 6 && at > 0; ++press) {
          again.move(3);
          shown = again.shown();
          if (shown.empty()) break;
          const size_t want = at - std::min(at, shown.size());
          const Page& first = shown.front();
          if (!samePage(first, forward[want])) {
            f.fail("backward", "after reopening at " + pageName(i) + ", \"previous\" " +
                                   std::to_string(press + 1) + " shows a page that is not " + pageName(want) +
                                   ": " + pageDifference(forward[want], first));
            break;
          }
          at = want;
        }
      }
    }
  }
};

TEST_P(Conformance, EveryPageAndLineHolds) {
  const Case& c = GetParam();
  const Book& book = bookNamed(c.book);
  const QString path = folder.filePath(QString::fromStdString(book.file));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(book.bytes.data(), qint64(book.bytes.size())), qint64(book.bytes.size()));
  }
  const std::string where = book.name + " " + (c.vertical ? "vertical" : "horizontal") + " " +
                            (c.spread ? "spread" : "single") + " " + std::to_string(c.width) + "x" +
                            std::to_string(c.height) + " font " + std::to_string(c.scale).substr(0, 4);
  Findings f(where, c.book == "demo" || c.book == "markup" ? c.book : "plain");
  // ZK_CONFORMANCE_WRITE=folder keeps the plain book's text (UTF-8) there.
  if (const char* keep = std::getenv("ZK_CONFORMANCE_WRITE"); keep && book.file == "book.txt") {
    QFile out(QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromStdString(book.name + ".txt")));
    const std::string text = fromSjis(book.bytes);
    if (out.open(QIODevice::WriteOnly)) out.write(text.data(), qint64(text.size()));
  }
  Session s(c, path, log);
  std::string why;
  ASSERT_TRUE(s.open(why)) << where << ": " << why;

  // Forward to the end.
  std::vector<Page> forward;
  std::map<uint64_t, size_t> indexOfMark;
  auto addForward = [&](std::vector<Page> shown) {
    bool any = false;
    for (Page& p : shown) {
      if (indexOfMark.count(p.mark)) continue;
      indexOfMark[p.mark] = forward.size();
      forward.push_back(std::move(p));
      any = true;
    }
    return any;
  };
  int64_t code = s.move(4);
  ASSERT_GE(code, 0) << where << ": the first page did not open";
  addForward(s.shown());
  // The count may be wrong: no page holds fewer than a few characters.
  const size_t cap = std::max(size_t(std::max<qint64>(s.counted, 1)) * 3, book.text.size() / 4) + 100;
  size_t moves = 0;
  for (; moves < cap && !s.lastCode(code); ++moves) {
    code = s.move(2);
    if (code < 0) break;
    const std::vector<Page> shown = s.shown();
    // Two real pages answer 0 even when the later one is the book's last
    // page; "next" from there shows that page alone beside a blank one,
    // answering the last spread. That is the end, not a page seen twice.
    if (c.spread && s.lastCode(code) && shown.size() == 1 && !forward.empty() &&
        shown.front().mark == forward.back().mark)
      break;
    if (!addForward(shown)) {
      // Nothing new, though the end was not reported.
      const size_t again = shown.empty() ? forward.size() : indexOfMark[shown.back().mark];
      f.fail("numbers", "\"next\" from " + pageName(forward.size() - 1) + " shows " +
                            (shown.empty() ? std::string("no page") : pageName(again) + " again") +
                            " (answer " + std::to_string(code) + "); the walk ends there");
      break;
    }
  }
  ASSERT_FALSE(forward.empty()) << where << ": no page was shown";
  if (moves == cap)
    f.fail("numbers", "the last page is not reached in " + std::to_string(cap) + " moves");
  else if (code < 0)
    f.fail("numbers",
           "\"next\" fails after " + pageName(forward.size() - 1) + " (answer " + std::to_string(code) + ")");
  std::printf("[conformance] %s: %zu pages forward, %lld counted\n", where.c_str(), forward.size(),
              static_cast<long long>(s.counted));

  Walk w{c, book, path, log, s, f, cap, std::move(forward), std::move(indexOfMark)};
  w.dump();
  w.numbers();
  w.backward();
  w.savedPositions();
  w.reopened();

  // Every page's geometry and lines, then the text as a whole.
  const XDCustomMargin m = marginOf(c);
  const Area area{int(m.left), int(m.top), c.width - int(m.right), c.height - int(m.bottom)};
  for (size_t i = 0; i < w.forward.size(); ++i) checkPage(w.forward[i], i, area, c.vertical, f);
  if (book.inlineHorizontalReadings && !c.vertical) {
    Book inlined = book;
    for (auto it = book.inlineReadings.rbegin(); it != book.inlineReadings.rend(); ++it) {
      const auto& [at, reading] = *it;
      inlined.text.insert(at, reading);
      inlined.spaceBefore.insert(inlined.spaceBefore.begin() + long(at), reading.size(), false);
      inlined.paragraphBefore.insert(inlined.paragraphBefore.begin() + long(at), reading.size(), false);
    }
    inlined.readings.clear();
    checkText(w.forward, inlined, c.vertical, f);
  } else {
    checkText(w.forward, book, c.vertical, f);
  }
  f.report();
}

// The generated text: the same for a seed, varied, every ruby length, the
// Latin the rules are about, all of it in Shift_JIS, and its shown text and
// readings what the notation says.
TEST(VariedBook, IsDeterministicVariedAndAllShiftJis) {
  const std::vector<std::string> kanji = kanjiAlphabet();
  ASSERT_GT(kanji.size(), 2900u);
  const zktools::VariedBook a = zktools::generate_varied_book(17, 110000, kanji);
  EXPECT_EQ(zktools::generate_varied_book(17, 110000, kanji).plain, a.plain);
  EXPECT_NE(zktools::generate_varied_book(18, 110000, kanji).plain, a.plain);
  EXPECT_GE(a.characters, 110000u);
  EXPECT_EQ(throughSjis(a.plain), a.plain) << "a character Shift_JIS cannot hold";
  std::set<char32_t> distinct;
  for (char32_t c : utf32(a.visible))
    if (c >= 0x4E00 && c <= 0x9FFF) distinct.insert(c);
  EXPECT_GT(distinct.size(), 2500u);
  std::set<std::pair<size_t, size_t>> shapes;  // base, reading lengths
  std::string readings;
  for (const auto& r : a.rubies) {
    shapes.insert({utf32(r.base).size(), utf32(r.reading).size()});
    readings += r.reading;
  }
  for (size_t reading = 1; reading <= 10; ++reading) EXPECT_TRUE(shapes.count({1, reading})) << reading;
  for (size_t base = 1; base <= 5; ++base) EXPECT_TRUE(shapes.count({base, 2 * base})) << base;
  for (const char* s : {"W3C", "3.40", "1,000", "e-book", "「", "』", "――", "……", "っ", "ャ"})
    EXPECT_NE(a.visible.find(s), std::string::npos) << s;
  size_t longest = 0, run = 0;
  for (char c : a.visible) longest = std::max(longest, run = (c >= 'a' && c <= 'z') ? run + 1 : 0);
  EXPECT_GE(longest, 90u);
  std::string shown;
  EXPECT_EQ(withoutRuby(a.plain, &shown), readings);
  shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
  EXPECT_EQ(shown, a.visible);
  EXPECT_NE(a.markup.find("<ruby><rbase>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Books, Conformance, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = i.param.name();
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace

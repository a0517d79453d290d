// Where the real engine breaks the lines of a book set in the real fonts,
// on the plain-text road and the markup road, in vertical and horizontal
// writing: Latin words and numbers stay whole at line ends, an opening
// bracket never stands alone at the end of a line, and the characters
// that may not begin a line do not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "renderer/XmdfRenderer.h"
#include "renderer/binding/BindingLock.h"
#include "renderer/facade/XmdfBookRenderer.h"
#include "tests/engine/support/Sjis.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tests/renderer/RealEnginePages.h"
#include "tests/renderer/support/RealEngineFixture.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using realpages::kHeight;
using realpages::kWidth;

using realpages::Counted;

struct Road {
  const char* name;
  bool markup;
  qint32 binding;  // 0 right: vertical; 1 left: horizontal
};

// A piece of a paragraph: text, or a base with its reading.
struct Piece {
  std::string text, reading;
};
using Paragraph = std::vector<Piece>;

std::u16string code_units(const ZkPtrArray& nodes) {
  std::u16string s;
  for (uint32_t i = 0; i < nodes.count; ++i) {
    auto* n = static_cast<const ContentNode*>(nodes.items[i]);
    if (n->kind == NODE_CHAR) s += char16_t(reinterpret_cast<const CharNode*>(n)->code);
    if (n->kind == NODE_TEXT_RUN) {
      auto* t = reinterpret_cast<const TextRunNode*>(n);
      for (int32_t g = 0; g < t->glyph_count; ++g) s += char16_t(uint16_t(t->glyphs[g].code));
    }
    if (n->kind == NODE_GROUP || n->kind == NODE_RUBY) s += code_units(reinterpret_cast<const GroupNode*>(n)->children);
  }
  return s;
}

std::string utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool wordChar(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-';
}

bool allWord(const std::u16string& s) {
  for (char16_t c : s)
    if (!wordChar(c)) return false;
  return !s.empty();
}

struct Line {
  std::u16string text;
  bool paragraphEnd;
};

class RealBreakTest : public realpages::RealEngineFixture<::testing::TestWithParam<Road>> {
 protected:
  // The paragraphs as a Shift_JIS text with bracket ruby, or as a markup
  // flow book; opened and laid out at the test page size, first page shown.
  void openLaidOut(const std::vector<Paragraph>& paragraphs) {
    std::shared_ptr<Reader> reader;
    if (GetParam().markup) {
      std::string body;
      for (const Paragraph& p : paragraphs) {
        body += "<p>";
        for (const Piece& piece : p)
          body += piece.reading.empty() ? piece.text
                                        : "<ruby><rbase>" + piece.text + "</rbase><rtop>" + piece.reading +
                                              "</rtop></ruby>";
        body += "</p>";
      }
      const std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + body + "</body>\n";
      bvfwriter::Container c = bvfwriter::SampleBook(230);
      c.members.resize(1);  // the profile
      c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
      reader = servedBook(QStringLiteral("breaks.zknx"), bvfwriter::WriteContainer(c));
    } else {
      std::string text;
      for (const Paragraph& p : paragraphs) {
        for (const Piece& piece : p)
          text += piece.reading.empty() ? piece.text : "\xEF\xBD\x9C" + piece.text + "\xE3\x80\x8A" + piece.reading +
                                                           "\xE3\x80\x8B";  // ｜base《reading》
        text += "\n";
      }
      const QString path = folder.filePath(QStringLiteral("breaks.txt"));
      ASSERT_NO_FATAL_FAILURE(writeSjis(path, text));
      reader = Reader::readerWithPath(path, folder.path(), false);
    }
    ASSERT_TRUE(layOut(reader, GetParam().binding, counted, scale));
    ASSERT_GE(renderer->zknwrap_movePage(0, 1, 0, 0), 0);
  }
  // The lines the engine holds composed now.
  static std::vector<Line> composed() {
    std::vector<Line> out;
    for (const EngineOpenContent& entry : cmd_global_state()->open_contents) {
      if (!entry.object || !entry.object->context) continue;
      SectionItem* item = eng_current_item(entry.object->context);
      auto* flow = item ? static_cast<ZkFlowRecord*>(item->flow) : nullptr;
      if (!flow || !flow->comp_state || !flow->comp_state->lines) continue;
      const ZkPtrArray* lines = flow->comp_state->lines;
      for (uint32_t i = 0; i < lines->count; ++i) {
        auto* line = static_cast<const LineRecord*>(lines->items[i]);
        out.push_back({code_units(line->runs.items), (line->runs.flags & 0x8000) != 0});
      }
    }
    return out;
  }
  // Calls check on every pair of neighbouring lines of one paragraph, page
  // by page through the book; answers how many lines were seen.
  template <typename Check>
  size_t eachBreak(int pages, Check check) {
    size_t seen = 0;
    for (int page = 0; page < pages; ++page) {
      const std::vector<Line> lines = composed();
      seen += lines.size();
      for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].paragraphEnd && !lines[i].text.empty() && !lines[i + 1].text.empty())
          check(lines[i].text, lines[i + 1].text);
      if (renderer->zknwrap_movePage(0, 2, 0, 0) < 0) break;
    }
    return seen;
  }

  double scale = 1.0;
  Counted counted;
};

const std::string kA = "\xE3\x81\x82";  // あ
const std::string kNo = "\xE3\x81\xAE";  // の

// Latin words and numbers land on every place of a line end: each is set
// whole on one line, whatever follows it (a full stop, which may not begin
// a line, a comma, a closing bracket, kana, another word).
TEST_P(RealBreakTest, LatinWordsAndNumbersAreNotBrokenAtLineEnds) {
  const char* words[] = {"W3C", "3.40", "HTML5", "Unicode", "ISO-8859-1", "2024"};
  const char* after[] = {"\xE3\x80\x82", "\xE3\x80\x81", "\xE3\x80\x8D", "\xE3\x81\xAE", " and more"};
  std::vector<Paragraph> book;
  for (int k = 0; k < 48; ++k) {
    std::string text = k % 5 == 2 ? "\xE3\x80\x8C" : "";
    for (int i = 0; i < 18 + k % 24; ++i) text += kA;
    text += words[k % 6];
    text += after[k % 5];
    for (int i = 0; i < k % 7; ++i) text += kNo;
    text += words[(k + 1) % 6];
    text += "\xE3\x80\x82";
    book.push_back({{text, ""}});
  }
  openLaidOut(book);
  int splits = 0, wordEnds = 0;
  const size_t seen = eachBreak(12, [&](const std::u16string& line, const std::u16string& next) {
    if (wordChar(line.back()) || wordChar(next.front())) ++wordEnds;
    if (wordChar(line.back()) && wordChar(next.front()) && !allWord(line)) {
      ++splits;
      ADD_FAILURE() << "a word is broken: " << utf8(line) << " | " << utf8(next);
    }
  });
  EXPECT_GT(seen, 60u);
  EXPECT_GT(wordEnds, 4) << "no word came to a line end: the fixture does not test the rule";
  EXPECT_EQ(splits, 0);
}

// A word or number closed by marks that may not begin a line (」。),
// after an opening bracket, at a large font: on every count of kana before
// it the word goes down whole with its bracket and marks.
TEST_P(RealBreakTest, AWordBetweenBracketsAndFullStopsIsNotBrokenAtALargeFont) {
  scale = 2.43;
  const char* words[] = {"\xE3\x80\x8C" "98.6\xE3\x80\x8D\xE3\x80\x82", "\xE3\x80\x8CISO\xE3\x80\x8D",
                         "ISO\xE3\x80\x82", "HTML5\xE2\x80\xA6\xE2\x80\xA6" "51,000\xE3\x80\x82",
                         "\xEF\xBC\x88X0208\xEF\xBC\x89\xE3\x80\x82"};  // （X0208）。
  std::vector<Paragraph> book;
  for (int k = 0; k < 60; ++k) {
    std::string text;
    for (int i = 0; i < 4 + k % 20; ++i) text += kA;
    text += words[k % 5];
    for (int i = 0; i < 3; ++i) text += kNo;
    book.push_back({{text, ""}});
  }
  openLaidOut(book);
  int splits = 0;
  const size_t seen = eachBreak(40, [&](const std::u16string& line, const std::u16string& next) {
    if (wordChar(line.back()) && wordChar(next.front()) && !allWord(line)) {
      ++splits;
      ADD_FAILURE() << "a word is broken: " << utf8(line) << " | " << utf8(next);
    }
    // Nor may the marks behind it begin a line alone.
    if (next.front() == u'\u3002' || next.front() == u'\u300D' || next.front() == u'\uFF09')
      ADD_FAILURE() << "a line begins with " << utf8(next.substr(0, 1)) << ": " << utf8(line) << " | " << utf8(next);
  });
  EXPECT_GT(seen, 60u);
  EXPECT_EQ(splits, 0);
}

// A word longer than a line is cut where the line is full, and every line
// it spans is full.
TEST_P(RealBreakTest, AWordLongerThanALineIsCut) {
  std::string word;
  for (int i = 0; i < 120; ++i) word += char('a' + i % 26);
  openLaidOut({{{kA + kA + word + "\xE3\x80\x82", ""}}, {{kA, ""}}});
  const std::vector<Line> lines = composed();
  ASSERT_GE(lines.size(), 3u);
  std::u16string joined;
  for (const Line& l : lines) joined += l.text;
  EXPECT_EQ(utf8(joined), kA + kA + word + "\xE3\x80\x82" + kA);
  // The line after the kana holds letters only and is as long as the next.
  EXPECT_TRUE(allWord(lines[1].text)) << utf8(lines[1].text);
  EXPECT_GT(lines[1].text.size(), 20u);
}

// An opening bracket followed by a ruby group reaches the end of a line on
// every count of the kana before it: it goes down with the group, and no
// line holds the bracket alone.
using RealBracketTest = RealBreakTest;

TEST_P(RealBracketTest, AnOpeningBracketGoesDownWithWhatFollowsIt) {
  std::vector<Paragraph> book;
  for (int k = 20; k < 48; ++k) {
    std::string head;
    for (int i = 0; i < k; ++i) head += kA;
    head += "\xE3\x80\x8C";  // 「
    book.push_back({{head, ""}, {"\xE7\xA9\xBA\xE6\xB5\xB7", "\xE3\x81\x8F\xE3\x81\x86\xE3\x81\x8B\xE3\x81\x84"},
                    {kNo + "\xE8\xA9\xB1\xE3\x80\x8D\xE3\x80\x82", ""}});  // 空海《くうかい》の話」。
  }
  openLaidOut(book);
  int bracketEnds = 0, alone = 0;
  const size_t seen = eachBreak(10, [&](const std::u16string& line, const std::u16string& next) {
    if (line.back() == u'\u300C') {
      ++bracketEnds;
      ADD_FAILURE() << "a line ends with an opening bracket: " << utf8(line) << " | " << utf8(next);
    }
    if (next == u"\u300C") ++alone;
    if (next.front() == u'\u300D' || next.front() == u'\u3002' || next.front() == u'\u3001')
      ADD_FAILURE() << "a line begins with " << utf8(next.substr(0, 1)) << ": " << utf8(next);
  });
  EXPECT_GT(seen, 40u);
  EXPECT_EQ(bracketEnds, 0);
  EXPECT_EQ(alone, 0);
  // The bracket comes to a line's start before its group (the break moved).
  int opens = 0;
  for (const Line& l : composed())
    if (l.text.size() > 2 && l.text.front() == u'\u300C') ++opens;
  EXPECT_GT(opens, 0);
}

// The plain-text road: it brings the built-in line-break sets.
INSTANTIATE_TEST_SUITE_P(Roads, RealBracketTest,
                         ::testing::Values(Road{"plain_vertical", false, 0}, Road{"plain_horizontal", false, 1}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, RealBreakTest,
                         ::testing::Values(Road{"plain_vertical", false, 0}, Road{"plain_horizontal", false, 1},
                                           Road{"markup_vertical", true, 0}, Road{"markup_horizontal", true, 1}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace

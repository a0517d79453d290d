// One section holding every kind of object, the flow's background and music,
// external characters of every resolution kind, a rule set filled by
// external characters and a character range with a box style, parsed in
// both encodings into the same model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/MarkupFixture.h"
#include "tests/engine/support/GlyphObjectWraps.h"
#include "tests/engine/support/ImageHeaders.h"
#include "tests/engine/support/MemoryBook.h"
#include "tools/glyphsetwriter/GlyphSetWriter.h"

namespace {

// Characters outside the book's encoding come as external characters; the
// rest is plain text that both encodings carry.
const char kSection[] =
    "<B c=\"#102030\" t=\"image/png\" s=\"bg.png\"/>"
    "<M t=\"audio/mp3\" s=\"music.mp3\" l=\"y\"/>"
    "<v><e s=\"unicode\" c=\"0x2460\"/></v>"
    "<p>objects<o s=\"a.png\"/><o s=\"a.png\" e=\"20\" d=\"10\"/><o t=\"image/jpeg\" s=\"b.jpg\"/>"
    "<o t=\"image/jpeg\" s=\"b.jpg\" e=\"30\" d=\"60\"/>"
    "<o s=\"a.png\" S=\"max-width: 50px;\"/>"
    "<o s=\"a.png\" a=\"t\"/><o s=\"a.png\" a=\"m\"/><o s=\"a.png\" a=\"b\"/>"
    "<o s=\"a.png\" a=\"l\"/><o s=\"a.png\" a=\"r\"/><o s=\"a.png\" p=\"o\"/>"
    "<o s=\"http://example.org/remote.png\" e=\"10\" d=\"12\"/>"
    "<o t=\"video/mp4\" s=\"clip.mp4\" e=\"40\" d=\"30\"/></p>"
    "<p>chars<e s=\"unicode\" c=\"0x2460\"/><e s=\"XMDF-ECHAR\" c=\"0x2461\"/>"
    "<e s=\"no-such-set\" c=\"0x2462\" a=\"N\"/><e i=\"pics/g.png\" t=\"image/png\"/>"
    "<e a=\"ALT\"/><e/></p>"
    "<p>a<c c=\"CR0001\" S=\"border-top-style: solid; padding-top: 2px;\">b</c>c</p>";

class SectionFixtureTest : public zktest::MarkupFixture {
 protected:
  void SetUp() override {
    MarkupFixture::SetUp();
    f_.globals()->book_resources = &zktest::kMemoryBook;
    zktest::book = {{"a.png", zktest::png_header(200, 100)},
                    {"b.jpg", zktest::jpeg_header(40, 80)},
                    {"pics/g.png", zktest::png_header(40, 20)}};
    zkglyphw::GlyphRows rows(8, std::string(8, '#'));
    const std::vector<uint8_t> set = zkglyphw::write_glyph_set1(8, {{0x2461, 0x2461, false, {rows}}});
    zktest::book["book.zkgs"] = std::string(set.begin(), set.end());
    std::strcpy(doc_->echar_source, "book.zkgs");
    zktest::reset_glyph_object_calls();
  }
  void TearDown() override {
    doc_->background_resource = nullptr;  // the test layer's stand-in reference
    eng_pool_free(f_.pool(), flow_.music_source);
    flow_.music_source = nullptr;
    if (DocumentRecord* d = doc_.get()) {
      for (uint32_t i = 0; d->range_list_a.items && i < d->range_list_a.count; ++i)
        eng_pool_free(f_.pool(), d->range_list_a.items[i]);
      eng_ptrarray_free(f_.ctx(), &d->range_list_a);
      d->range_list_a = ZkPtrArray{};
    }
    doc_glyph_sets_reset(f_.ctx());
    eng_pool_free(f_.pool(), f_.globals()->glyph_sets);
    f_.globals()->glyph_sets = nullptr;
    zktest::book.clear();
    f_.globals()->book_resources = nullptr;
    MarkupFixture::TearDown();
  }

  // Every line's runs: text, single characters, objects and media with their
  // extents and placement bits, and whether a run carries a box.
  std::string model() {
    std::string out;
    for (uint32_t i = 0; i < lines_.count; ++i) {
      LineRecord* l = line(i);
      out += "line:";
      for (uint32_t k = 0; k < l->runs.items.count; ++k) {
        auto* n = static_cast<ContentNode*>(l->runs.items.items[k]);
        const std::string box = n->chain ? " box" : "";
        if (n->kind == NODE_TEXT_RUN) {
          out += " [" + run_text(reinterpret_cast<TextRunNode*>(n)) + box + "]";
        } else if (n->kind == NODE_CHAR) {
          out += " <" + utf8(static_cast<uint16_t>(reinterpret_cast<CharNode*>(n)->code)) + box + ">";
        } else if (n->kind == NODE_OBJECT || n->kind == NODE_MEDIA) {
          const auto* o = reinterpret_cast<ObjectNode*>(n);
          out += std::string(n->kind == NODE_MEDIA ? " {media " : " {object ") + std::to_string(n->inline_extent) +
                 "x" + std::to_string(n->cross_extent) + " p" + std::to_string(o->placement) + "}";
        } else {
          out += " {kind " + std::to_string(n->kind) + "}";
        }
      }
      out += "\n";
    }
    return out;
  }

  // Parses the section in one encoding and checks what does not show in
  // the lines: background, music, rule set, the glyph set's use, the range.
  std::string parse_section(const std::string& bytes, uint8_t encoding) {
    zktest::reset_glyph_object_calls();
    EXPECT_EQ(parse(bytes, encoding), 0);
    EXPECT_EQ(flow_.has_background_rgb, 1);
    EXPECT_EQ(flow_.background_rgb[0], 0x10);
    EXPECT_NE(doc_->background_resource, nullptr);
    EXPECT_NE(flow_.music_source, nullptr);
    if (flow_.music_source) {
      EXPECT_STREQ(flow_.music_source, "music.mp3");
    }
    EXPECT_EQ(flow_.music_kind, 1);
    EXPECT_EQ(flow_.music_loop, 1);
    // The rule set holds the external character, which is not text.
    EXPECT_EQ(flow_.strings16.parts[0].length, 1u);
    if (flow_.strings16.parts[0].length) {
      EXPECT_EQ(flow_.strings16.parts[0].units[0], 0x2460);
    }
    // The XMDF-ECHAR character was found in the document's glyph set.
    EXPECT_EQ(zktest::glyph_object_calls.calls, 1);
    EXPECT_EQ(zktest::glyph_object_calls.code, "0x2461");
    EXPECT_EQ(doc_->range_list_a.count, 1u);
    const std::string out = model();
    // Back to an empty flow and document for the next parse.
    eng_pool_free(f_.pool(), flow_.music_source);
    flow_.music_source = nullptr;
    doc_->background_resource = nullptr;
    flow_.has_background_rgb = 0;
    for (uint32_t k = 0; k < doc_->range_list_a.count; ++k) eng_pool_free(f_.pool(), doc_->range_list_a.items[k]);
    doc_->range_list_a.count = 0;
    restart();
    return out;
  }
};

// Objects are placed in their lines with their extents along and across the
// line and their placement bits (top 4, middle 8, bottom 16, left 1, right
// 2, on the edge 8); a line that is full goes on in the next. External
// characters: a code, a glyph of the book's set, an unknown set's
// alternative text, an image at the font's height, an alternative text, and
// the geta mark.
TEST_F(SectionFixtureTest, BothEncodingsGiveTheSameModelWithEveryObjectAndCharacterInItsLine) {
  struct Case {
    const char* name;
    int16_t direction;  // 0 vertical, 1 horizontal
    const char* model;
  };
  const Case cases[] = {
      {"vertical", 0,
       "line: [objects] {object 100x200 p8} {object 10x20 p8}\n"
       "line: {object 80x40 p8} {object 60x30 p8} {object 25x50 p8}\n"
       "line: {object 100x200 p4} {object 100x200 p8}\n"
       "line: {object 100x200 p1} {object 100x200 p16} {object 100x200 p2}\n"
       "line: {object 100x200 p8}\n"
       "line: {object 12x10 p8} {media 30x40 p8}\n"
       "line: [chars] <\u2460> {object 20x20 p0} [N] {object 40x20 p0} [ALT] [\u3013]\n"
       "line: [a] [b box] [c]\n"
       "line:\n"},
      // "objects" is cut where the first picture no longer fits; a float
      // goes to the first line with room for it, at its start (left) or end
      // (right), and takes no room there; an on-edge picture has a line of
      // its own.
      {"horizontal", 1,
       "line: [objec] <t> <s>\n"
       "line: {object 200x100 p16}\n"
       "line: {object 20x10 p16} {object 40x80 p16} {object 30x60 p16} {object 50x25 p16}\n"
       "line: {object 200x100 p4}\n"
       "line: {object 200x100 p8}\n"
       "line: {object 200x100 p16}\n"
       "line: {object 200x100 p1} {object 200x100 p2}\n"
       "line: {object 200x100 p8}\n"
       "line: {object 10x12 p16} {media 40x30 p16}\n"
       "line: [chars] <\u2460> {object 20x20 p0} [N] {object 40x20 p0} [ALT] [\u3013]\n"
       "line: [a] [b box] [c]\n"
       "line:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_style(1, c.direction);
    const std::string utf8_model = parse_section(kSection, ENC_UTF8);
    EXPECT_EQ(utf8_model, c.model);
    EXPECT_EQ(parse_section(to_sjis(kSection), ENC_SHIFT_JIS), utf8_model);
  }
}

}  // namespace

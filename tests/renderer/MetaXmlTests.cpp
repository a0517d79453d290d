// The meta XML element tree and the two documents, byte for byte.
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <string>

#include "renderer/binding/MetaXml.h"
#include "renderer/binding/PositionKey.h"
#include "support/CommaLocale.h"

namespace {

using zkbinding::MetaXmlElement;

// Converts to UTF-8 in a std::string, so that a mismatch between two long documents is printed as
// ordinary text.
std::string utf8(const std::u32string& text) {
  return QString::fromUcs4(text.data(), qsizetype(text.size())).toStdString();
}

// Takes over the element; it and its children are freed on return, and only the serialized text is
// left.
std::u32string tree(std::unique_ptr<MetaXmlElement> e) {
  return e->serialize();
}

TEST(MetaXml, ElementTree) {
  EXPECT_EQ(MetaXmlElement(U"value", U"").serialize(), U"<value />");
  EXPECT_EQ(MetaXmlElement(U"value").serialize(), U"<value />");
  // An element without a name writes nothing at all, not even the children it has been given.
  MetaXmlElement nameless{U""};
  nameless.add(U"child", 1);
  EXPECT_EQ(nameless.serialize(), U"");
  MetaXmlElement parent(U"p");
  parent.addChild(std::move(std::make_unique<MetaXmlElement>(U"")));
  // A null child is not added: the call returns null, and the parent's text shows no trace of it.
  EXPECT_EQ(parent.addChild(nullptr), nullptr);
  EXPECT_EQ(parent.serialize(), U"<p></p>");  // a child that writes nothing still makes the long form
  EXPECT_EQ(MetaXmlElement(U"t", U"\"a<b & \"c\"'").text(), U"&quot;a&lt;b &amp; &quot;c&quot;&apos;");
  // Text is always taken as raw, so an entity that is already escaped gets escaped again. Callers
  // must not escape beforehand.
  EXPECT_EQ(MetaXmlElement(U"t", U"&amp;").text(), U"&amp;amp;");
  EXPECT_EQ(MetaXmlElement(U"i", -5).text(), U"-5");
  EXPECT_EQ(MetaXmlElement(U"i", 0).text(), U"0");
  EXPECT_EQ(MetaXmlElement(U"d", 1024.0).text(), U"1024");
  EXPECT_EQ(MetaXmlElement(U"d", 0.1).text(), U"0.1");
  EXPECT_EQ(MetaXmlElement(U"d", 0.75).text(), U"0.75");
  // Doubles are written with up to 16 significant digits. The float 1.2 widens to
  // 1.20000004768371582..., which rounds to the text here, and 0.1 stays short, whereas 17 digits
  // would turn it into 0.10000000000000001.
  EXPECT_EQ(MetaXmlElement(U"d", double(1.2f)).text(), U"1.200000047683716");
  EXPECT_EQ(MetaXmlElement(U"d", 1e21).text(), U"1e+21");
  EXPECT_EQ(zkbinding::metaColour(0xFF00), U"0x0000ff00");
  // Only the low 32 bits are kept, as eight lower-case digits: the leading 1 of 0x1FF0000FF is
  // dropped, and -1 becomes all f's.
  EXPECT_EQ(zkbinding::metaColour(int64_t{0x1FF0000FF}), U"0xff0000ff");
  EXPECT_EQ(zkbinding::metaColour(-1), U"0xffffffff");
  // An element may have both text and children; its own text comes first.
  auto mixed = std::make_unique<MetaXmlElement>(U"m", U"text");
  mixed->add(U"c", 2);
  EXPECT_EQ(tree(std::move(mixed)), U"<m>text<c>2</c></m>");
}

// Values picked to reach the special cases of the writer: a float scale that shows its widened
// digits, a title and publisher that need escaping, and an author left unset so that the short
// empty form appears.
zkbinding::BookMetaValues bookValues() {
  zkbinding::BookMetaValues v;
  v.footer = U"vertical-rl";
  v.directionFlag = 1;
  v.direction = 1;
  v.fontName = U"HiraMinProN-W3";
  v.fontScale = 1.2f;
  v.textColorFlag = 1;
  v.textColor = {16, 32, 48};
  v.ruby = 1;
  v.bindPosition = 2;
  v.marginFlag = 1;
  v.above = 10, v.below = 20, v.right = 30, v.left = 40;
  v.backgroundColor = {255, 255, 255};
  v.title = U"A&B <1>";
  v.publisher = U"Pub 'x'";
  return v;
}

// The whole document as a literal, without white space between elements, so any change in element
// order, number format or escaping breaks the comparison. Note that linkColor holds a flag and no
// value, and that the header version is 1 here but 1.0 in the page document.
const std::u32string kBookMeta =
    U"<meta><header><version>1</version><type>1</type></header><body><footer>vertical-rl</footer>"
    U"<constructDirection><flag>1</flag><value>1</value></constructDirection>"
    U"<font><flag>0</flag><value>HiraMinProN-W3</value></font>"
    U"<fontsize><flag>0</flag><value>1.200000047683716</value></fontsize>"
    U"<linkColor><flag>2</flag></linkColor>"
    U"<textColor><flag>1</flag><r>16</r><g>32</g><b>48</b></textColor>"
    U"<showRuby><flag>0</flag><value>1</value></showRuby>"
    U"<bindPosition><flag>1</flag><value>2</value></bindPosition>"
    U"<expansion><flag>0</flag><value>1</value></expansion>"
    U"<frameMargin><flag>1</flag><above>10</above><below>20</below><right>30</right><left>40</left></frameMargin>"
    U"<backGroundColor><flag>0</flag><r>255</r><g>255</g><b>255</b></backGroundColor>"
    U"<backGroundImage><flag>0</flag><value /></backGroundImage>"
    U"<version><major>1</major><minor>11</minor><release>1</release><build>1</build>"
    U"<releaseDate>2012/10/11 21:16:40</releaseDate></version>"
    U"<bookInfo><title>A&amp;B &lt;1&gt;</title><author /><publisher>Pub &apos;x&apos;</publisher></bookInfo>"
    U"</body></meta>";

// A page with nearly every optional part set. Position keys are hex, so offset 100 appears as
// 00000064 and 99 as 00000063. The previous key and the title stay unset to give empty elements.
zkbinding::PageMetaValues pageValues() {
  using zkbinding::formatPosition;
  zkbinding::PageMetaValues v;
  v.direction = 2;
  v.backgroundColor = zkbinding::MetaRgb{16, 32, 48};
  v.textColor = zkbinding::MetaRgb{1, 2, 3};
  v.backgroundImageFixed = true;
  v.offset = formatPosition({0x11, 0, 0, -1});
  v.next = formatPosition({0x11, 100, 0, -1});
  v.endOffset = formatPosition({0x11, 99, 0, -1});
  v.percent = 16;
  v.isNombre = 1;
  v.height = 1600;
  v.width = 1200.5;
  v.bookmarks.push_back({U"00000003", formatPosition({0x11, 50, 0, -1}), 0xFF00, U"2026/01/02"});
  // The rectangle members are in the order x, y, h, w, so 16 is the height and 100 the width. The
  // colour has more than 32 bits and must be cut in the output, and 1e21 brings in the exponent
  // form.
  v.markers.push_back({U"00000001", U"0000000000000005", U"0000000000000009", int64_t{0x1FF0000FF}, U"note <b>",
                       U"d", {{10, 20.5, 16, 100}, {0.25, 1e21, 0, -3}}});
  v.markers.push_back({U"00000002", U"0000000000000010", U"0000000000000011", 0, U"", U"d", {}});
  return v;
}

// Some values appear twice: startOffset repeats offset, and the area writes height and width both
// as baseH and baseW and as h and w. The second marker has no rectangles, so its element ends
// right after the input date.
const std::u32string kPageMeta =
    U"<meta><header><version>1.0</version><type>2</type></header><body><page>"
    U"<constructDirection><value>2</value></constructDirection>"
    U"<backGroundColor><r>16</r><g>32</g><b>48</b></backGroundColor>"
    U"<textColor><r>1</r><g>2</g><b>3</b></textColor>"
    U"<backGroundImage><value /></backGroundImage><title />"
    U"<offset>000000110000000000000000FFFFFFFF</offset><prev />"
    U"<next>000000110000006400000000FFFFFFFF</next>"
    U"<startOffset>000000110000000000000000FFFFFFFF</startOffset>"
    U"<endOffset>000000110000006300000000FFFFFFFF</endOffset>"
    U"<percent>16</percent><landscapePosition>0</landscapePosition><isNombre>1</isNombre>"
    U"<area><baseH>1600</baseH><baseW>1200.5</baseW><h>1600</h><w>1200.5</w></area>"
    U"<bookMarkInfo><uniqueKey>00000003</uniqueKey><offset>000000110000003200000000FFFFFFFF</offset>"
    U"<color>0x0000ff00</color><inputDate>2026/01/02</inputDate></bookMarkInfo>"
    U"<markerInfo><uniqueKey>00000001</uniqueKey><startPos>0000000000000005</startPos>"
    U"<endPos>0000000000000009</endPos><color>0xff0000ff</color><comment>note &lt;b&gt;</comment>"
    U"<inputDate>d</inputDate><rect><x>10</x><y>20.5</y><h>16</h><w>100</w></rect>"
    U"<rect><x>0.25</x><y>1e+21</y><h>0</h><w>-3</w></rect></markerInfo>"
    U"<markerInfo><uniqueKey>00000002</uniqueKey><startPos>0000000000000010</startPos>"
    U"<endPos>0000000000000011</endPos><color>0x00000000</color><comment /><inputDate>d</inputDate></markerInfo>"
    U"</page></body></meta>";

TEST(MetaXml, FullDocumentsMatchByteForByte) {
  EXPECT_EQ(utf8(zkbinding::buildBookMeta(bookValues())), utf8(kBookMeta));
  EXPECT_EQ(utf8(zkbinding::buildPageMeta(pageValues())), utf8(kPageMeta));

  // The smallest page: no optional part, no bookmarks or markers.
  zkbinding::PageMetaValues plain;
  plain.offset = U"000000110000000000000000FFFFFFFF";
  std::u32string text = zkbinding::buildPageMeta(plain);
  // With the title directly after the page tag, the direction, both colours and the background
  // image are left out altogether when unset, not written as empty elements.
  EXPECT_TRUE(text.starts_with(U"<meta><header><version>1.0</version><type>2</type></header><body><page><title />"));
  // The area directly before the closing page tag shows that empty lists leave no bookmark or
  // marker element behind.
  EXPECT_TRUE(text.ends_with(U"</area></page></body></meta>"));
}

TEST(MetaXml, DocumentsDoNotDependOnTheLocale) {
  // Under such a locale, number formatting that follows it would write 20,5 for 20.5. Both
  // documents contain fractions, so either would show the difference.
  zktest::CommaLocale comma;
  // Skips instead of passing, so that a machine without such a locale does not look as if it had
  // checked this.
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale can be had";
  EXPECT_EQ(utf8(zkbinding::buildBookMeta(bookValues())), utf8(kBookMeta));
  EXPECT_EQ(utf8(zkbinding::buildPageMeta(pageValues())), utf8(kPageMeta));
}

TEST(MetaXml, TextsXmlDoesNotAllowStillParse) {
  zkbinding::PageMetaValues v = pageValues();
  std::u32string comment = U"a\u0001b";
  // Appended as numbers because a string literal cannot spell a lone surrogate or a value above
  // 0x10FFFF as an escape.
  comment += char32_t(0xFFFE);
  comment += char32_t(0xD800);  // a lone surrogate
  comment += U"\t\n\r\U0001F600";
  comment += char32_t(0x110000);
  v.markers[1].comment = comment;
  // The key gets a forbidden control character as well, so cleaning only the comments would still
  // make the parse below fail.
  v.markers[0].uniqueKey = std::u32string(1, char32_t(0x1B));
  std::u32string text = zkbinding::buildPageMeta(v);

  QString document = QString::fromUcs4(text.data(), qsizetype(text.size()));
  QXmlStreamReader reader(document.toUtf8());
  QStringList comments;
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"comment")
      comments << reader.readElementText();
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  ASSERT_EQ(comments.size(), 2);
  // Each of the four forbidden characters turns into one U+FFFD, while the tab, newline and emoji
  // survive. The carriage return comes back as a newline because XML parsers normalise line ends.
  EXPECT_EQ(comments[1], QString::fromUtf8("a\uFFFDb\uFFFD\uFFFD\t\n\n\U0001F600\uFFFD"));
}

}  // namespace

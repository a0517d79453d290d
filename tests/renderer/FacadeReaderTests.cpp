// The meta readers, the text and position conversions and the margin file
// reader: pure functions over hostile text.
#include <gtest/gtest.h>

#include <QVariantMap>

#include <cstring>

#include "platform/core/PropertyList.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/facade/MarginFile.h"
#include "renderer/facade/MetaReaders.h"
#include "renderer/facade/RendererText.h"

namespace {

// A position packs the flow id into the high 32 bits and the offset into the low 32. Its text is
// 32 digits: eight of flow, eight of offset, eight zeros and eight F. So setOffset(1, 32) writes
// 00000001, then 00000020 because 32 is 0x20.
TEST(FacadeText, PositionStringsAndHexReadings) {
  EXPECT_EQ(xsw_position_to_wstr(setOffset(1, 32)), U"000000010000002000000000FFFFFFFF");
  EXPECT_EQ(getFlowID(setOffset(0x22, 5)), 0x22u);
  // The length decides the reading. 32 or 16 digits give flow and offset, while eight digits, with
  // leading spaces or a 0x allowed, give a plain number that lands in the low half. Other lengths,
  // bad digits and an empty string give 0, which callers can't tell from flow 0, offset 0.
  const std::pair<const char*, uint64_t> cases[] = {
      {"000000010000002000000000FFFFFFFF", setOffset(1, 32)},  // the last 16 digits do not matter
      {"000000010000002012345678ABCDEF00", setOffset(1, 32)},
      {"00000001000000AB", setOffset(1, 0xAB)},
      {"000000ff", 0xFF},
      {"0x0000ff", 0xFF},
      {"  0000ff", 0xFF},
      {"00000001000000200000", 0},  // 20 digits
      {"zz000001", 0},
      {"", 0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(xsw_hex_to_position(QString::fromLatin1(text)), value) << text;
  EXPECT_EQ(xsw_wstr_to_position(U"000000010000002000000000FFFFFFFF"), setOffset(1, 32));
  EXPECT_EQ(xsw_wstr_to_position(U"00"), 0u);
  // QString compares a null and an empty string as equal, so only isNull can tell the two
  // conversions apart: one passes a null pointer on as a null string, the other turns it into an
  // empty one.
  EXPECT_TRUE(xsw_wstr_to_string(nullptr).isNull());
  EXPECT_FALSE(xsw_wstr_to_string_or_empty(nullptr).isNull());
  // U+1F600 is one char32_t but a surrogate pair in a QString, so the three wide characters become
  // four UTF-16 units. A conversion that copied unit by unit would break the character in either
  // direction.
  EXPECT_EQ(xsw_wstr_to_string(U"a\U0001F600b"), QString::fromUtf8("a\U0001F600b"));
  EXPECT_EQ(xsw_string_to_wstr(QString::fromUtf8("a\U0001F600")), U"a\U0001F600");
}

TEST(FacadeText, NumbersReadAsThePlatformReadsThem) {
  // Leading spaces and a sign are taken and reading stops at the first character that is no digit.
  // With no digits the result is 0, and a number too large is held at INT32_MAX instead of
  // wrapping.
  EXPECT_EQ(metaIntValue(u" -12x"), -12);
  EXPECT_EQ(metaIntValue(u"x"), 0);
  EXPECT_EQ(metaIntValue(u"99999999999999999999"), INT32_MAX);
  EXPECT_FLOAT_EQ(metaFloatValue(u"12.5"), 12.5f);
  // The value passes through single precision: 12.3456789 has no exact float, and the nearest one
  // widens to 12.34567928314209. Rectangle coordinates show the same rounding in the page meta
  // test.
  EXPECT_EQ(double(metaFloatValue(u"12.3456789")), 12.34567928314209);
  EXPECT_EQ(metaFloatValue(u"junk"), 0.0f);
  EXPECT_EQ(metaHexValue(u"0xff00ff"), 16711935);
  EXPECT_EQ(metaHexValue(u"zz"), 0);
}

// Every group uses the same child names, flag and value, so a reader has to know which group is
// open. The frame margin mixes its own value 9 with the four sides, the title comes twice and the
// author is an empty element.
const QString kBook = QStringLiteral(
    "<meta><body><constructDirection><flag>1</flag><value>2</value></constructDirection>"
    "<font><flag>0</flag><value>Mincho</value></font>"
    "<fontsize><flag>1</flag><value>12.5</value></fontsize>"
    "<linkColor><flag>2</flag><value>7</value></linkColor>"
    "<bindPosition><flag>1</flag><value>2</value></bindPosition>"
    "<frameMargin><flag>1</flag><value>9</value><above>10</above><below>20</below><right>30</right>"
    "<left>40</left></frameMargin>"
    "<bookInfo><title>A&amp;B</title><title>C</title><author /><publisher>P</publisher></bookInfo>"
    "</body></meta>");

TEST(FacadeMetaReader, BookMetaTakesItsGroupsAndJoinsTexts) {
  XDBookMetaXMLParser meta;
  ASSERT_TRUE(meta.parseWithXMLString(kBook));
  EXPECT_EQ(meta.constructDirectionFlag, 1);
  EXPECT_EQ(meta.constructDirectionValue, 2);
  EXPECT_EQ(meta.fontValue, QStringLiteral("Mincho"));
  EXPECT_EQ(meta.fontsizeFlag, 1);
  EXPECT_EQ(meta.fontsizeValue, 12.5f);
  EXPECT_EQ(meta.bindPositionValue, 2);
  EXPECT_EQ(meta.frameMarginFlag, 1);
  EXPECT_EQ(meta.frameMarginAbove, 10);
  EXPECT_EQ(meta.frameMarginLeft, 40);
  // The two title elements are joined in document order and the entity is decoded first: "A&B"
  // followed by "C".
  EXPECT_EQ(meta.title, QStringLiteral("A&BC"));
  // An element without text leaves the field null, as if the element had not been there.
  EXPECT_TRUE(meta.author.isNull());
  EXPECT_EQ(meta.publisher, QStringLiteral("P"));

  XDBookMetaXMLParser none;
  // What a document lacks keeps its default, and the default direction value is 1, not 0.
  ASSERT_TRUE(none.parseWithXMLString(QStringLiteral("<meta><body /></meta>")));
  EXPECT_EQ(none.constructDirectionValue, 1);
  EXPECT_EQ(none.constructDirectionFlag, 0);
  // The title is never closed, so the XML is malformed and the parse answers false.
  EXPECT_FALSE(none.parseWithXMLString(QStringLiteral("<meta><title>x</meta>")));

  XDBookMetaXMLParser same;
  ASSERT_TRUE(same.parseWithXMLString(kBook));
  EXPECT_TRUE(XDBookMetaXMLParser::isSameLayout(meta, same));
  // The arguments are swapped here compared with the first call, so the comparison has to notice a
  // font missing on either side.
  same.fontValue = QString();
  EXPECT_FALSE(XDBookMetaXMLParser::isSameLayout(same, meta));
  // Copying everything back first makes the right margin, 31 against 30, the only difference left.
  same = meta;
  same.frameMarginRight = 31;
  EXPECT_FALSE(XDBookMetaXMLParser::isSameLayout(meta, same));
}

// The names offset and rect occur at more than one level: the bookmark has its own offset and a
// rectangle stands outside the marker. Both are there to be mistaken for the page's or the
// marker's. The offsets are hexadecimal, so 64 is 100 and 63 is 99, in flow 0x11.
const QString kPage = QStringLiteral(
    "<meta><body><page><title />"
    "<offset>000000110000000000000000FFFFFFFF</offset><prev />"
    "<next>000000110000006400000000FFFFFFFF</next>"
    "<startOffset>000000110000000000000000FFFFFFFF</startOffset>"
    "<endOffset>000000110000006300000000FFFFFFFF</endOffset>"
    "<percent>16</percent><isNombre>1</isNombre>"
    "<area><h>1600</h><w>1200.5</w></area>"
    "<bookMarkInfo><uniqueKey>00000003</uniqueKey><offset>000000110000003200000000FFFFFFFF</offset>"
    "</bookMarkInfo>"
    "<markerInfo><uniqueKey>00000012</uniqueKey><startPos>0000001100000005</startPos>"
    "<endPos>0000001100000009</endPos><color>0xff0000ff</color><comment>note &lt;b&gt;</comment>"
    "<inputDate>d</inputDate><rect><x>12.3456789</x><y>20.5</y><h>16</h><w>100</w></rect>"
    "<rect><x>1</x></rect><rect /></markerInfo>"
    "<rect><x>5</x></rect>"
    "</page></body></meta>");

// The record forms: every field is taken, texts end at their 0 or their
// field's end, and the page record leaves the markers alone.
TEST(FacadeMetaReader, RecordsAreTakenFieldByField) {
  // Writes the text and a 0 after it. It does not check the room, so the field must hold one
  // character more than the text.
  auto put = [](char32_t* field, std::u32string_view text) {
    std::copy(text.begin(), text.end(), field);
    field[text.size()] = 0;
  };
  // The braces zero the record, so positions 1 and 3, the previous page and the start, are empty
  // strings. The order in the array is offset, previous, next, start, end.
  PositionRecord position{};
  put(position.positions[0], U"0000000100000020");
  put(position.positions[2], U"000000020000003000000000FFFFFFFF");
  std::fill_n(position.positions[4], 33, U'F');  // no terminator
  position.percent = 42;
  XDPageMetaXMLParser page;
  // Parsing first gives the fields values that differ from the defaults, so the checks after
  // setData can tell a cleared field from one never set.
  ASSERT_TRUE(page.parseWithXMLString(kPage));
  ASSERT_EQ(page.isNombre, 1);
  ASSERT_NE(page.curStartOffset, 0u);
  const size_t markers = page.markerInfoArray.size();
  ASSERT_GT(markers, 0u);
  page.setData(&position);
  EXPECT_EQ(page.offset, setOffset(1, 0x20));
  EXPECT_EQ(page.prevOffset, 0u);
  EXPECT_EQ(page.nextOffset, setOffset(2, 0x30));
  EXPECT_EQ(page.curStartOffset, 0u);  // an empty string clears what was read
  EXPECT_EQ(page.curEndOffset, 0u);  // 33 digits are no position
  EXPECT_EQ(page.percent, 42);
  // The position record has nothing for these two, so they go back to -1, the mark for not yet
  // known, instead of keeping the parsed 1 and the old rectangle count.
  EXPECT_EQ(page.isNombre, -1);
  EXPECT_EQ(page.rectCount, -1);
  EXPECT_EQ(page.markerInfoArray.size(), markers);

  BookMetaRecord book{};
  book.constructDirectionValue = 2;
  book.constructDirectionFlag = 1;
  put(book.font, U"IPAexMincho");
  book.fontsizeValue = 18.5f;
  book.bindPositionValue = 1;
  book.expansionValue = 1.25f;
  book.frameMarginAbove = 10, book.frameMarginLeft = 40, book.frameMarginFlag = 1;
  put(book.title, U"\u5c71\u6d77");
  std::fill_n(book.author, BookMetaRecord::kTextChars, U'a');  // no terminator
  XDBookMetaXMLParser meta;
  meta.setData(&book);
  EXPECT_EQ(meta.constructDirectionValue, 2);
  EXPECT_EQ(meta.constructDirectionFlag, 1);
  EXPECT_EQ(meta.fontValue, QStringLiteral("IPAexMincho"));
  EXPECT_EQ(meta.fontsizeValue, 18.5f);
  EXPECT_EQ(meta.bindPositionValue, 1);
  EXPECT_EQ(meta.expansionValue, 1.25f);
  EXPECT_EQ(meta.frameMarginAbove, 10);
  EXPECT_EQ(meta.frameMarginLeft, 40);
  EXPECT_EQ(meta.frameMarginFlag, 1);
  EXPECT_EQ(meta.title, QString::fromUtf8("\u5c71\u6d77"));
  // The reader has to stop at the end of the field when there is no 0, which gives exactly
  // kTextChars characters and nothing of the field behind it.
  EXPECT_EQ(meta.author, QString(int(BookMetaRecord::kTextChars), QChar(u'a')));
  EXPECT_EQ(meta.publisher, QString());
  meta.setData(nullptr);  // nothing happens
  EXPECT_EQ(meta.constructDirectionValue, 2);
}

TEST(FacadeValues, AMarkersDescriptionHasNineLines) {
  XDMarkerInfo marker;
  marker.UniqueKey = 255;
  marker.StartPos = 0;
  marker.EndPos = setOffset(1, 0x1F);
  marker.Color = -1;
  marker.Comment = QStringLiteral("note");
  // Deliberately not the number of frames: the description prints this field, 26 as hexadecimal
  // 1a, and doesn't count the list.
  marker.RectCount = 26;
  marker.Frames = {platform::Rect(1, 2, 3, 4)};
  const QStringList lines = marker.description().split(QChar(u'\r'));
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("UniqueKey is ff"));
  EXPECT_EQ(lines[1], QStringLiteral("StartPos is 0"));
  // Positions are printed as one hexadecimal number without padding: flow 1 and offset 0x1F make
  // 0x10000001f.
  EXPECT_EQ(lines[2], QStringLiteral("EndPos is 10000001f"));
  EXPECT_EQ(lines[3], QStringLiteral("Color is -1"));
  EXPECT_EQ(lines[4], QStringLiteral("Comment is note"));
  EXPECT_EQ(lines[5], QStringLiteral("InputData is "));
  EXPECT_EQ(lines[6], QStringLiteral("Frames is ({{1, 2}, {3, 4}})"));
  EXPECT_EQ(lines[7], QStringLiteral("RectCount is 1a"));
  EXPECT_EQ(lines[8], QStringLiteral("OffSet is 0"));
}

TEST(FacadeMetaReader, PageMetaReadsPositionsAndMarkers) {
  XDPageMetaXMLParser page;
  ASSERT_TRUE(page.parseWithXMLString(kPage));
  EXPECT_EQ(page.offset, setOffset(0x11, 0));  // not the bookmark's
  EXPECT_EQ(page.prevOffset, 0u);
  EXPECT_EQ(page.nextOffset, setOffset(0x11, 100));
  EXPECT_EQ(page.curEndOffset, setOffset(0x11, 99));
  EXPECT_EQ(page.percent, 16);
  EXPECT_EQ(page.isNombre, 1);
  ASSERT_EQ(page.markerInfoArray.size(), 1u);
  const XDMarkerInfo& m = page.markerInfoArray[0];
  EXPECT_EQ(m.UniqueKey, 12u);  // decimal
  EXPECT_EQ(m.StartPos, setOffset(0x11, 5));
  EXPECT_EQ(m.Color, 0xff0000ff);
  EXPECT_EQ(m.Comment, QStringLiteral("note <b>"));
  // Each rect element inside the marker counts, even the one with only an x and the empty one. The
  // rectangle after the marker belongs to none and is not counted.
  EXPECT_EQ(m.RectCount, 3u);
  ASSERT_EQ(m.Frames.size(), 3u);
  // The document gives h before w while Rect takes the width first, so 16 and 100 change places.
  EXPECT_EQ(m.Frames[0], (platform::Rect{12.34567928314209, 20.5, 100, 16}));
  EXPECT_EQ(page.rectCount, 3);

  // Parsed again into the same record: markers replaced, rectangles added
  // to the total, positions the document lacks kept.
  page.prevOffset = 77;
  ASSERT_TRUE(page.parseWithXMLString(kPage));
  // The empty prev element leaves the earlier value, unlike an empty string in a position record,
  // which clears it.
  EXPECT_EQ(page.prevOffset, 77u);
  EXPECT_EQ(page.markerInfoArray.size(), 1u);
  // The second parse adds its three rectangles to the three already counted, although the marker
  // list itself is replaced.
  EXPECT_EQ(page.rectCount, 6);

  XDPageMetaXMLParser plain;
  ASSERT_TRUE(plain.parseWithXMLString(QStringLiteral("<meta><page><percent>3</percent></page></meta>")));
  EXPECT_EQ(plain.rectCount, -1);
  EXPECT_EQ(plain.isNombre, -1);
  EXPECT_TRUE(plain.markerInfoArray.empty());

  // A document cut inside a marker keeps what came before and drops the marker.
  XDPageMetaXMLParser cut;
  // The text ends just before the closing tag. The parse answers false, yet the percent read
  // earlier stays; the marker is not listed because it never ended.
  EXPECT_FALSE(cut.parseWithXMLString(kPage.left(kPage.indexOf(QStringLiteral("</markerInfo>")))));
  EXPECT_EQ(cut.percent, 16);
  EXPECT_TRUE(cut.markerInfoArray.empty());
}

TEST(FacadeMarginFile, OnlyADictionaryOfMarginsGivesAMargin) {
  XDCustomMargin margin;
  margin.top = 1, margin.bottom = 2, margin.right = 3, margin.left = 4;
  auto data = [](const QVariant& v) { return platform::PropertyList::toData(v, platform::PropertyList::Format::XML); };
  QVariantMap file{{QStringLiteral("xmdfBlank"), margin.dictionary()}};
  EXPECT_EQ(marginFromData(data(file)), margin);

  // Three values that can't be margins: a text, a negative number and 2 to the power of 33. Each
  // is read as 0 by itself, and the good top value still makes the file count as a margin.
  QVariantMap partial{{QStringLiteral("top"), qint64(9)}, {QStringLiteral("left"), QStringLiteral("x")},
                      {QStringLiteral("right"), qint64(-1)}, {QStringLiteral("bottom"), qint64(1) << 33}};
  std::optional<XDCustomMargin> read = marginFromData(data(QVariantMap{{QStringLiteral("xmdfBlank"), partial}}));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->top, 9u);
  EXPECT_EQ(read->left + read->right + read->bottom, 0u);

  // A string with a NUL inside is read up to the NUL, not a crash.
  QByteArray nul("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>xmdfBlank</key><dict>"
                 "<key>top</key><integer>5</integer><key>left</key><string>x");
  // The NUL has to be appended as a character: a QByteArray made from a C string would end at it.
  nul.append('\0').append("y</string></dict></dict></plist>");
  read = marginFromData(nul);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->top, 5u);

  // From here on each input gives no margin at all, as opposed to a margin of zeros: no data, no
  // property list, a list at the root, the key of another format, and a number where the
  // dictionary should be.
  EXPECT_EQ(marginFromData(QByteArray()), std::nullopt);
  EXPECT_EQ(marginFromData(QByteArray("not a list")), std::nullopt);
  EXPECT_EQ(marginFromData(data(QVariantList{1})), std::nullopt);
  EXPECT_EQ(marginFromData(data(QVariantMap{{QStringLiteral("dotbookBlank"), margin.dictionary()}})), std::nullopt);
  EXPECT_EQ(marginFromData(data(QVariantMap{{QStringLiteral("xmdfBlank"), qint64(3)}})), std::nullopt);
  // The margin in this file is valid, so only the size can be the reason for refusing it. The
  // padding alone is as long as the limit, and the rest of the file takes it past.
  QByteArray big = data(QVariantMap{{QStringLiteral("xmdfBlank"), margin.dictionary()},
                                    {QStringLiteral("pad"), QByteArray(kMarginFileMost, 'x')}});
  EXPECT_EQ(marginFromData(big), std::nullopt);
}

}  // namespace

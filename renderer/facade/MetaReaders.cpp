/*
 * Turns book meta and page meta, given as XML or as fixed records, into plain fields. Both XML
 * readers pull tokens from a QXmlStreamReader and store text as it arrives: the book reader pairs
 * the latest start tag with the group around it, the page reader keeps a flag for each element
 * name it knows. The number converters are lenient and answer 0 for text without digits, so a bad
 * number never stops a parse; only malformed XML makes a reader return false. Values are stored
 * directly in the reader, so those read before a failure remain.
 */
#include "renderer/facade/MetaReaders.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XswEntryPoints.h"
#include "renderer/facade/RendererText.h"

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// May return the size of the text (empty or all blank), so callers test the index before using it.
qsizetype skipSpace(QStringView t) {
  qsizetype i = 0;
  while (i < t.size() && isSpace(t[i])) ++i;
  return i;
}

// The stream reader can deliver one element's text in several pieces, for example around an
// entity, so later pieces are appended. A field stays null until the first piece comes, which lets
// isSameLayout tell a missing font from an empty one.
void join(QString& field, QStringView piece) {
  if (field.isNull()) field = piece.toString();
  else field += piece;
}

}  // namespace

int32_t metaIntValue(QStringView text) {
  qsizetype i = skipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  // The value is held at 2^32, beyond either 32-bit bound, so the multiplication cannot overflow
  // however many digits follow. For "-99999999999" it stops at 4294967296, is negated, and the
  // clamp below gives -2147483648.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<int64_t>(value * 10 + (text[i].unicode() - u'0'), int64_t{1} << 32);
  value = negative ? -value : value;
  return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

float metaFloatValue(QStringView text) {
  qsizetype i = skipSpace(text);
  std::string ascii;
  // std::from_chars takes a minus sign but not a plus, so the plus is dropped here.
  if (i < text.size() && text[i] == u'+') ++i;
  for (; i < text.size() && ascii.size() < 400; ++i) {
    char16_t c = text[i].unicode();
    // Narrowing a wider character to char could turn it into a valid digit, so the copy ends here.
    if (c > 0x7F) break;
    ascii.push_back(char(c));
  }
  float value = 0;
  auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // The platform gives the signed infinity or zero as the magnitude goes.
    double d = 0;
    // from_chars leaves its target untouched when out of range, so the text is read again as a
    // double and narrowed: 1e39 becomes infinity and 1e-50 becomes 0.
    std::from_chars(ascii.data(), ascii.data() + ascii.size(), d);
    return float(d);
  }
  // Text after the number is ignored: "12.5pt" gives 12.5.
  return r.ec == std::errc() ? value : 0.0f;
}

int64_t metaHexValue(QStringView text) {
  qsizetype i = skipSpace(text);
  auto hex = [&](qsizetype k) {
    if (k >= text.size()) return -1;
    char16_t c = text[k].unicode();
    if (c >= u'0' && c <= u'9') return int(c - u'0');
    if (c >= u'a' && c <= u'f') return int(c - u'a' + 10);
    if (c >= u'A' && c <= u'F') return int(c - u'A' + 10);
    return -1;
  };
  // The prefix is skipped only when a hex digit follows it. In "0xg" the 0 is read as the number
  // and reading stops at the x.
  if (i + 2 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') && hex(i + 2) >= 0) i += 2;
  uint64_t value = 0;
  // Once the top four bits are in use another digit would push bits out, so the value sticks at
  // UINT64_MAX. The signed return then shows it as -1, which is also what sixteen F digits give.
  for (int d; (d = hex(i)) >= 0; ++i) value = value > (UINT64_MAX >> 4) ? UINT64_MAX : (value << 4) | uint64_t(d);
  return int64_t(value);
}

bool XDBookMetaXMLParser::parseWithXMLString(const QString& xml) {
  // The direction goes back to its default for a document that names none; the other fields keep
  // their values unless the document sets them.
  constructDirectionValue = 1;
  static const QString groups[] = {QStringLiteral("constructDirection"), QStringLiteral("font"),
                                   QStringLiteral("fontsize"), QStringLiteral("bindPosition"),
                                   QStringLiteral("expansion"), QStringLiteral("frameMargin")};
  QString element, group;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement:
        element = reader.name().toString();
        // "flag" and "value" occur under several parents, so the group decides the field: a value
        // under fontsize goes to fontsizeValue, one under font to fontValue.
        for (const QString& g : groups)
          if (element == g) group = g;
        break;
      case QXmlStreamReader::EndElement:
        // The end of a flag or value inside the group must not clear it, or the group's next child
        // would be lost.
        if (reader.name() == group) group.clear();
        break;
      case QXmlStreamReader::Characters: {
        QStringView t = reader.text();
        if (element == u"flag") {
          int32_t v = metaIntValue(t);
          if (group == u"constructDirection") constructDirectionFlag = v;
          else if (group == u"font") fontFlag = v;
          else if (group == u"fontsize") fontsizeFlag = v;
          else if (group == u"bindPosition") bindPositionFlag = v;
          else if (group == u"expansion") expansionFlag = v;
          else if (group == u"frameMargin") frameMarginFlag = v;
        } else if (element == u"value") {
          if (group == u"constructDirection") constructDirectionValue = metaIntValue(t);
          else if (group == u"bindPosition") bindPositionValue = metaIntValue(t);
          else if (group == u"font") join(fontValue, t);
          else if (group == u"fontsize") fontsizeValue = metaFloatValue(t);
          else if (group == u"expansion") expansionValue = metaFloatValue(t);
        } else if (element == u"above") {
          // The margin sides and the three book texts are matched by element name alone, whatever
          // the group.
          frameMarginAbove = metaIntValue(t);
        } else if (element == u"below") {
          frameMarginBelow = metaIntValue(t);
        } else if (element == u"right") {
          frameMarginRight = metaIntValue(t);
        } else if (element == u"left") {
          frameMarginLeft = metaIntValue(t);
        } else if (element == u"title") {
          join(title, t);
        } else if (element == u"author") {
          join(author, t);
        } else if (element == u"publisher") {
          join(publisher, t);
        }
        break;
      }
      default:
        break;
    }
  }
  // Empty or truncated text ends the loop with a premature-end error, so it returns false too.
  return !reader.hasError();
}

bool XDBookMetaXMLParser::isSameLayout(const XDBookMetaXMLParser& a, const XDBookMetaXMLParser& b) {
  // The flags and book texts are left out, and the floats must match exactly. The null test is on
  // a alone, and QString treats null and empty as equal, so the order of the arguments can matter.
  return a.constructDirectionValue == b.constructDirectionValue && !a.fontValue.isNull() &&
         a.fontValue == b.fontValue && a.fontsizeValue == b.fontsizeValue &&
         a.bindPositionValue == b.bindPositionValue && a.expansionValue == b.expansionValue &&
         a.frameMarginAbove == b.frameMarginAbove && a.frameMarginBelow == b.frameMarginBelow &&
         a.frameMarginRight == b.frameMarginRight && a.frameMarginLeft == b.frameMarginLeft;
}

bool XDPageMetaXMLParser::parseWithXMLString(const QString& xml) {
  // These values index both names and open, so a new element needs its enumerator before kNames
  // and its text at the same place in names.
  enum Name { kOffset, kPrev, kNext, kStart, kEnd, kPercent, kNombre, kMarker, kKey, kStartPos, kEndPos,
              kColor, kComment, kDate, kRect, kX, kY, kW, kH, kNames };
  static const char16_t* const names[kNames] = {u"offset", u"prev", u"next", u"startOffset", u"endOffset",
                                                u"percent", u"isNombre", u"markerInfo", u"uniqueKey",
                                                u"startPos", u"endPos", u"color", u"comment", u"inputDate",
                                                u"rect", u"x", u"y", u"w", u"h"};
  bool open[kNames] = {};
  markerInfoArray.clear();
  XDMarkerInfo marker;
  platform::Rect rect;
  // A bookmark entry carries its own offset; its children say nothing about
  // the page.
  int bookmarkDepth = 0;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement) {
      bool start = token == QXmlStreamReader::StartElement;
      QStringView name = reader.name();
      if (name == u"bookMarkInfo") {
        // A depth and not a flag, so that a nested entry's end does not end the outer one.
        bookmarkDepth += start ? 1 : -1;
        continue;
      }
      if (bookmarkDepth > 0) continue;
      int n = 0;
      while (n < kNames && name != QStringView(names[n])) ++n;
      if (n == kNames) continue;
      // Clearing the flag at the end tag keeps the white space between elements from being taken
      // as a value.
      open[n] = start;
      if (start && n == kMarker) {
        marker = XDMarkerInfo{};
      } else if (start && n == kRect) {
        // A fresh rectangle keeps a missing coordinate from carrying over from the previous one.
        rect = platform::Rect{};
      } else if (!start && n == kMarker) {
        marker.RectCount = marker.Frames.size();
        // -1 means no marker has ended, so it must become 0 before adding. Two markers with 2 and
        // 3 rectangles give 2, then 5; a marker without any gives 0. The sum is made in 64 bits
        // and capped.
        if (rectCount == -1) rectCount = 0;
        rectCount = int32_t(std::min<int64_t>(int64_t{rectCount} + int64_t(marker.RectCount), INT32_MAX));
        markerInfoArray.push_back(std::move(marker));
        marker = XDMarkerInfo{};
      } else if (!start && n == kRect && open[kMarker]) {
        marker.Frames.push_back(rect);
      }
      continue;
    }
    if (token != QXmlStreamReader::Characters || bookmarkDepth > 0) continue;
    QStringView t = reader.text();
    // The first open element in this order takes the text. Position texts that are not 8, 16 or 32
    // characters long store 0.
    if (open[kOffset]) offset = xsw_hex_to_position(t);
    else if (open[kPrev]) prevOffset = xsw_hex_to_position(t);
    else if (open[kNext]) nextOffset = xsw_hex_to_position(t);
    else if (open[kStart]) curStartOffset = xsw_hex_to_position(t);
    else if (open[kEnd]) curEndOffset = xsw_hex_to_position(t);
    else if (open[kPercent]) percent = metaIntValue(t);
    else if (open[kNombre]) isNombre = metaIntValue(t);
    else if (!open[kMarker]) continue;
    else if (open[kKey]) {
      std::u32string digits = xsw_string_to_wstr(t.toString());
      marker.UniqueKey = zkbinding::parseUniqueKey(digits.data(), digits.size());
    } else if (open[kStartPos]) marker.StartPos = xsw_hex_to_position(t);
    else if (open[kEndPos]) marker.EndPos = xsw_hex_to_position(t);
    else if (open[kColor]) marker.Color = metaHexValue(t);
    else if (open[kComment]) join(marker.Comment, t);
    else if (open[kDate]) join(marker.InputDate, t);
    else if (open[kRect]) {
      double v = double(metaFloatValue(t));
      if (open[kX]) rect.origin.x = v;
      else if (open[kY]) rect.origin.y = v;
      else if (open[kW]) rect.size.width = v;
      else if (open[kH]) rect.size.height = v;
    }
  }
  return !reader.hasError();
}

namespace {

// A fixed text field: up to its first 0, never past its end.
QString fieldText(const char32_t* field, size_t capacity) {
  size_t n = 0;
  while (n < capacity && field[n] != 0) ++n;
  // The copy supplies the terminator that a completely filled field lacks. An empty field gives an
  // empty string, not a null one, so isSameLayout counts a font read this way as present.
  return xsw_wstr_to_string(std::u32string(field, n).c_str());
}

}  // namespace

void XDBookMetaXMLParser::setData(const BookMetaRecord* record) {
  if (!record) return;
  const BookMetaRecord& r = *record;
  constexpr size_t n = BookMetaRecord::kTextChars;
  constructDirectionValue = r.constructDirectionValue;
  constructDirectionFlag = r.constructDirectionFlag;
  fontValue = fieldText(r.font, n);
  fontFlag = r.fontFlag;
  fontsizeValue = r.fontsizeValue;
  fontsizeFlag = r.fontsizeFlag;
  bindPositionValue = r.bindPositionValue;
  bindPositionFlag = r.bindPositionFlag;
  expansionValue = r.expansionValue;
  expansionFlag = r.expansionFlag;
  frameMarginAbove = r.frameMarginAbove;
  frameMarginBelow = r.frameMarginBelow;
  frameMarginRight = r.frameMarginRight;
  frameMarginLeft = r.frameMarginLeft;
  frameMarginFlag = r.frameMarginFlag;
  title = fieldText(r.title, n);
  author = fieldText(r.author, n);
  publisher = fieldText(r.publisher, n);
}

void XDPageMetaXMLParser::setData(const PositionRecord* record) {
  if (!record) return;
  // The record carries neither value, so both go back to their unset state.
  isNombre = -1;
  rectCount = -1;
  // The order must match that of the record's positions array.
  uint64_t* const targets[5] = {&offset, &prevOffset, &nextOffset, &curStartOffset, &curEndOffset};
  for (size_t i = 0; i < 5; ++i) {
    *targets[i] = 0;
    const QString text = fieldText(record->positions[i], 33);
    if (!text.isEmpty()) *targets[i] = xsw_hex_to_position(text);
  }
  percent = record->percent;
}

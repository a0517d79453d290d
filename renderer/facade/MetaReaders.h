// Readers of the binding's book meta and page meta. Qt Core only (they are
// fuzzed on their own). A reader is used by one thread at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/XmdfRenderer.h"

struct PositionRecord;

// The record form of a book meta, field by field as the document carries
// it; texts are 129 characters, the last a 0.
struct BookMetaRecord {
  static constexpr size_t kTextChars = 129;
  int32_t constructDirectionValue, constructDirectionFlag;
  char32_t font[kTextChars];
  int32_t fontFlag;
  float fontsizeValue;
  int32_t fontsizeFlag;
  int32_t bindPositionValue, bindPositionFlag;
  float expansionValue;
  int32_t expansionFlag;
  int32_t frameMarginAbove, frameMarginBelow, frameMarginRight, frameMarginLeft;
  int32_t frameMarginFlag;
  char32_t title[kTextChars], author[kTextChars], publisher[kTextChars];
};

class XDBookMetaXMLParser {
 public:
  // False when the document does not parse; the values read before the
  // fault stay.
  bool parseWithXMLString(const QString& xml);
  // Same construct direction, font, font size, bind position, expansion and
  // margins; a missing font on the first counts as a difference.
  static bool isSameLayout(const XDBookMetaXMLParser& a, const XDBookMetaXMLParser& b);
  // Takes every field of the record (nothing calls it yet).
  void setData(const BookMetaRecord* record);

  int32_t constructDirectionFlag = 0, constructDirectionValue = 1;
  int32_t fontFlag = 0;
  QString fontValue;
  int32_t fontsizeFlag = 0;
  float fontsizeValue = 0;
  int32_t bindPositionFlag = 0, bindPositionValue = 0;
  int32_t expansionFlag = 0;
  float expansionValue = 0;
  int32_t frameMarginFlag = 0, frameMarginAbove = 0, frameMarginBelow = 0, frameMarginRight = 0,
          frameMarginLeft = 0;
  QString title, author, publisher;
};

// One page's positions, page-number flag and markers. The page counter also
// keeps one of these per counted page and reads the page meta into it later.
class XDPageMetaXMLParser {
 public:
  // Changes only what the document carries; the markers are replaced and
  // rectCount goes on counting. False when the document does not parse.
  bool parseWithXMLString(const QString& xml);
  // The five positions and the percent of a position record; the markers
  // stay (nothing calls it yet).
  void setData(const PositionRecord* record);

  uint64_t offset = 0, prevOffset = 0, nextOffset = 0, curStartOffset = 0, curEndOffset = 0;
  int32_t percent = 0;
  int32_t isNombre = -1;   // -1 until a page meta set it
  int32_t rectCount = -1;  // -1 until the first marker entry ended
  std::vector<XDMarkerInfo> markerInfoArray;
};

// The platform's intValue/floatValue: leading white space, a sign, digits;
// 0 without digits. Integers saturate at the 32-bit bounds.
int32_t metaIntValue(QStringView text);
float metaFloatValue(QStringView text);
// A hexadecimal number at the start, "0x" allowed; 0 without digits.
int64_t metaHexValue(QStringView text);

#pragma once

// The renderer parameter object as the text reader drives it: one abstract
// class over the renderer facade, its value classes, and the one place where
// a renderer is made from a contents reader. The renderer installs its maker;
// tests install a scripted one.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/FileManager.h"
#include "platform/core/Geometry.h"

class Reader;

// Page margins of the text area, in renderer pixels.
class XDCustomMargin {
 public:
  quint32 left = 0, right = 0, top = 0, bottom = 0;

  QVariantMap dictionary() const {
    return {{QStringLiteral("top"), qint64(top)},
            {QStringLiteral("bottom"), qint64(bottom)},
            {QStringLiteral("right"), qint64(right)},
            {QStringLiteral("left"), qint64(left)}};
  }
  // A missing key, or a value that is not an integer of 0..2^32 - 1, is 0.
  static XDCustomMargin fromDictionary(const QVariantMap& m) {
    auto side = [&](const char* key) -> quint32 {
      QVariant v = m.value(QString::fromLatin1(key));
      if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int) return 0;
      qint64 n = v.toLongLong();
      return n >= 0 && n <= qint64(UINT32_MAX) ? quint32(n) : 0;
    };
    XDCustomMargin margin;
    margin.top = side("top"), margin.bottom = side("bottom"), margin.right = side("right");
    margin.left = side("left");
    return margin;
  }
  // The margin file both the reader writes and the renderer reads before a
  // layout: a property list {"xmdfBlank": m, "dotbookBlank": m}.
  static QString filePath() {
    return platform::FileManager::configDirectory() + QStringLiteral("/zkreader/customBlank.prop");
  }
  friend bool operator==(const XDCustomMargin&, const XDCustomMargin&) = default;
};

class XDBookInfo {
 public:
  // 1: horizontal writing bound on the left; anything else vertical, bound
  // on the right.
  qint32 initialBinding = 0;
  qint32 bookType = 0;
  bool forceBinding = false;
  quint32 disableFunctions = 0;
};

// What a page lets the reader change.
class XDPageCompulsionInfo {
 public:
  bool baselineEnableChange = true;
  bool bgColorEnableChange = true;
  bool bgImageEnableChange = true;
  bool textColorEnableChange = true;
};

// One text marker. Frames are in the renderer's page pixels, origin at the
// page's top left. UniqueKey is an identity only.
class XDMarkerInfo {
 public:
  quint64 UniqueKey = 0;
  QString Comment, InputDate;
  quint64 StartPos = 0, EndPos = 0, offsetVal = 0;
  qint64 Color = 0;  // low 32 bits 0xAARRGGBB
  quint64 RectCount = 0;
  std::vector<platform::Rect> Frames;

  // Nine lines "Name is value" joined by a carriage return; numbers in
  // hexadecimal but the colour, in decimal.
  QString description() const {
    QString frames = QStringLiteral("(");
    for (size_t i = 0; i < Frames.size(); ++i) {
      const platform::Rect& r = Frames[i];
      if (i) frames += QStringLiteral(", ");
      frames += QStringLiteral("{{%1, %2}, {%3, %4}}")
                    .arg(r.origin.x)
                    .arg(r.origin.y)
                    .arg(r.size.width)
                    .arg(r.size.height);
    }
    frames += QStringLiteral(")");
    const QString lines[9] = {QStringLiteral("UniqueKey is ") + QString::number(UniqueKey, 16),
                              QStringLiteral("StartPos is ") + QString::number(StartPos, 16),
                              QStringLiteral("EndPos is ") + QString::number(EndPos, 16),
                              QStringLiteral("Color is ") + QString::number(Color),
                              QStringLiteral("Comment is ") + Comment,
                              QStringLiteral("InputData is ") + InputDate,
                              QStringLiteral("Frames is ") + frames,
                              QStringLiteral("RectCount is ") + QString::number(RectCount, 16),
                              QStringLiteral("OffSet is ") + QString::number(offsetVal, 16)};
    QString out = lines[0];
    for (int i = 1; i < 9; ++i) out += QChar(u'\r') + lines[i];
    return out;
  }
};

class XDSearchResult {
 public:
  quint64 hitCharIndex = 0, hitEndCharIndex = 0;
  QString hitString, hitBeforeString, hitAfterString;
};

class XDSelectCharResult {
 public:
  std::vector<platform::Rect> Frame;
  quint64 RectCount = 0;
};

// What lies under a point: 1 a link to an address, 2 a link inside the book,
// 3 a picture.
class XDTapResult {
 public:
  quint16 type = 0;
  QString url;
  quint64 offsetVal = 0;
  qint32 index = 0;  // a reading percentage, never a page index
  QByteArray imageData;
  quint32 imageSize = 0;
};

class XDBookIndex {
 public:
  QString title;
  quint64 offsetVal = 0;
  qint32 index = 0;  // display page number of offsetVal
  QVariant additionalInfo;
};

// Receives the page count's reports, on the main loop after the layout call
// that started the count has returned.
class RendererDelegate {
 public:
  virtual ~RendererDelegate() = default;
  virtual void progressPageCount(qint64 pages) = 0;
  virtual void FinishPageCount(qint64 pages) = 0;
};

// Every "page index" the renderer answers for markers and links is the
// reading percentage 0..99. Page moves answer a boundary code 0..6, anything
// else is a failure. Releasing the object closes the book.
class XmdfRenderer {
 public:
  using Maker = std::function<std::shared_ptr<XmdfRenderer>(const std::shared_ptr<Reader>& reader,
                                                            platform::Error* error)>;

  virtual ~XmdfRenderer() = default;

  // The one way the reader gets a renderer; null while no maker is installed
  // or when the maker makes none.
  static std::shared_ptr<XmdfRenderer> rendererWithReader(const std::shared_ptr<Reader>& reader,
                                                          platform::Error* error = nullptr) {
    return maker() ? maker()(reader, error) : nullptr;
  }
  // Replaces the maker (the renderer's own, or a test's); an empty one
  // removes it.
  static void setRendererMaker(Maker m) { maker() = std::move(m); }

  // Set-up and layout.
  virtual void setDelegate(RendererDelegate* delegate) = 0;
  virtual void setUserFont(const QString& mainFont, const QString& subPath) = 0;
  virtual void setTextColor(const uint8_t* rgb) = 0;
  virtual void setBackGroundColor(const uint8_t* rgb) = 0;
  virtual void setMarkerColor(const uint8_t* rgba) = 0;
  virtual bool setLinePitchRate(qint64 code) = 0;
  virtual bool setCharPitchRate(qint64 code) = 0;
  // Reads the margin file, lays the book out and counts its pages.
  virtual bool pageSize(platform::Size pixels, double fontScale, qint32 binding, qint32 direction,
                        qint32 blank) = 0;
  virtual std::shared_ptr<XDBookInfo> bookInfo() = 0;
  virtual std::shared_ptr<XDPageCompulsionInfo> getPageCompulsionInfo(qint64 pageIndex) = 0;
  virtual std::optional<std::vector<XDBookIndex>> indexList() = 0;
  virtual void terminate() = 0;
  // The last failure the renderer was told of; none before the first.
  virtual platform::Error lastError() const { return {}; }

  // Pages. Mode 0 single, 1 spread.
  virtual qint64 zknwrap_movePage(qint64 viewMode, qint64 moveFlag, qint64 percent, qint64 offset) = 0;
  virtual qint64 zknwrap_getCurrentPagePercent() = 0;
  virtual quint64 zknwrap_getBookMark(qint64 slot) = 0;
  virtual qint64 zknwrap_getBookMarkPercent(quint64 offset) = 0;
  virtual qint64 zknwrap_getBookMarkNombre(quint64 offset) = 0;
  virtual qint64 zknwrap_confirmBookMark(quint64 offset) = 0;
  virtual qint64 zknwrap_getSingleNombre() = 0;
  virtual qint64 zknwrap_getLeftNombre() = 0;
  virtual qint64 zknwrap_getRightNombre() = 0;
  virtual qint64 zknwrap_getSingleNombreMax() = 0;
  virtual qint64 zknwrap_getLeftNombreMax() = 0;
  virtual qint64 zknwrap_getRightNombreMax() = 0;
  // Page pixels: w x h x 4 bytes red, green, blue, unused; top row first.
  virtual qint64 zknwrap_getSinglePageImageSize() = 0;
  virtual qint64 zknwrap_getLeftPageImageSize() = 0;
  virtual qint64 zknwrap_getRightPageImageSize() = 0;
  // 0 when `size` is the page's byte size exactly and the pixels were copied;
  // -1 otherwise, the buffer untouched.
  virtual qint64 zknwrap_getSinglePageImage(void* buffer, qint64 size) = 0;
  virtual qint64 zknwrap_getLeftPageImage(void* buffer, qint64 size) = 0;
  virtual qint64 zknwrap_getRightPageImage(void* buffer, qint64 size) = 0;
  // Running heads; `code` (0 on entry) becomes -5 for a page without one, -1
  // for no page.
  virtual QString zknwrap_getSinglePageHashira_Mac(qint64* code) = 0;
  virtual QString zknwrap_getLeftPageHashira_Mac(qint64* code) = 0;
  virtual QString zknwrap_getRightPageHashira_Mac(qint64* code) = 0;
  // Where each page is shown, top-down in view points.
  virtual qint64 zknwrap_setSinglePageDisplayRegion(const platform::Rect& region) = 0;
  virtual qint64 zknwrap_setLeftPageDisplayRegion(const platform::Rect& region) = 0;
  virtual qint64 zknwrap_setRightPageDisplayRegion(const platform::Rect& region) = 0;
  virtual qint64 zknwrap_switchCoreEngineToLeftPage() = 0;
  virtual qint64 zknwrap_switchCoreEngineToRightPage() = 0;
  // Makes the page whose display region holds the point current; -4 when
  // none does.
  virtual qint64 zknwrap_switchCoreEngineUseAppCoordinates(platform::Point point) = 0;

  // Links and selection.
  virtual std::shared_ptr<XDTapResult> zknwrap_getLinkInfo_Mac(platform::Point point, qint64 magnification,
                                                               qint64* error) = 0;
  virtual std::optional<std::vector<platform::Rect>> zknwrap_getSelectRectangleInfo_Mac(platform::Point start,
                                                                                        platform::Point end,
                                                                                        qint64 magnification,
                                                                                        qint64* error) = 0;
  virtual QString zknwrap_getStringUseLatestSelectRectangle() = 0;

  // Text markers; `pageIndex` is the page of the pages shown (0).
  virtual qint64 zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags) = 0;
  virtual qint64 zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16 connection) = 0;
  virtual std::optional<std::vector<XDMarkerInfo>> GetMarkerInfoAtPageIndex(qint64 pageIndex) = 0;
  virtual std::optional<std::vector<XDMarkerInfo>> getMarkerList() = 0;
  virtual bool setMarkerList(const std::vector<XDMarkerInfo>& markers) = 0;
  virtual qint32 pageIndexAtMarker(const XDMarkerInfo& marker) = 0;
  virtual quint64 checkArroundMarker(qint64 pageIndex, platform::Point start, platform::Point now,
                                     quint16 startOffsetCorrect, quint16 endOffsetCorrect) = 0;
  virtual bool checkMarkerStartEdit(qint64 pageIndex, platform::Point point) = 0;
  virtual bool checkMarkerEndEdit(qint64 pageIndex, platform::Point point) = 0;
  virtual void markerEditEnd() = 0;
  virtual bool editMarker(qint64 pageIndex, platform::Point point, quint16 startOffsetCorrect,
                          quint16 endOffsetCorrect, quint16* connect) = 0;
  virtual bool editMarker(qint64 pageIndex, platform::Point point, quint16* connect) = 0;
  virtual bool connectEditMarker(qint64 pageIndex, platform::Point point, qint64 type) = 0;
  virtual bool deleteMarker(qint64 pageIndex, platform::Point point) = 0;

  // Search.
  virtual std::shared_ptr<XDSearchResult> getSearchResultStart(qint64 pageIndex, const QString& text) = 0;
  virtual std::shared_ptr<XDSearchResult> getSearchResultNext() = 0;
  virtual void getSearchResultEnd() = 0;
  virtual std::shared_ptr<XDSelectCharResult> getSearchCharRectangle(const XDSearchResult& result) = 0;

 private:
  static Maker& maker() {
    static Maker m;
    return m;
  }
};

/*
 * Answers renderer calls from scripted fields and records what it was asked, so a test fills the
 * public members, lets the reader run, and then inspects them. pageSize has to come before moves
 * and page queries, since it sets the image size, the binding and the page count they work from. A
 * move then sets the current page and whether pages show singly or in spreads, and the left,
 * right, bookmark, number and image queries are derived from that state. Markers and search hits
 * live in public lists that the calls read and change. A scoped guard at the end makes the reader
 * receive the fake as its renderer.
 */
#pragma once

// A scripted stand-in for the renderer: a body of `pages` pages (a function
// of the font scale), paged singly or in spreads whose first spread shows one
// page alone, with page pixels that tell the page and its top row apart. It
// records every call by name and every page move's flag.

#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/PropertyList.h"
#include "renderer/XmdfRenderer.h"

namespace texttest {

class FakeXmdfRenderer : public XmdfRenderer {
 public:
  // Script.
  std::function<int(double fontScale)> pagesForScale = [](double) { return 10; };
  // Only reported through bookInfo. The side on which pages appear follows the binding passed to
  // pageSize, so changing this alone moves nothing.
  qint32 initialBinding = 0;
  bool baselineEnableChange = true;
  std::map<int, QString> hashira;  // by page; missing pages have none (-5)
  qint64 pixelSizeDelta = 0;       // added to the reported image size
  std::vector<qint64> moveResults;  // consumed one per move before the model's code
  // Draws a page's pixels instead of the pattern below (w x h x 4 bytes).
  std::function<std::vector<uint8_t>(int page, int w, int h)> painter;

  // Record.
  QStringList calls;
  std::vector<qint64> moveFlags;
  std::vector<double> layoutScales;
  std::vector<qint32> layoutBindings;
  std::vector<platform::Size> layoutSizes;
  std::vector<QVariant> marginFiles;  // the margin file as each layout found it
  std::map<QString, platform::Rect> regions;
  std::vector<uint8_t> textColor, backgroundColor, markerColor;
  // The -1 tells a pitch that was never set from one set to 0.
  qint64 linePitch = -1, charPitch = -1;
  QString mainFont, subFont;
  RendererDelegate* delegate = nullptr;
  bool terminated = false;
  std::vector<qint64> compulsionPages;

  int pages() const { return pages_; }
  int page() const { return page_; }
  int spread() const { return spreadOf(page_); }
  // A page's text offset: never 0, so that 0 can mean "no page".
  static quint64 offsetOfPage(int p) { return quint64(p) * 1000 + 7; }
  // Undoes offsetOfPage and accepts offsets inside a page: 3007 and 3500 both give page 3. Offsets
  // below 7, including the "no page" 0, give page 0, and the result is not limited to the page
  // count, so callers clamp or cap it.
  static int pageOfOffset(quint64 offset) { return offset < 7 ? 0 : int((offset - 7) / 1000); }
  // The red byte of a page's pixels below its top row.
  static uint8_t shadeOfPage(int p) { return uint8_t(10 + p); }
  // In a spread the first page stands alone; the lower page of a pair is on
  // the left in a left-bound book.
  std::pair<int, int> spreadPages(int s) const {
    // A second value of -1 means that side is blank. Later spreads pair an odd page with the next
    // even one: spread 2 is pages 3 and 4.
    if (s <= 0) return {0, -1};
    const int a = 2 * s - 1, b = 2 * s;
    // Only the second page is checked against the page count. With 10 pages, spread 5 is {9, -1},
    // while spread 6 would give 11 as its first page, which is why a forward move limits the
    // result to the last page.
    return {a, b < pages_ ? b : -1};
  }
  // Gives -1 when the left side is blank. On page 3 of 10 the pair is 3 and 4, so the left page is
  // 3 when left-bound and 4 otherwise.
  int leftPage() const {
    const auto [a, b] = spreadPages(spread());
    return leftBound() ? a : b;
  }
  int rightPage() const {
    const auto [a, b] = spreadPages(spread());
    return leftBound() ? b : a;
  }

  void setDelegate(RendererDelegate* d) override { note("setDelegate"), delegate = d; }
  void setUserFont(const QString& m, const QString& s) override { note("setUserFont"), mainFont = m, subFont = s; }
  void setTextColor(const uint8_t* rgb) override { note("setTextColor"), textColor.assign(rgb, rgb + 3); }
  void setBackGroundColor(const uint8_t* rgb) override {
    note("setBackGroundColor"), backgroundColor.assign(rgb, rgb + 3);
  }
  void setMarkerColor(const uint8_t* rgba) override {
    note("setMarkerColor");
    // A null colour is still recorded as a call but leaves the previous marker colour in place.
    if (rgba) markerColor.assign(rgba, rgba + 4);
  }
  // The comma operator records the call and the value first, then yields true as the result. Many
  // one-line methods below use the same form.
  bool setLinePitchRate(qint64 c) override { return note("setLinePitchRate"), linePitch = c, true; }
  bool setCharPitchRate(qint64 c) override { return note("setCharPitchRate"), charPitch = c, true; }
  bool pageSize(platform::Size pixels, double scale, qint32 binding, qint32, qint32) override {
    note("pageSize");
    layoutSizes.push_back(pixels);
    layoutScales.push_back(scale);
    layoutBindings.push_back(binding);
    // The file is read at layout time because a later change to it would hide what this layout
    // saw.
    marginFiles.push_back(platform::PropertyList::readFile(XDCustomMargin::filePath()));
    // Must be taken before pages_ is replaced, as it places the current page within the old page
    // count. The first layout has no pages yet and uses 0, which also avoids a division by zero.
    const int percent = pages_ > 0 ? page_ * 100 / pages_ : 0;
    binding_ = binding;
    width_ = int(pixels.width);
    height_ = int(pixels.height);
    // At least one page is kept whatever the script returns, so that the last page index is never
    // negative after a layout.
    pages_ = std::max(1, pagesForScale(scale));
    // page_ itself is not adjusted here; a move with flag 9 turns this percent into a page of the
    // new layout. Page 5 of 10 is stored as 50, and with 20 pages flag 9 lands on page 10.
    keepPercent_ = percent;
    return true;
  }
  std::shared_ptr<XDBookInfo> bookInfo() override {
    note("bookInfo");
    auto info = std::make_shared<XDBookInfo>();
    info->initialBinding = initialBinding;
    return info;
  }
  std::shared_ptr<XDPageCompulsionInfo> getPageCompulsionInfo(qint64 page) override {
    note("getPageCompulsionInfo");
    compulsionPages.push_back(page);
    // An entry scripted for this page wins over the general baselineEnableChange answer.
    const auto it = compulsion.find(page);
    if (it != compulsion.end()) return std::make_shared<XDPageCompulsionInfo>(it->second);
    auto info = std::make_shared<XDPageCompulsionInfo>();
    info->baselineEnableChange = baselineEnableChange;
    return info;
  }
  std::optional<std::vector<XDBookIndex>> indexList() override { return note("indexList"), chapterIndex; }
  void terminate() override { note("terminate"), terminated = true; }

  // Flags 2 and 3 step forward and back, 4 and 5 go to the first and last page, 6 goes to a
  // percent, 7 to a text offset, and 9 to the place kept by the last layout. Steps stop at the
  // ends of the body instead of failing. A layout must come first, because the clamps need a last
  // page of at least 0.
  qint64 zknwrap_movePage(qint64 mode, qint64 flag, qint64 percent, qint64 offset) override {
    note("movePage");
    moveFlags.push_back(flag);
    if (!moveResults.empty()) {
      const qint64 r = moveResults.front();
      moveResults.erase(moveResults.begin());
      // A scripted value outside 0 to 6 is returned at once, with page and mode unchanged, though
      // the flag is already recorded. A value from 0 to 6 is used up and dropped: the move runs
      // and returns its own code, so such values serve to let moves pass before a scripted
      // failure.
      if (r < 0 || r > 6) return r;
    }
    if (mode > 1) return -2;
    // Each move that gets this far sets the mode anew, and the later queries answer for singles or
    // spreads according to it.
    spreadMode_ = mode == 1;
    const int last = pages_ - 1;
    switch (flag) {
      // The step starts from the spread, not the page: from page 3 of 10 the next spread is 3,
      // whose first page is 5.
      case 2: page_ = spreadMode_ ? std::min(last, spreadPages(spread() + 1).first) : std::min(last, page_ + 1); break;
      case 3: page_ = spreadMode_ ? spreadPages(std::max(0, spread() - 1)).first : std::max(0, page_ - 1); break;
      case 4: page_ = 0; break;
      case 5: page_ = last; break;
      // The page that holds the percent: the inverse of the page percent.
      case 6: page_ = std::clamp(int((percent * pages_ + 99) / 100), 0, last); break;
      case 7: page_ = std::clamp(pageOfOffset(quint64(offset)), 0, last); break;
      // Adding 99 rounds up, which makes up for the rounding down when the percent was taken. Page
      // 1 of 3 is kept as 33, and (33 * 3 + 99) / 100 gives 1 again, where plain division would
      // give 0.
      case 9: page_ = std::clamp((keepPercent_ * pages_ + 99) / 100, 0, last); break;
      default: return -1;
    }
    // Keeps page_ on the first page of its spread, whichever flag chose it. Going to the end of 11
    // pages picks page 10, which belongs to spread 5, so page_ becomes 9.
    if (spreadMode_) page_ = spreadPages(spread()).first;
    return boundaryCode();
  }
  qint64 zknwrap_getCurrentPagePercent() override {
    return note("getCurrentPagePercent"), std::min(99, page_ * 100 / std::max(1, pages_));
  }
  quint64 zknwrap_getBookMark(qint64 slot) override {
    note("getBookMark");
    if (!spreadMode_) return offsetOfPage(page_);
    const auto [a, b] = spreadPages(spread());
    // Slots follow reading order, not screen side: 0 is the lower page and 1 the higher one,
    // whatever the binding. A blank side or another slot gives offset 0. In single mode the slot
    // is ignored.
    const int p = slot == 0 ? a : slot == 1 ? b : -1;
    return p < 0 ? 0 : offsetOfPage(p);
  }
  qint64 zknwrap_getBookMarkPercent(quint64 offset) override {
    // The cap matters for offsets beyond the body: the offset of page 10 in a 10-page body would
    // otherwise give 100.
    return note("getBookMarkPercent"), std::min(99, pageOfOffset(offset) * 100 / std::max(1, pages_));
  }
  qint64 zknwrap_getBookMarkNombre(quint64 offset) override {
    return note("getBookMarkNombre"), pageOfOffset(offset) + 1;
  }
  // Answers 0 when the offset's page is not on show, 1 when it is the single page, 2 when it is on
  // the left and 3 when it is on the right.
  qint64 zknwrap_confirmBookMark(quint64 offset) override {
    note("confirmBookMark");
    const int p = pageOfOffset(offset);
    if (!spreadMode_) return p == page_ ? 1 : 0;
    if (p == rightPage()) return 3;
    if (p == leftPage()) return 2;
    return 0;
  }
  qint64 zknwrap_getSingleNombre() override { return note("getSingleNombre"), spreadMode_ ? -1 : page_ + 1; }
  qint64 zknwrap_getLeftNombre() override { return note("getLeftNombre"), sideNombre(leftPage(), rightPage()); }
  qint64 zknwrap_getRightNombre() override { return note("getRightNombre"), sideNombre(rightPage(), leftPage()); }
  qint64 zknwrap_getSingleNombreMax() override { return note("getSingleNombreMax"), pages_; }
  qint64 zknwrap_getLeftNombreMax() override { return note("getLeftNombreMax"), pages_; }
  qint64 zknwrap_getRightNombreMax() override { return note("getRightNombreMax"), pages_; }
  qint64 zknwrap_getSinglePageImageSize() override { return note("getSinglePageImageSize"), imageSize(page_); }
  qint64 zknwrap_getLeftPageImageSize() override { return note("getLeftPageImageSize"), imageSize(leftPage()); }
  qint64 zknwrap_getRightPageImageSize() override { return note("getRightPageImageSize"), imageSize(rightPage()); }
  qint64 zknwrap_getSinglePageImage(void* b, qint64 s) override { return note("getSinglePageImage"), copy(page_, b, s); }
  qint64 zknwrap_getLeftPageImage(void* b, qint64 s) override { return note("getLeftPageImage"), copy(leftPage(), b, s); }
  qint64 zknwrap_getRightPageImage(void* b, qint64 s) override {
    return note("getRightPageImage"), copy(rightPage(), b, s);
  }
  QString zknwrap_getSinglePageHashira_Mac(qint64* code) override { return note("getSinglePageHashira"), head(page_, code); }
  QString zknwrap_getLeftPageHashira_Mac(qint64* code) override { return note("getLeftPageHashira"), head(leftPage(), code); }
  QString zknwrap_getRightPageHashira_Mac(qint64* code) override {
    return note("getRightPageHashira"), head(rightPage(), code);
  }
  qint64 zknwrap_setSinglePageDisplayRegion(const platform::Rect& r) override { return region("single", r); }
  qint64 zknwrap_setLeftPageDisplayRegion(const platform::Rect& r) override { return region("left", r); }
  qint64 zknwrap_setRightPageDisplayRegion(const platform::Rect& r) override { return region("right", r); }
  qint64 zknwrap_switchCoreEngineToLeftPage() override { return note("switchToLeftPage"), 0; }
  qint64 zknwrap_switchCoreEngineToRightPage() override { return note("switchToRightPage"), 0; }
  qint64 zknwrap_switchCoreEngineUseAppCoordinates(platform::Point) override { return note("useAppCoordinates"), -4; }

  std::shared_ptr<XDTapResult> zknwrap_getLinkInfo_Mac(platform::Point p, qint64, qint64* error) override {
    note("getLinkInfo");
    linkPoints.push_back(p);
    if (error) *error = linkError;
    return tap;
  }
  std::optional<std::vector<platform::Rect>> zknwrap_getSelectRectangleInfo_Mac(platform::Point a,
                                                                                platform::Point b, qint64,
                                                                                qint64*) override {
    note("getSelectRectangleInfo");
    selectPoints = {a, b};
    return selectRects;
  }
  QString zknwrap_getStringUseLatestSelectRectangle() override { return note("getString"), selectString; }
  // The flags are written whatever the status is, so a scripted failure still delivers makeFlags.
  qint64 zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags) override {
    note("makeMarker");
    if (flags) *flags = makeFlags;
    return makeStatus;
  }
  qint64 zknwrap_powerOnMarkerUseLatestSelectRectangle(quint16 connection) override {
    note("powerOnMarker");
    powerOnTypes.push_back(connection);
    // The connection type is already recorded at this point, but a failing status adds no marker
    // and uses up no key.
    if (powerOnStatus != 0) return powerOnStatus;
    // The pending marker: the latest selection's range, in the marker colour.
    XDMarkerInfo m;
    m.UniqueKey = nextKey++;
    m.StartPos = pendingStart;
    m.EndPos = pendingEnd;
    m.offsetVal = pendingStart;
    // Packs the RGBA bytes as alpha, red, green, blue from the top: 255, 128, 0, 64 becomes
    // 0x40FF8000. The unsigned casts keep an alpha of 128 or more from making the value negative.
    // Without a colour set, the result is 0.
    m.Color = markerColor.size() == 4
                  ? qint64((quint32(markerColor[3]) << 24) | (quint32(markerColor[0]) << 16) |
                           (quint32(markerColor[1]) << 8) | markerColor[2])
                  : 0;
    m.InputDate = QStringLiteral("2026/12/31");
    markers.push_back(m);
    return 0;
  }
  // The page index is ignored and all markers are returned, so a test that cares about pages must
  // script the list to suit.
  std::optional<std::vector<XDMarkerInfo>> GetMarkerInfoAtPageIndex(qint64) override {
    note("GetMarkerInfoAtPageIndex");
    if (markers.empty()) return std::nullopt;
    std::vector<XDMarkerInfo> out = markers;
    // Works on the copy, so the placeholder frame reaches the caller while the stored markers stay
    // without one.
    for (auto& m : out)
      if (m.Frames.empty()) m.Frames = {platform::Rect{10, 20, 30, 40}}, m.RectCount = 1;
    return out;
  }
  std::optional<std::vector<XDMarkerInfo>> getMarkerList() override {
    note("getMarkerList");
    if (markers.empty()) return std::nullopt;
    return markers;
  }
  // Keeps what the engine keeps: key, range, colour, comment cut to 30
  // UTF-16 units, date.
  bool setMarkerList(const std::vector<XDMarkerInfo>& list) override {
    note("setMarkerList");
    markers.clear();
    for (const XDMarkerInfo& in : list) {
      XDMarkerInfo m;
      m.UniqueKey = in.UniqueKey;
      m.StartPos = in.StartPos;
      m.EndPos = in.EndPos;
      m.Color = in.Color;
      m.Comment = in.Comment.left(30);
      m.InputDate = in.InputDate;
      // Derived from the start position; the incoming offsetVal is not used.
      m.offsetVal = in.StartPos;
      m.Frames = in.Frames;
      m.RectCount = in.RectCount;
      markers.push_back(m);
    }
    return true;
  }
  qint32 pageIndexAtMarker(const XDMarkerInfo& m) override {
    return note("pageIndexAtMarker"), qint32(pageOfOffset(m.StartPos));
  }
  quint64 checkArroundMarker(qint64 pageIndex, platform::Point, platform::Point, quint16 a,
                             quint16 b) override {
    note("checkArroundMarker");
    // Overwritten by each call, so only the latest arguments remain, unlike lists such as
    // editPoints that grow.
    aroundArgs = {pageIndex, a, b};
    return aroundFlags;
  }
  bool checkMarkerStartEdit(qint64, platform::Point) override { return note("checkMarkerStartEdit"), true; }
  bool checkMarkerEndEdit(qint64, platform::Point) override { return note("checkMarkerEndEdit"), true; }
  void markerEditEnd() override { note("markerEditEnd"); }
  bool editMarker(qint64, platform::Point p, quint16, quint16, quint16* connect) override {
    note("editMarker");
    editPoints.push_back(p);
    if (connect) *connect = editConnect;
    return editAccepts;
  }
  bool editMarker(qint64, platform::Point p, quint16* connect) override {
    note("editMarker");
    editPoints.push_back(p);
    if (connect) *connect = editConnect;
    return editAccepts;
  }
  bool connectEditMarker(qint64, platform::Point, qint64 type) override {
    note("connectEditMarker");
    connectTypes.push_back(type);
    return connectAccepts;
  }
  // The point is ignored: the first marker in the list goes, and an empty list gives false.
  bool deleteMarker(qint64, platform::Point) override {
    note("deleteMarker");
    if (markers.empty()) return false;
    markers.erase(markers.begin());
    return true;
  }
  // Rewinds to the first hit and returns it, so a following getSearchResultNext gives the second.
  // The text is only recorded; the hits come from searchHits whatever was asked for.
  std::shared_ptr<XDSearchResult> getSearchResultStart(qint64, const QString& text) override {
    note("getSearchResultStart");
    searchText = text;
    searchCursor = 0;
    return getSearchResultNextHit();
  }
  std::shared_ptr<XDSearchResult> getSearchResultNext() override {
    return note("getSearchResultNext"), getSearchResultNextHit();
  }
  void getSearchResultEnd() override { note("getSearchResultEnd"); }
  std::shared_ptr<XDSelectCharResult> getSearchCharRectangle(const XDSearchResult& r) override {
    note("getSearchCharRectangle");
    const auto it = hitRects.find(r.hitCharIndex);
    // A hit without scripted rectangles gives null, not an empty result.
    if (it == hitRects.end()) return nullptr;
    auto out = std::make_shared<XDSelectCharResult>();
    out->Frame = it->second;
    out->RectCount = it->second.size();
    return out;
  }

  // Script and record of links, selection, markers and search.
  std::shared_ptr<XDTapResult> tap;
  qint64 linkError = 0;
  std::vector<platform::Point> linkPoints;
  std::optional<std::vector<platform::Rect>> selectRects;
  std::vector<platform::Point> selectPoints;
  QString selectString;
  quint16 makeFlags = 1;
  qint64 makeStatus = 0, powerOnStatus = 0;
  quint64 pendingStart = 0, pendingEnd = 0, nextKey = 1;
  std::vector<quint16> powerOnTypes;
  std::vector<XDMarkerInfo> markers;
  quint64 aroundFlags = 0;
  std::vector<qint64> aroundArgs;
  quint16 editConnect = 0;
  bool editAccepts = true, connectAccepts = true;
  std::vector<platform::Point> editPoints;
  std::vector<qint64> connectTypes;
  std::vector<XDSearchResult> searchHits;                   // the run's hits in order
  std::map<quint64, std::vector<platform::Rect>> hitRects;  // by hitCharIndex
  QString searchText;
  size_t searchCursor = 0;
  std::optional<std::vector<XDBookIndex>> chapterIndex;
  std::map<qint64, XDPageCompulsionInfo> compulsion;  // by page index; others allow all

  // Pixels: the top row pure green, the rest red = shadeOfPage, blue 200;
  // the unused byte 0, which the reader must not take for transparency.
  std::vector<uint8_t> pixelsOfPage(int p) const {
    // The painter must return exactly width * height * 4 bytes, because copy writes as many bytes
    // as it receives into a buffer of that size.
    if (painter) return painter(p, width_, height_);
    std::vector<uint8_t> out(size_t(width_) * size_t(height_) * 4);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        uint8_t* px = &out[(size_t(y) * size_t(width_) + size_t(x)) * 4];
        if (y == 0) px[0] = 0, px[1] = 255, px[2] = 0;
        else px[0] = shadeOfPage(p), px[1] = 0, px[2] = 200;
        px[3] = 0;
      }
    return out;
  }

 private:
  std::shared_ptr<XDSearchResult> getSearchResultNextHit() {
    // At the end the cursor stays put, so further calls keep returning null until a new search
    // starts.
    if (searchCursor >= searchHits.size()) return nullptr;
    return std::make_shared<XDSearchResult>(searchHits[searchCursor++]);
  }
  void note(const char* name) { calls << QString::fromUtf8(name); }
  bool leftBound() const { return binding_ == 1; }
  // Page 0 is spread 0, pages 1 and 2 are spread 1, pages 3 and 4 are spread 2.
  int spreadOf(int p) const { return p <= 0 ? 0 : (p + 1) / 2; }
  int spreadCount() const { return spreadOf(pages_ - 1) + 1; }
  qint64 boundaryCode() const {
    // The first page is tested before the last, so a one-page body reports 1, not 4.
    if (!spreadMode_) return page_ == 0 ? 1 : page_ == pages_ - 1 ? 4 : 0;
    const int s = spread();
    if (s == 0) return leftBound() ? 2 : 3;
    // Only a last spread with a blank side has a code of its own. Ten pages end with page 9 alone
    // and give 5 or 6 by binding; eleven end with the pair 9 and 10 and give 0.
    if (s == spreadCount() - 1 && spreadPages(s).second < 0) return leftBound() ? 5 : 6;
    return 0;
  }
  qint64 sideNombre(int page, int other) const {
    if (!spreadMode_) return -1;
    // A blank side reports its neighbour's number: on the first spread both sides answer 1.
    // Numbers start at 1, page indexes at 0.
    return page >= 0 ? page + 1 : other + 1;
  }
  qint64 imageSize(int p) const {
    // The first factor is widened before multiplying, so the product is computed in 64 bits. With
    // no page on that side or no layout yet, the size is -1.
    return p < 0 || width_ <= 0 ? -1 : qint64(width_) * height_ * 4 + pixelSizeDelta;
  }
  qint64 copy(int p, void* buffer, qint64 size) const {
    // The caller must pass exactly the size reported by imageSize. Any pixelSizeDelta other than 0
    // makes the copy fail even when the sizes agree, and the buffer is left untouched.
    if (p < 0 || size != imageSize(p) || pixelSizeDelta != 0) return -1;
    const auto px = pixelsOfPage(p);
    std::copy(px.begin(), px.end(), static_cast<uint8_t*>(buffer));
    return 0;
  }
  QString head(int p, qint64* code) const {
    // The code is written only on failure, here and for a page without a heading, so a caller must
    // give a valid pointer and set its own success value first.
    if (p < 0) return *code = -1, QString();
    const auto it = hashira.find(p);
    if (it == hashira.end()) return *code = -5, QString();
    return it->second;
  }
  qint64 region(const char* slot, const platform::Rect& r) {
    note("setDisplayRegion");
    // A later region for the same slot replaces the earlier one; the call log still shows both
    // under one shared name.
    regions[QString::fromUtf8(slot)] = r;
    return 0;
  }

  // The page count stays 0 until the first layout, while page_ keeps its value across layouts
  // until the next move.
  int pages_ = 0, page_ = 0, keepPercent_ = 0;
  int width_ = 0, height_ = 0;
  qint32 binding_ = 0;
  bool spreadMode_ = false;
};

// Installs a maker that hands out `fake` for the guard's lifetime.
class ScopedFakeRenderer {
 public:
  explicit ScopedFakeRenderer(std::shared_ptr<FakeXmdfRenderer> fake) {
    // The lambda holds its own shared pointer and returns the same object each time, so state
    // carries over between readers made under one guard.
    XmdfRenderer::setRendererMaker(
        [fake](const std::shared_ptr<Reader>&, platform::Error*) -> std::shared_ptr<XmdfRenderer> { return fake; });
  }
  // Sets an empty maker and does not bring back an earlier one, so guards should not be nested.
  ~ScopedFakeRenderer() { XmdfRenderer::setRendererMaker({}); }
  // A copy would clear the maker when destroyed, while the first guard was still in use.
  ScopedFakeRenderer(const ScopedFakeRenderer&) = delete;
  ScopedFakeRenderer& operator=(const ScopedFakeRenderer&) = delete;
};

}  // namespace texttest

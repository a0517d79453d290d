// The binding object: one per open text book. It owns the engine's content
// object, the render host the engine draws into and the sub-objects that
// build page results and keep markers; it drives the engine only through
// the control entry and reports every failure as an XmdfException.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/binding/SelectionGeometry.h"
#include "renderer/binding/XmdfException.h"

struct EngineContentObject;
class RenderHost;
class MarkerStore;
class PackageInfo;
class LayoutSettings;
class PageMetaCache;
struct MarkerItem;
struct _MarkerInfo;
class SelectionGeometry;
class MarkerSelection;
struct PageMeta;
struct PageCountEntry;
struct IndexEntry;
struct PositionRecord;
struct RenderTarget;
struct _LinkInfo;
struct SelectionPoint;
struct SelectionRect;
struct SelectionSnaps;
class TextSearch;
struct _SearchTextResultInfo;
struct HostObjectReport;

// One page the view shows: a page of the book or a filler in the
// background colour. The image may be shared with the page result it came
// from; it stays valid until the slot is cleared.
struct PageSlot {
  std::shared_ptr<const std::vector<uint8_t>> image;
  uint64_t imageSize = 0;
  int64_t width = 0, height = 0;
  int64_t blank = 0;
  std::u32string position, prevPosition, nextPosition;  // 32 digits or empty
  int64_t percent = 0;
  int64_t flowIndex = 0;
  uint8_t spread = 0;
  int64_t nombre = 0, nombreMax = 0;
  int64_t displayRegion[4] = {};  // x, y, width, height in view coordinates

  // The selection rectangles last computed on this page (view coordinates)
  // and the start and end points they came from (-1: a corner of the page).
  std::vector<SelectionRect> rectList;
  int64_t rectPoints[4] = {-1, -1, -1, -1};
  // The last link found on this page and the picture bytes it points into.
  std::shared_ptr<_LinkInfo> linkInfo;
  std::vector<uint8_t> linkImage;
  // The part of the latest selection on this page with its neighbourhood
  // flags and neighbours; null until a selection with marker data.
  std::shared_ptr<_MarkerInfo> selectionItem, markerBefore, markerAfter;
  uint16_t neighbourFlags = 0;

  const uint8_t* imageData() const { return image && !image->empty() ? image->data() : nullptr; }
};

// An object the engine leaves to the host to show over the page (a video,
// web content, an image the host renders itself), as last reported: where
// it lies in view coordinates and its state (1 new, 7 new and starting by
// itself, 2 still shown, 255 hidden).
struct HostObjectEntry {
  int32_t id = 0;
  std::u16string source, mime;
  int32_t dataSize = 0;
  bool inBook = false;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t state = 0;
};

// The engine's page-state notification: reading percent, current page,
// page count, page-turn flags (low 16 bits), a page record, the user data
// (the render target).
using BindingPageStateFn = int32_t (*)(int32_t percent, int32_t page, int32_t count, int32_t flags,
                                       void* record, void* user);

class XmdfBinding {
 public:
  static constexpr size_t kSelectionTextMax = 20000;
  // The drawing area and the view settings the book is opened with.
  static constexpr int16_t kOpenPageSize = 128;
  static constexpr uint32_t kOpenMask = 0x802105;
  static constexpr uint32_t kOpenMaskHighResolution = 0x803105;
  static constexpr uint16_t kOpenFontSize = 20;
  static constexpr char32_t kOpenFontName[] = U"HiraMinProN-W3";

  XmdfBinding();
  ~XmdfBinding();
  XmdfBinding(const XmdfBinding&) = delete;
  XmdfBinding& operator=(const XmdfBinding&) = delete;

  // One engine command for the content object, then the render host's
  // completion loop; the result comes back unchanged. Throws (30000, 100)
  // while no content is open.
  int32_t send(uint16_t command, void* argument, void* out);
  // The same without the completion loop, for commands that draw nothing.
  int32_t sendNoFlush(uint16_t command, void* argument, void* out);
  // send, throwing (10000, -result) for a result that is not 0.
  void sendChecked(uint16_t command, void* argument, void* out);
  // An engine record of the kind; (10000, 15) when the engine has none.
  void* newParam(uint32_t kind);
  template <class T>
  T* newParamOf(uint32_t kind) {
    return static_cast<T*>(newParam(kind));
  }
  // Gives a record back; null is ignored.
  void freeParam(void* record);

  // Opens the book at path; on failure everything made is gone again and
  // the exception is passed on.
  void openContent(std::u32string_view path);
  // Closes the book: releases everything first, then throws the close
  // command's failure, else that of command 18.
  void closeContent();
  // The same two, starting the engine before the open and shutting it down
  // with the close (and when the open fails).
  void open(std::u32string_view path);
  void close();

  bool isOpen() const { return engineObject != nullptr; }
  // Notification 2: what the engine reports after a page change.
  static int32_t pageStateNotification(int32_t percent, int32_t page, int32_t count, int32_t flags,
                                       void* record, void* user);
  // The object callback: one host object shown, moved or gone (state 4);
  // id 0 is a clip to play once that is no object of the page.
  static int32_t hostObjectNotification(void* user, int32_t id, const HostObjectReport* report);
  void noteHostObject(int32_t id, const HostObjectReport& report);
  // The host objects of the shown page, in the order first reported, and
  // the one-off clips asked for since the book was opened.
  std::vector<HostObjectEntry> hostObjects;
  std::vector<HostObjectEntry> mediaRequests;

  // Fields (closed: no content object and no sub-objects).
  uint8_t pagingMode = 1;
  int64_t spreadMode = 0;
  int64_t bindingDirection = 0;
  int32_t currentSlot = 0;
  std::u32string currentPosition;  // at most 32 digits
  int64_t latestSelection[5] = {};
  std::u32string selectionText;  // at most kSelectionTextMax characters
  EngineContentObject* engineObject = nullptr;
  void* hostValue = nullptr;  // the engine's host object of the content; argument of command 1
  int32_t pagePercent = 0;
  uint16_t pageFlags = 0;
  // Current page and page count of the last page-state notification.
  uint32_t pageNumberPair[2] = {};
  // The starts of the counted pages (flow id << 32 | offset) in reading
  // order; complete once a count's last batch ended. Every page number and
  // total the binding answers comes from these, never from the engine's
  // estimate.
  std::vector<uint64_t> countedStarts;
  bool countComplete = false;
  // The counted page that holds a position, from 1; 0 while the pages are
  // being counted, or for a position on none of them.
  int64_t countedPageOf(uint64_t position) const;
  int64_t countedPages() const { return countComplete ? int64_t(countedStarts.size()) : 0; }
  // A counted page's percent runs evenly from 0 on the first page to 99 on
  // the last, so that the slider's fill and the page number agree; -1
  // without a count.
  int64_t countedPercent(int64_t page) const {
    const int64_t n = countedPages();
    if (page < 1 || page > n) return -1;
    return n > 1 ? ((page - 1) * 99 + (n - 1) / 2) / (n - 1) : 0;
  }
  // The counted page nearest a percent; 0 without a count.
  int64_t countedPageAtPercent(int64_t percent) const {
    const int64_t n = countedPages();
    if (n == 0) return 0;
    const int64_t p = std::clamp<int64_t>(percent, 0, 99);
    return n > 1 ? (p * (n - 1) + 49) / 99 + 1 : 1;
  }
  std::unique_ptr<MarkerStore> markerStore;
  // The end of the edited marker that moves: 1 the start, 2 the end.
  uint16_t selectionState = 1;
  // The marker being edited: a copy of the stored one with its number.
  std::unique_ptr<MarkerItem> currentMarker;
  void setCurrentMarker(std::unique_ptr<MarkerItem> item);
  std::unique_ptr<RenderHost> host;
  uint8_t recordPageState = 1;
  std::unique_ptr<PackageInfo> package;
  std::unique_ptr<LayoutSettings> settings;
  std::unique_ptr<PageMetaCache> pageMetaCache;
  std::unique_ptr<SelectionGeometry> selectionGeometry;
  std::unique_ptr<MarkerSelection> selection;
  PageSlot slots[2];
  // The index, fetched once for the running heads.
  std::vector<IndexEntry> indexEntries;
  bool indexFetched = false;

  // Page slots and two-page paging.
  static constexpr int kNotPaging = -9;
  // Whether the engine stands on the page of this position key with no
  // layout change pending.
  bool standsAt(std::u32string_view position);
  int32_t requestPage(int type, int32_t value, std::u32string_view position, int64_t* flowIndex,
                      PageMeta** result = nullptr);
  int32_t loadSlot(int slot, int type, int32_t value, std::u32string_view position);
  void blankSlot(int slot);
  int32_t syncSlot(int slot);
  bool canPlace(int slot, int side) const;
  int32_t edgeCode(int64_t mode) const;
  int32_t slotAtPoint(int64_t x, int64_t y) const;
  std::u32string hashira(int slot);
  void clearSlot(int slot);
  int32_t moveForward(int type, int32_t value, uint64_t positionValue);
  int32_t moveBackward();
  int64_t movePage(int64_t mode, int type, int32_t percent, uint64_t positionValue);
  // The slot of a side (0 right, 1 left) under the binding direction; -1
  // for a direction other than 1 or 2.
  int sideSlot(int side) const;
  bool isFirstPage(const PageSlot& slot) const;
  bool isLastPage(const PageSlot& slot) const;
  int32_t confirmBookMark(uint64_t positionValue) const;
  // The 32-character position string of a 64-bit position value.
  static std::u32string positionString(uint64_t value);

  // Layout setters and page queries.
  LayoutSettings& layout();
  PageMetaCache& cache();
  void setViewSize(int64_t mode, int64_t height, int64_t width);
  void setFontScale(float* scale);
  void setExpansion(float* value);
  void setBinding(int64_t value);
  void setUserFont(const char32_t* name, int64_t length);
  void setShowRuby(int64_t value);
  void setMargin(int64_t top, int64_t bottom, int64_t right, int64_t left);
  void setTextColor(uint8_t r, uint8_t g, uint8_t b);
  void setBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
  void setMarkerColor(const uint8_t colour[4]);
  void setBackgroundImage(const char32_t* path, int64_t length);
  void setCharPitchRate(uint16_t rate);
  void setLinePitchRate(uint16_t rate);
  uint16_t getBindingValue();
  bool layoutChanged();
  // The two-call copies of a page result: bitmap (size must match) and XML
  // (capacity at least its length).
  void copyImage(const PageMeta& page, uint8_t* buffer, uint64_t* size);
  void copyXml(const std::u32string& xml, char32_t* buffer, uint64_t* length);
  void copyPage(const PageMeta& page, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength);
  void copyPosition(const PageMeta& page, PositionRecord* record);
  void getTopPageMeta(uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength);
  void getTopPosition(uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record);
  void getLastPageMeta(uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength);
  void getLastPosition(uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record);
  void getPageMetaAtPercent(uint8_t stay, int64_t percent, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                            uint64_t* xmlLength);
  void renderPage(uint8_t side, const char32_t* position, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                  uint64_t* xmlLength);
  void getPageMeta(char32_t* xml, uint64_t* xmlLength);
  void getPosition(PositionRecord* record);
  void getBookMeta(char32_t* xml, uint64_t* xmlLength);
  void getPageCompulsion(uint8_t out[4]);
  int32_t totalPage(PageCountEntry* entries, const PageCountEntry* continuation, uint64_t* count);
  void getIndexList(IndexEntry* entries, uint64_t* count);
  int64_t getPositionPercent(std::u32string_view position);
  int64_t getPositionNombre(std::u32string_view position);
  uint64_t getCurrentPosition();
  void moveToPosition(const char32_t* position, int64_t length);
  int32_t comparePositions(const char32_t* a, int64_t aLength, const char32_t* b, int64_t bLength);
  bool hasNextPage();
  bool hasPreviousPage();
  int32_t getViewDirection();

  // Markers: the 16-digit position (flow id, offset) of a marker's start
  // into out (capacity characters with the NUL).
  void getMarkerPagePosition(const _MarkerInfo* marker, char32_t* out, int64_t capacity);

  // Links and rectangles. The link scan probes the square around a point
  // (without a record) or reads the link into the record; the three reads
  // take engine points.
  void getLinkInfo(uint16_t mode, SelectionPoint point, _LinkInfo* record, uint64_t* found, uint64_t* imageSize);
  void getLinkTarget(int16_t x, int16_t y, _LinkInfo* record, size_t capacity);
  void getLinkText(int16_t x, int16_t y, _LinkInfo* record);
  void getLinkData(int16_t x, int16_t y, uint8_t* buffer, uint32_t* size);
  void rangeRects(uint16_t mode, uint32_t flowIndex, uint32_t start, uint32_t end, SelectionRect* rects,
                  uint64_t* count);
  void selectCharRects(uint16_t mode, const SelectionPoint* start, const SelectionPoint* end, SelectionRect* rects,
                       uint64_t* count, SelectionSnaps snaps);
  void selectChar(uint16_t mode, SelectionSnaps snaps, const SelectionRect* rects, uint64_t count, char32_t* text,
                  uint64_t* length);

  // Text search: one search at a time, released with the book.
  std::unique_ptr<TextSearch> search;
  void startSearch(const char32_t* text, uint64_t length, int32_t switchValue, int32_t mode);
  void endSearch();
  void currentSearchResult(_SearchTextResultInfo* out);
  void previousSearchResult(uint8_t* found);
  void moveSearchResult(uint8_t* found);
  void searchResultRects(const _SearchTextResultInfo* hit, uint16_t mode, SelectionRect* rects, uint64_t* count);
  int32_t flowCount() const;

  // Selections and links in view coordinates over the shown slots.
  int32_t slotRects(int slot, const int64_t start[2], const int64_t end[2], int64_t magnification, bool startCorner,
                    bool endCorner, std::vector<SelectionRect>& out, bool withMarkers = false);
  int32_t spreadSelectRects(const int64_t start[2], const int64_t end[2], int64_t magnification,
                            std::vector<SelectionRect>& out, bool withMarkers = false);
  // The latest selection again with marker data; flags of both slots.
  int32_t markLatestSelection(uint16_t* flags);
  // Applies the latest selection's parts: the text into selectionText and,
  // when change is set, the markers changed by the mode.
  int32_t applyLatestSelection(uint16_t mode, bool change);
  int32_t applyPart(const _MarkerInfo& part, const _MarkerInfo* before, const _MarkerInfo* after, uint16_t mode,
                    bool change, uint16_t flags = 0);
  int32_t latestSelectionText() { return applyLatestSelection(0, false); }
  int32_t slotLinkInfo(int64_t x, int64_t y, int64_t magnification, _LinkInfo** out);
  // Puts the engine on the shown page that holds the offset of the flow
  // (two-page mode only); -1 when no shown page does.
  int32_t syncSlotForPosition(uint32_t offset, uint32_t flowIndex);
  // The engine position under an engine point of the page holding
  // slotOffset in flow *flow: flow, offset and third value.
  int32_t hitTestPosition(int16_t x, int16_t y, uint32_t* flow, uint32_t* offset, uint32_t* third,
                          uint32_t slotOffset);
  // Stores a marker of the colour over start..end of the flow, one end
  // moved onto the characters shown: side 1 keeps the start, side 2 the end.
  int32_t makeSpanMarker(uint32_t flowIndex, uint32_t start, uint32_t end, int64_t colour, int side);

 private:
  void openWith(std::u32string_view path, bool startEngine);
  // Sends command 1 for the open content and forgets it; the result.
  int32_t closeEngineObject();
  void releaseSubObjects();
  // A position record of a position string; false when it names none.
  int64_t positionValueQuery(uint16_t command, std::u32string_view position, bool offsetNone);

  void rangeRectsOf(uint16_t mode, uint32_t flowId, uint32_t flowIndex, uint32_t start, uint32_t end,
                    SelectionRect* rects, uint64_t* count);

};

// One engine record of an operation, given back when the scope ends (also
// on the way out of a failure).
template <class T>
class ParamRecord {
 public:
  ParamRecord(XmdfBinding& binding, uint32_t kind) : binding_(binding), record_(binding.newParamOf<T>(kind)) {}
  // Takes over a record obtained elsewhere (null allowed).
  ParamRecord(XmdfBinding& binding, T* record) : binding_(binding), record_(record) {}
  ~ParamRecord() { release(); }
  ParamRecord(const ParamRecord&) = delete;
  ParamRecord& operator=(const ParamRecord&) = delete;
  T* get() const { return record_; }
  T* operator->() const { return record_; }
  void release() noexcept {
    try {
      binding_.freeParam(record_);
    } catch (...) {
      // Without a content object there is nothing left to give it back to.
    }
    record_ = nullptr;
  }
  // The record is someone else's to give back now.
  void forget() noexcept { record_ = nullptr; }

 private:
  XmdfBinding& binding_;
  T* record_;
};

/*
 * Opens books through a facade object and forwards layout, page, bookmark and marker calls to it.
 * Opening registers the book's reader, creates the facade, hooks this object up as its delegate
 * and then copies any opening error. Later reports come back through the delegate methods, which
 * keep the latest values here and pass page-count news on to the outer delegate. Many forwards
 * narrow 64-bit arguments to the width the facade takes, so a value outside that width wraps
 * instead of being rejected.
 */
#include "renderer/facade/XmdfBookRenderer.h"

#include <QDebug>
#include <mutex>

#include "renderer/facade/MarginFile.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

// Repeated calls start the engine once but install the maker again, replacing it with an identical
// one. The engine comes first so that no maker installed here can open a book before it has
// started.
void XmdfBookRenderer::installRendererMaker() {
  // If the initialisation throws, call_once leaves the flag unset and the next call tries again.
  static std::once_flag started;
  std::call_once(started, [] { XDRenderer::initialize(); });
  XmdfRenderer::setRendererMaker([](const std::shared_ptr<Reader>& reader, platform::Error* error) {
    return std::static_pointer_cast<XmdfRenderer>(rendererWithReader(reader, error));
  });
}

// The result is not null even when opening fails; callers have to look at `error` or lastError()
// to tell. The constructor is private, which is why plain `new` is used here and not make_shared.
std::shared_ptr<XmdfBookRenderer> XmdfBookRenderer::rendererWithReader(const std::shared_ptr<Reader>& reader,
                                                                      platform::Error* error) {
  std::shared_ptr<XmdfBookRenderer> renderer(new XmdfBookRenderer);
  // The engine's file callbacks read the book through this reader while the
  // book opens, and only then.
  XDFileReader::getInstance().setReader(reader);
  // A null reader does not end the call: the facade is then asked to open an empty path with an
  // empty temporary directory.
  QString path = reader ? reader->sourceFile() : QString();
  QString temp = reader ? reader->tempdir() : QString();
  renderer->xdRenderer_ = XDRenderer::rendererWithPath(path, temp, error);
  // The facade gets a raw pointer back to its owner, not a shared one, so the two do not keep each
  // other alive. The destructor has to clear it again.
  renderer->xdRenderer_->setDelegate(renderer.get());
  XDFileReader::getInstance().setReader(nullptr);
  // The delegate was attached only after the open, so errorOccor() cannot have received an opening
  // error. Without this copy lastError() would stay null after a failed open.
  if (!renderer->xdRenderer_->error().isNull()) renderer->lastError_ = renderer->xdRenderer_->error();
  return renderer;
}

// Termination comes before the delegate is cleared, so reports made while the facade shuts down
// still reach a live object: members are destroyed only after this body ends. Clearing the pointer
// matters because the facade is held by a shared pointer and could outlive this renderer if
// someone else holds it too.
XmdfBookRenderer::~XmdfBookRenderer() {
  xdRenderer_->terminate();
  xdRenderer_->setDelegate(nullptr);
}

// The count is stored before the delegate is told, so a delegate that reads maxPage() inside its
// callback sees the new number. The stored copy is cut to 32 bits, while the delegate receives the
// full value.
void XmdfBookRenderer::FinishPageCount(qint64 pages) {
  maxPage_ = qint32(pages);
  if (delegate_) delegate_->FinishPageCount(pages);
}

// Progress is passed on and not kept; with no delegate set it is dropped.
void XmdfBookRenderer::progressPageCount(qint64 percent) {
  if (delegate_) delegate_->progressPageCount(percent);
}

// The outer delegate is not told. The error replaces the previous one and waits for a caller to
// ask lastError(); the log line carries none of its details.
void XmdfBookRenderer::errorOccor(const platform::Error& error) {
  lastError_ = error;
  qWarning("XDRenderer Error Occurs");
}

void XmdfBookRenderer::setUserFont(const QString& mainFont, const QString& subPath) {
  xdRenderer_->setUserFont(mainFont, subPath);
}
// The three colour setters pass a bare pointer without a length, so the caller must supply as many
// bytes as the facade reads.
void XmdfBookRenderer::setTextColor(const uint8_t* rgb) { xdRenderer_->setTextColor_xdrender(rgb); }
void XmdfBookRenderer::setBackGroundColor(const uint8_t* rgb) { xdRenderer_->setBackGroundColor_xdrender(rgb); }
void XmdfBookRenderer::setMarkerColor(const uint8_t* rgba) { xdRenderer_->setMarkerColor_xdrender(rgba); }

// The code is reduced to 16 bits: 65636 arrives as 100 and -1 as 65535. The true result says only
// that the call was made, since nothing comes back from the facade here.
bool XmdfBookRenderer::setLinePitchRate(qint64 code) {
  xdRenderer_->setLinePitchRate(uint16_t(code));
  return true;
}
bool XmdfBookRenderer::setCharPitchRate(qint64 code) {
  xdRenderer_->setCharPitchRate(uint16_t(code));
  return true;
}
bool XmdfBookRenderer::setBackGroundImage(const QString& path) {
  xdRenderer_->setBackGroundImage(path);
  return true;
}

// Margins are asked for at each layout. When there are none the facade gets a null pointer;
// otherwise it points at a local that ends with this call. Counting follows the layout because
// page breaks depend on it, and it is requested even when the layout reports false. The return
// value speaks for the layout alone; the page total arrives through FinishPageCount(). The last
// argument is ignored.
bool XmdfBookRenderer::pageSize(platform::Size pixels, double fontScale, qint32 binding, qint32 direction, qint32) {
  std::optional<XDCustomMargin> margin = loadCustomMargin();
  bool laidOut = xdRenderer_->setLayoutInfo(pixels, fontScale, binding, margin ? &*margin : nullptr, direction);
  xdRenderer_->countPage();
  return laidOut;
}

std::shared_ptr<XDBookInfo> XmdfBookRenderer::bookInfo() { return xdRenderer_->bookInfo(); }
std::shared_ptr<XDPageCompulsionInfo> XmdfBookRenderer::getPageCompulsionInfo(qint64 pageIndex) {
  return xdRenderer_->getPageCompulsionInfo(qint32(pageIndex));
}
std::optional<std::vector<XDBookIndex>> XmdfBookRenderer::indexList() { return xdRenderer_->indexList(); }
// The facade stays in place afterwards, and the destructor terminates it once more, so it can see
// this call twice.
void XmdfBookRenderer::terminate() { xdRenderer_->terminate(); }
std::optional<std::vector<XDMarkerInfo>> XmdfBookRenderer::GetMarkerInfoAtPageIndex(qint64 pageIndex) {
  return xdRenderer_->GetMarkerInfoAtPageIndex(qint32(pageIndex));
}

quint64 XmdfBookRenderer::checkArroundMarker(qint64 pageIndex, platform::Point start, platform::Point now,
                                             quint16 startOffsetCorrect, quint16 endOffsetCorrect) {
  return xdRenderer_->checkArroundMarker(qint32(pageIndex), start, now, startOffsetCorrect, endOffsetCorrect);
}
bool XmdfBookRenderer::checkMarkerStartEdit(qint64 pageIndex, platform::Point point) {
  return xdRenderer_->checkMarkerStartEdit(qint32(pageIndex), point);
}
bool XmdfBookRenderer::checkMarkerEndEdit(qint64 pageIndex, platform::Point point) {
  return xdRenderer_->checkMarkerEndEdit(qint32(pageIndex), point);
}
void XmdfBookRenderer::markerEditEnd() { xdRenderer_->markerEditEnd(); }
bool XmdfBookRenderer::editMarker(qint64 pageIndex, platform::Point point, quint16 startOffsetCorrect,
                                  quint16 endOffsetCorrect, quint16* connect) {
  return xdRenderer_->editMarker(qint32(pageIndex), point, startOffsetCorrect, endOffsetCorrect, connect);
}
bool XmdfBookRenderer::editMarker(qint64 pageIndex, platform::Point point, quint16* connect) {
  return xdRenderer_->editMarker(qint32(pageIndex), point, connect);
}
bool XmdfBookRenderer::connectEditMarker(qint64 pageIndex, platform::Point point, qint64 type) {
  return xdRenderer_->connectEditMarker(qint32(pageIndex), point, int32_t(type));
}
bool XmdfBookRenderer::deleteMarker(qint64 pageIndex, platform::Point point) {
  return xdRenderer_->deleteMarker(qint32(pageIndex), point);
}

// The signed offset is reinterpreted as unsigned, so a bookmark offset above the signed range that
// was cast to qint64 by the caller regains its original bits here. By the same rule -1 becomes
// 18446744073709551615.
qint64 XmdfBookRenderer::zknwrap_movePage(qint64 viewMode, qint64 moveFlag, qint64 percent, qint64 offset) {
  return xdRenderer_->zknwrap_movePage(viewMode, moveFlag, percent, quint64(offset));
}
qint64 XmdfBookRenderer::zknwrap_getCurrentPagePercent() { return xdRenderer_->zknwrap_getCurrentPagePercent(); }
quint64 XmdfBookRenderer::zknwrap_getBookMark(qint64 slot) { return xdRenderer_->zknwrap_getBookMark(slot); }
qint64 XmdfBookRenderer::zknwrap_getBookMarkPercent(quint64 offset) {
  return xdRenderer_->zknwrap_getBookMarkPercent(offset);
}
qint64 XmdfBookRenderer::zknwrap_getBookMarkNombre(quint64 offset) {
  return xdRenderer_->zknwrap_getBookMarkNombre(offset);
}
// Here the conversion runs the other way: an offset of 2^63 or more reaches the facade as a
// negative number.
qint64 XmdfBookRenderer::zknwrap_confirmBookMark(quint64 offset) {
  return xdRenderer_->zknwrap_confirmBookMark(qint64(offset));
}
qint64 XmdfBookRenderer::zknwrap_getSingleNombre() { return xdRenderer_->zknwrap_getSingleNombre(); }
qint64 XmdfBookRenderer::zknwrap_getLeftNombre() { return xdRenderer_->zknwrap_getLeftNombre(); }
qint64 XmdfBookRenderer::zknwrap_getRightNombre() { return xdRenderer_->zknwrap_getRightNombre(); }
qint64 XmdfBookRenderer::zknwrap_getSingleNombreMax() { return xdRenderer_->zknwrap_getSingleNombreMax(); }
qint64 XmdfBookRenderer::zknwrap_getLeftNombreMax() { return xdRenderer_->zknwrap_getLeftNombreMax(); }
qint64 XmdfBookRenderer::zknwrap_getRightNombreMax() { return xdRenderer_->zknwrap_getRightNombreMax(); }
qint64 XmdfBookRenderer::zknwrap_getSinglePageImageSize() { return xdRenderer_->zknwrap_getSinglePageImageSize(); }
qint64 XmdfBookRenderer::zknwrap_getLeftPageImageSize() { return xdRenderer_->zknwrap_getLeftPageImageSize(); }
qint64 XmdfBookRenderer::zknwrap_getRightPageImageSize() { return xdRenderer_->zknwrap_getRightPageImageSize(); }
qint64 XmdfBookRenderer::zknwrap_getSinglePageImage(void* buffer, qint64 size) {
  return xdRenderer_->zknwrap_getSinglePageImage(buffer, size);
}
qint64 XmdfBookRenderer::zknwrap_getLeftPageImage(void* buffer, qint64 size) {
  return xdRenderer_->zknwrap_getLeftPageImage(buffer, size);
}
qint64 XmdfBookRenderer::zknwrap_getRightPageImage(void* buffer, qint64 size) {
  return xdRenderer_->zknwrap_getRightPageImage(buffer, size);
}
QString XmdfBookRenderer::zknwrap_getSinglePageHashira_Mac(qint64* code) {
  return xdRenderer_->zknwrap_getSinglePageHashira_Mac(code);
}
QString XmdfBookRenderer::zknwrap_getLeftPageHashira_Mac(qint64* code) {
  return xdRenderer_->zknwrap_getLeftPageHashira_Mac(code);
}
QString XmdfBookRenderer::zknwrap_getRightPageHashira_Mac(qint64* code) {
  return xdRenderer_->zknwrap_getRightPageHashira_Mac(code);
}
qint64 XmdfBookRenderer::zknwrap_setSinglePageDisplayRegion(const platform::Rect& region) {
  return xdRenderer_->zknwrap_setSinglePageDisplayRegion(region);
}
qint64 XmdfBookRenderer::zknwrap_setLeftPageDisplayRegion(const platform::Rect& region) {
  return xdRenderer_->zknwrap_setLeftPageDisplayRegion(region);
}
qint64 XmdfBookRenderer::zknwrap_setRightPageDisplayRegion(const platform::Rect& region) {
  return xdRenderer_->zknwrap_setRightPageDisplayRegion(region);
}
qint64 XmdfBookRenderer::zknwrap_switchCoreEngineToLeftPage() {
  return xdRenderer_->zknwrap_switchCoreEngineToLeftPage();
}
qint64 XmdfBookRenderer::zknwrap_switchCoreEngineToRightPage() {
  return xdRenderer_->zknwrap_switchCoreEngineToRightPage();
}
qint64 XmdfBookRenderer::zknwrap_switchCoreEngineUseAppCoordinates(platform::Point point) {
  return xdRenderer_->zknwrap_switchCoreEngineUseAppCoordinates(point);
}

std::shared_ptr<XDTapResult> XmdfBookRenderer::zknwrap_getLinkInfo_Mac(platform::Point point, qint64 magnification,
                                                                       qint64* error) {
  return xdRenderer_->zknwrap_getLinkInfo_Mac(point, magnification, error);
}
std::optional<std::vector<platform::Rect>> XmdfBookRenderer::zknwrap_getSelectRectangleInfo_Mac(platform::Point start,
                                                                                              platform::Point end,
                                                                                              qint64 magnification,
                                                                                              qint64* error) {
  return xdRenderer_->zknwrap_getSelectRectangleInfo_Mac(start, end, magnification, error);
}
qint64 XmdfBookRenderer::zknwrap_makeMarkerUseLatestSelectRectangle(quint16* flags) {
  return xdRenderer_->zknwrap_makeMarkerUseLatestSelectRectangle(flags);
}

// The tap result is dropped on return, so only the code survives. A result holding 5000 image
// bytes gives 2, and one holding none gives 1. A caller that needs the contents has to use
// tapToPage() instead.
qint32 XmdfBookRenderer::toucheToPage(qint64 index, const platform::Point& point, platform::Rect*) {
  const std::shared_ptr<XDTapResult> tap = xdRenderer_->tapToPage(index, point);
  if (!tap) return 0;
  if (tap->imageData.isEmpty()) return 1;
  tap->imageData.clear();
  return 2;
}

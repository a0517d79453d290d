/*
 * Wraps one open book of the binding: it opens and closes the handle, applies layout and
 * appearance, and counts pages into a shared table. A layout change cancels the running count, and
 * countPage starts a new one as short slices on the main queue, each slice posting the next until
 * the binding reports the end. Engine calls made directly here run under vpCapiHandleForLock_, the
 * page table has pageArryForLock_, and the font and image names have fieldLock_. Results and
 * errors reach the caller through the delegate, which is tested before each call because it may be
 * absent.
 */
#include "renderer/facade/XDRenderer.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "platform/core/RunLoop.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/facade/RendererText.h"
#include "renderer/host/HostFontNames.h"

namespace {

const QString kDefaultSubFont = QStringLiteral("HiraKakuProN-W3");

using Guard = std::lock_guard<std::recursive_mutex>;

// Goes by the last suffix, in any letter case: "a.txt.ZBF" gives 1, and a name without a suffix
// gives 6.
int32_t formatOfPath(const QString& path) {
  QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"zknx" || suffix == u"lvf" || suffix == u"zbf") return 1;
  if (suffix == u"txt" || suffix == u"text" || suffix == u"zbk") return 5;
  return 6;
}

}  // namespace

// Gives room for n characters and a terminator, all zero. Even n = 0 yields one character, so an
// empty result can only mean that the size was refused or memory ran out.
std::u32string wideDocumentBuffer(uint64_t n) {
  if (n >= (uint64_t{1} << 30)) return {};
  try {
    return std::u32string(size_t(n) + 1, U'\0');
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// --- XDDepend -----------------------------------------------------------------

XDDepend& XDDepend::getInstance() {
  // The sub font name lives behind the xsw calls and not in this object, so setting it through one
  // renderer sets it for the whole process.
  static XDDepend instance;
  return instance;
}
QString XDDepend::SubFont() const { return xsw_sub_font_name(); }
void XDDepend::setSubFont(const QString& name) { xsw_set_sub_font_name(name); }

// --- Class operations -----------------------------------------------------------

void XDRenderer::initialize() { xsw_initialize(); }
void XDRenderer::finalize() { xsw_finalize(); }
QByteArray XDRenderer::getXMDFLibVersion() { return QByteArrayLiteral("2016-08-26(NoPrepaging)"); }

std::shared_ptr<XDRenderer> XDRenderer::rendererWithPath(const QString& path, const QString&,
                                                         platform::Error* error) {
  // The renderer comes back even when opening fails, so callers must look at the error or at
  // isContentOpen. It has to be owned by a shared_ptr: forward and the count slices reach it
  // through weak_from_this and would otherwise do nothing.
  auto renderer = std::make_shared<XDRenderer>();
  renderer->initWithPath(path, error);
  return renderer;
}

void XDRenderer::initWithPath(const QString& path, platform::Error* error) {
  std::u32string wide = xsw_string_to_wstr(path);
  format_ = formatOfPath(path);
  // The temporary folder is the binding's business, not the caller's.
  handle_ = xsw_open(wide.c_str(), wide.size(), U"", 0, 0);
  if (handle_) {
    // Opening a book puts the shared sub font back to the default, so a different one has to be
    // set after opening.
    XDDepend::getInstance().setSubFont(kDefaultSubFont);
    std::lock_guard fields(fieldLock_);
    subFontName_ = kDefaultSubFont;
    savedIndexList_.reset();
    return;
  }
  setErrorCode(XDRendererOpenFailed);
  if (error) *error = error_;
}

XDRenderer::~XDRenderer() {
  savedIndexList_.reset();
  {
    Guard table(pageArryForLock_);
    pageArry_.reset();
  }
  if (handle_) {
    Guard engine(vpCapiHandleForLock_);
    xsw_close(handle_);
    handle_ = nullptr;
  }
}

void XDRenderer::terminate() {
  // Stops the count only; the handle stays open until the destructor.
  cancelCount();
  if (isContentOpen() && delegate_) delegate_->setLoadingState(0);
}

// --- Errors ---------------------------------------------------------------------

void XDRenderer::setErrorCode(int64_t code) {
  platform::Error error(XDRendererErrorDomain, code);
  // Keeps the first error, while the delegate hears of each one.
  if (error_.isNull()) error_ = error;
  if (delegate_) delegate_->errorOccor(error);
}

// --- Book information ---------------------------------------------------------------

std::shared_ptr<XDBookMetaXMLParser> XDRenderer::getBookMeta() {
  return fetchDocument<XDBookMetaXMLParser>(
      [&](char32_t* xml, uint64_t* n) { return xsw_get_book_meta(handle_, xml, n); });
}

std::shared_ptr<XDBookInfo> XDRenderer::bookInfo() {
  if (!isContentOpen()) return nullptr;
  auto meta = getBookMeta();
  if (!meta) return nullptr;
  auto info = std::make_shared<XDBookInfo>();
  info->bookType = 1;
  // Directions 0 and 1 both give binding 0, and any other gives 1. A document without a direction
  // reads as 1 and so gives 0.
  info->initialBinding = meta->constructDirectionValue == 0 || meta->constructDirectionValue == 1 ? 0 : 1;
  info->forceBinding = meta->constructDirectionFlag == 1;
  info->disableFunctions = 3;
  return info;
}

std::shared_ptr<XDDisplayBookInfo> XDRenderer::displayBookInfo() {
  if (!isContentOpen()) return nullptr;
  auto meta = getBookMeta();
  if (!meta) return nullptr;
  auto info = std::make_shared<XDDisplayBookInfo>();
  info->title = meta->title;
  info->author = meta->author;
  info->publisher = meta->publisher;
  return info;
}

// --- Layout and counting -----------------------------------------------------------

bool XDRenderer::setLayoutInfo(platform::Size size, double scale, int32_t binding, const XDCustomMargin* margin,
                               int32_t direction) {
  if (!isContentOpen()) return false;
  // The pages counted so far belong to the old layout.
  cancelCount();
  bookBinding_ = binding;
  bookDirection_ = direction;
  savedIndexList_.reset();
  bool allDone = true;
  // The engine gets whole numbers, so 375.5 goes in as 375, while pageSize_ and the delegate keep
  // the size as given.
  int64_t width = int64_t(size.width), height = int64_t(size.height);
  if (engineStep([&] { return xsw_set_view_size(handle_, direction == 1 ? 2 : 1, height, width); })) {
    pageSize_ = size;
    if (delegate_) delegate_->setPageSize(size);
  } else {
    allDone = false;
  }
  // Passed by address and read back, so fontScale_ and the delegate get what the call left there,
  // which need not be the requested scale.
  float accepted = float(scale);
  if (engineStep([&] { return xsw_set_font_scale(handle_, &accepted); })) {
    fontScale_ = double(accepted);
    if (delegate_) delegate_->setFontScale(fontScale_);
  } else {
    allDone = false;
  }
  // With &= the step runs even after an earlier one failed; && would skip it. A false result
  // therefore means that at least one step failed, while those that succeeded stay in force.
  allDone &= engineStep([&] { return xsw_set_binding(handle_, binding == 0 ? 1 : 2); });
  // Without a margin the default one is still sent, replacing a custom margin from an earlier
  // layout.
  XDCustomMargin m = margin ? *margin : XDCustomMargin{};
  // Past 16 bits a margin stays too large for the binding (which refuses
  // it) instead of wrapping round to a small one.
  auto side = [](quint32 v) { return int64_t(std::min<quint32>(v, 0xFFFF)); };
  allDone &= engineStep(
      [&] { return xsw_set_margin(handle_, side(m.top), side(m.bottom), side(m.right), side(m.left)); });
  allDone &= engineStep([&] { return xsw_set_show_ruby(handle_, 0); });
  return allDone;
}

// Delivers the call from the main queue. The weak pointer keeps a waiting call from prolonging the
// renderer's life, and the delegate is looked up only when the call runs, so one replaced
// meanwhile is not used.
void XDRenderer::forward(void (XDRendererDelegate::*call)(qint64), qint64 value) {
  std::weak_ptr<XDRenderer> weak = weak_from_this();
  platform::RunLoop::mainQueueAsync([weak, call, value] {
    if (auto self = weak.lock())
      if (self->delegate_) (self->delegate_->*call)(value);
  });
}

// The state of one count, kept between its slices; count_ holds it exactly while a count is under
// way. An empty cursor makes the binding start at the first page, and later it holds the last
// entry received.
struct XDRenderer::CountRun {
  // The binding writes one entry past the capacity.
  std::vector<PageCountEntry> batch = std::vector<PageCountEntry>(kSlicePages + 1);
  std::optional<PageCountEntry> cursor;
  int32_t lastPercent = 0;
  // A few pages per batch keeps one batch well inside a frame (a page takes
  // about a millisecond); a slice runs batches until its budget is spent,
  // then lets the loop's events in.
  static constexpr uint64_t kSlicePages = 3;
  static constexpr auto kSliceBudget = std::chrono::milliseconds(4);
};

void XDRenderer::countPage() {
  cancelCount();
  if (!isContentOpen()) return;
  // A new table and not a cleared one, so whoever holds the old one from pageArry() keeps its
  // pages.
  setPageArry(std::make_shared<XDPageTable>());
  {
    // A batch of no pages drops the binding's count of the previous layout,
    // so that no page shows a number from it before the first slice.
    Guard own(ownLock_);
    // One entry although the capacity is 0, because the binding writes one past the capacity.
    PageCountEntry none[1] = {};
    uint64_t zero = 0;
    Guard engine(vpCapiHandleForLock_);
    xsw_total_page(handle_, none, nullptr, &zero);
  }
  count_ = std::make_unique<CountRun>();
  if (delegate_) delegate_->setLoadingState(2);
  // Queued before the first slice, so the delegate hears of 0 before any progress from counting.
  forward(&XDRendererDelegate::progressPageCount, 0);
  scheduleCountSlice();
}

void XDRenderer::cancelCount() {
  // A queued slice cannot be withdrawn, so it is made stale instead. Resetting count_ alone would
  // not do: once a new count had started, the old slice would find count_ set again and run beside
  // the new one.
  ++countGeneration_;
  count_.reset();
}

void XDRenderer::scheduleCountSlice() {
  std::weak_ptr<XDRenderer> weak = weak_from_this();
  const uint64_t generation = countGeneration_;
  platform::RunLoop::mainQueueAsync([weak, generation] {
    if (auto self = weak.lock()) self->countSlice(generation);
  });
}

void XDRenderer::countSlice(uint64_t generation) {
  if (generation != countGeneration_ || !count_ || !isContentOpen()) return;
  // Refers into count_, so it must not be touched after a delegate call that cancelled the count;
  // the generation check below guards that.
  CountRun& run = *count_;
  const auto began = std::chrono::steady_clock::now();
  int64_t result = 1;
  uint64_t filled = 0;
  int32_t percentBefore = run.lastPercent;
  do {
    // Taken before the engine lock, as in countPage; keep that order, or two threads could block
    // each other. It is released after each batch, so other threads can get in between.
    Guard own(ownLock_);
    filled = CountRun::kSlicePages;
    {
      Guard engine(vpCapiHandleForLock_);
      // A result of 1 means more pages follow, 0 means the count is complete, and anything else is
      // an error code.
      result = xsw_total_page(handle_, run.batch.data(), run.cursor ? &*run.cursor : nullptr, &filled);
    }
    // The binding never claims more than the buffer holds; a count past it
    // is not believed.
    filled = std::min(filled, CountRun::kSlicePages);
    for (uint64_t i = 0; i < filled; ++i) {
      const uint64_t* w = run.batch[i].words;
      auto page = std::make_shared<XDPageMetaXMLParser>();
      // The words come in pairs of flow and offset: 2 and 5 become 0x0000000200000005.
      page->offset = setOffset(w[0], w[1]);
      page->prevOffset = setOffset(w[2], w[3]);
      page->nextOffset = setOffset(w[4], w[5]);
      page->curStartOffset = setOffset(w[6], w[7]);
      page->curEndOffset = setOffset(w[8], w[9]);
      page->percent = int32_t(uint32_t(w[10]));
      run.lastPercent = page->percent;
      Guard table(pageArryForLock_);
      // Pages are added as they are counted, so pageCount() rises during a count.
      if (pageArry_) pageArry_->push_back(std::move(page));
    }
    // Copied out, because the next call overwrites the batch while still reading the cursor.
    if (filled > 0) run.cursor = run.batch[filled - 1];
    // An empty batch that asks for more would never end.
    if (filled == 0) break;
  } while (result == 1 && std::chrono::steady_clock::now() - began < CountRun::kSliceBudget);
  const bool more = result == 1 && filled > 0;
  // The delegate hears of progress only when the percent has changed over the slice or the count
  // has ended.
  if (run.lastPercent != percentBefore || !more) {
    if (delegate_) delegate_->progressPageCount(run.lastPercent);
    // The delegate may have started another count or closed the book.
    if (generation != countGeneration_) return;
  }
  if (more) {
    scheduleCountSlice();
    return;
  }
  // An error ends the count but keeps the pages found so far, and FinishPageCount still reports
  // their number.
  if (result != 0 && result != 1) setErrorCode(result);
  count_.reset();
  // Read before the delegate is called, since its handler may replace the table.
  const qint64 n = qint64(pageCount());
  if (delegate_) delegate_->setLoadingState(0);
  if (delegate_) delegate_->FinishPageCount(n);
}

std::shared_ptr<XDPageTable> XDRenderer::pageArry() const {
  Guard table(pageArryForLock_);
  return pageArry_;
}

void XDRenderer::setPageArry(std::shared_ptr<XDPageTable> table) {
  Guard lock(pageArryForLock_);
  pageArry_ = std::move(table);
}

size_t XDRenderer::pageCount() const {
  Guard table(pageArryForLock_);
  return pageArry_ ? pageArry_->size() : 0;
}

// --- Appearance ---------------------------------------------------------------------

void XDRenderer::setUserFont(const QString& mainFont, const QString& subFont) {
  // An empty name leaves that font as it is, so either can be changed alone.
  if (!mainFont.isEmpty()) {
    std::u32string wide = xsw_string_to_wstr(mainFont);
    {
      Guard engine(vpCapiHandleForLock_);
      xsw_set_user_font(handle_, wide.c_str(), int64_t(wide.size()));
    }
    // Taken after the engine lock is released, so reading a name never waits for a long engine
    // call.
    std::lock_guard fields(fieldLock_);
    mainFontName_ = mainFont;
  }
  if (!subFont.isEmpty()) {
    XDDepend::getInstance().setSubFont(subFont);
    std::lock_guard fields(fieldLock_);
    subFontName_ = subFont;
  }
}

void XDRenderer::setTextColor_xdrender(const uint8_t* rgb) {
  if (!rgb) return;
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_text_color(handle_, rgb[0], rgb[1], rgb[2]);
  }
  std::memcpy(fontColor_, rgb, 3);
}

void XDRenderer::setBackGroundColor_xdrender(const uint8_t* rgb) {
  if (!rgb) return;
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_background_color(handle_, rgb[0], rgb[1], rgb[2]);
  }
  std::memcpy(bgColor_, rgb, 3);
}

void XDRenderer::setMarkerColor_xdrender(const uint8_t* rgba) {
  if (!rgba) return;
  // The binding takes the fourth byte first.
  const uint8_t colour[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_marker_color(handle_, colour);
  }
  // Kept in the caller's order: {255, 0, 0, 128} is stored unchanged, though the binding received
  // {128, 255, 0, 0}.
  std::memcpy(markerColor_, rgba, 4);
}

void XDRenderer::setCharPitchRate(uint16_t rate) {
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_char_pitch_rate(handle_, rate);
  }
  charPitchRate_ = rate;
}

void XDRenderer::setLinePitchRate(uint16_t rate) {
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_line_pitch_rate(handle_, rate);
  }
  linePitchRate_ = rate;
}

void XDRenderer::setBackGroundImage(const QString& path) {
  std::u32string wide = xsw_string_to_wstr(path);
  {
    Guard engine(vpCapiHandleForLock_);
    xsw_set_background_image(handle_, wide.c_str(), int64_t(wide.size()));
  }
  std::lock_guard fields(fieldLock_);
  bgImagePath_ = path;
}

QString XDRenderer::mainFontName() const {
  // The returned copy is made while the lock is held, so a setter on another thread cannot change
  // the string midway.
  std::lock_guard fields(fieldLock_);
  return mainFontName_;
}
QString XDRenderer::subFontName() const {
  std::lock_guard fields(fieldLock_);
  return subFontName_;
}
QString XDRenderer::bgImagePath() const {
  std::lock_guard fields(fieldLock_);
  return bgImagePath_;
}

/*
 * Drives the renderer that lays out a text book and holds the reading settings that shape its
 * pages. openBook builds the reader and renderer, hands over the stored settings and starts the
 * first layout through resumeRenderer. Later setters store a clamped value, pass it on if a
 * renderer exists, and lay out again, after which the page layers are updated. Each layout starts
 * a new page count, and FinishPageCount settles the shown position once that is done. The geometry
 * methods derive page and text areas from the bounds, the layout and the margin index.
 */
#include "textreader/ZKLiteralBookView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/ZKDrawingHelpers.h"
#include "library/ZKNBook.h"
#include "platform/core/FileManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "textreader/ZKLiteralTransaction.h"
#include "zknqxlib/facades/FileReader.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

using platform::Rect;
using platform::Size;

namespace {

// Indexed by fontSizeIndex_, which its setter keeps within the table.
constexpr std::array<float, 7> kFontScales = {0.61f, 0.8f, 0.98f, 1.28f, 1.7f, 2.43f, 4.26f};

// Left, right, top, bottom fractions per margin index.
struct MarginFractions {
  double left, right, top, bottom;
};
constexpr std::array<MarginFractions, 3> kPortraitMargins = {
    {{0.05, 0.05, 0.06, 0.07}, {0.075, 0.075, 0.1, 0.17}, {0.1, 0.1, 0.11, 0.14}}};
constexpr std::array<MarginFractions, 3> kSpreadMargins = {
    {{0.06, 0.06, 0.06, 0.07}, {0.09, 0.07, 0.08, 0.1}, {0.12, 0.08, 0.11, 0.14}}};
constexpr std::array<MarginFractions, 3> kSingleMargins = {
    {{0.03, 0.03, 0.06, 0.07}, {0.045, 0.045, 0.08, 0.1}, {0.06, 0.06, 0.11, 0.14}}};

struct PageColors {
  uint8_t text[3];
  uint8_t background[3];
};
// Text and background colour per colorIndex_. drawRect repeats the backgrounds as ARGB values, so
// both places must change together.
constexpr std::array<PageColors, 3> kPageColors = {
    {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {0, 0, 0}}, {{72, 60, 44}, {242, 230, 194}}}};

// Free strip at the left and at the right of the view; pageSize takes it off twice.
constexpr double kPageInset = 15;

// Portrait whenever the view is taller than wide, whatever the layout.
const MarginFractions& marginFractions(const Rect& bounds, uint64_t layout, int64_t marginIndex) {
  // A view of 1000 by 1200 takes the portrait table even with layout 1. The index is used
  // unchecked, so marginIndex must already be 0 to 2.
  const auto& table = bounds.size.height > bounds.size.width ? kPortraitMargins
                      : layout == 1                          ? kSpreadMargins
                                                             : kSingleMargins;
  return table[size_t(marginIndex)];
}

// hi is the last valid index, not the size.
template <class T>
T clampIndex(T v, T hi) {
  return std::clamp<T>(v, T(0), hi);
}

}  // namespace

ZKLiteralBookView::ZKLiteralBookView(const Rect& frame) : platform::View(frame) {
  setWantsLayer(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ZKLiteralMarkerDisplayChangedNotification, nullptr,
                     [this](const platform::Notification&) { markerDisplayChanged(); });
  center.addObserver(this, ZKLiteralMarkerColorChangedNotification, nullptr,
                     [this](const platform::Notification&) { markerColorChanged(); });
}

ZKLiteralBookView::~ZKLiteralBookView() {
  // The observers' lambdas hold a bare this, so they must be gone before the view is torn down.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  closeRenderer();
  if (brightnessLayer_) brightnessLayer_->removeFromSuperlayer();
  brightnessLayer_.reset();
}

void ZKLiteralBookView::closeRenderer() {
  if (!xmdfRenderer_) return;
  // Detached first, so that nothing terminate sets off can call back into this view, which may be
  // in its destructor.
  xmdfRenderer_->setDelegate(nullptr);
  xmdfRenderer_->terminate();
  // Releasing the renderer is what closes its book.
  xmdfRenderer_.reset();
}

void ZKLiteralBookView::FinishPageCount(qint64) {
  if (!xmdfRenderer_) return;
  pagesCounted_ = true;
  // A page reached while the count ran (by the slider's percent, a jump to
  // a place, or the layout itself) begins at the line that held its target,
  // not where the counted page begins: shown again from the counted page
  // that holds it, the pages before and after it are the counted ones.
  if (positionChapter_ == ZKLiteralPageChapterBody) {
    if (const auto shown = positionForBookmark(); shown && shown->isOffsetValid())
      moveRenderer(7, 0, int64_t(shown->offset()));
  }
  // The layers are updated before posting, so observers find the counted pages already in place.
  updateAllPageLayers();
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLiteralBookViewDidFinishPageCountNotification,
                                                                     this);
}

void ZKLiteralBookView::openBook(std::shared_ptr<ZKNBook> book, std::shared_ptr<ZKNZknxFile> bookFile,
                                 const QString& path) {
  book_ = std::move(book);
  bookFile_ = std::move(bookFile);
  // The renderer goes before the reader it was made with. Both are dropped even when the new book
  // is null, which just closes the old one.
  closeRenderer();
  xmdfReader_.reset();
  // Made once and kept for later books; the z position lifts it over sibling layers with a lower
  // one, whatever the order they are added in.
  if (!brightnessLayer_ && layer()) {
    brightnessLayer_ = platform::Layer::layer();
    brightnessLayer_->setFrame(bounds());
    brightnessLayer_->setZPosition(2.0);
    layer()->addSublayer(brightnessLayer_);
  }
  if (!book_) return;

  index_ = 0;
  // A facade that did not open (a plain text file) has no fixed pages.
  const auto info = bookFile_ ? bookFile_->getFileInfo() : nullptr;
  coverCount_ = info && info->coverBlockValid ? 1 : 0;
  linkJumpCount_ = info && info->linkJumpBlockValid ? 1 : 0;
  copyrightCount_ = info && info->copyrightBlockValid ? 1 : 0;
  addendumCount_ = info ? std::max(0, info->addendumImageCount) : 0;
  // One step for each fixed page and 100 for the body: a cover, a link page and two addendum
  // images give 104.
  totalSteps_ = addendumCount_ + coverCount_ + linkJumpCount_ + copyrightCount_ + 100;
  // Provisional: if the renderer reports book information, its initialBinding replaces this below,
  // and the book's own direction is set to match.
  if (book_->isReadingDirectionHorizontal()) pageBinding_ = 1;

  xmdfReader_ = FileReader::create(path, QString());
  if (!xmdfReader_) return;
  xmdfRenderer_ = XmdfRenderer::rendererWithReader(xmdfReader_);
  if (!xmdfRenderer_) return;
  xmdfRenderer_->setDelegate(this);
  // Fonts, colours and pitches are all set before resumeRenderer, so the first layout already uses
  // them.
  xmdfRenderer_->setUserFont(QStringLiteral("HiraMinProN-W3"), QStringLiteral("HiraKakuProN-W3"));
  const PageColors& colors = kPageColors[size_t(colorIndex_)];
  xmdfRenderer_->setTextColor(colors.text);
  xmdfRenderer_->setBackGroundColor(colors.background);
  markerColorChanged();
  xmdfRenderer_->setLinePitchRate(lineSpaceIndex_);
  xmdfRenderer_->setCharPitchRate(characterSpaceIndex_);
  if (const auto bookInfo = xmdfRenderer_->bookInfo()) {
    pageBinding_ = bookInfo->initialBinding;
    book_->setReadingDirectionHorizontal(bookInfo->initialBinding == 1);
  }
  resumeRenderer();
  readTextMarkers();
}

// Starts a full layout with the present settings. The margin file has to be written before
// pageSize, as the renderer takes its margins from there.
void ZKLiteralBookView::resumeRenderer() {
  if (!xmdfRenderer_) return;
  const MarginFractions& f = marginFractions(bounds(), layout_, marginIndex_);
  const Size page = rendererPageSize();
  XDCustomMargin margin;
  // The conversion cuts off fractions: 0.05 of a width of 990 is 49.5 and gives 49.
  margin.left = quint32(f.left * page.width);
  margin.right = quint32(f.right * page.width);
  margin.top = quint32(f.top * page.height);
  margin.bottom = quint32(f.bottom * page.height);
  writeMarginFile(margin);
  // Cleared before the call, so that a count finishing during pageSize would not have its result
  // overwritten.
  pagesCounted_ = false;
  xmdfRenderer_->pageSize(page, fontSize(), pageBinding_, 0, -1);
  moveRenderer(9);
}

// Writes the same margins under both keys. If the folder or the file cannot be written, an
// existing file is deleted; a directory at that path is left alone.
void ZKLiteralBookView::writeMarginFile(const XDCustomMargin& margin) const {
  const QString path = XDCustomMargin::filePath();
  auto& fm = platform::FileManager::defaultManager();
  const QVariantMap m = margin.dictionary();
  const QVariantMap file = {{QStringLiteral("dotbookBlank"), m}, {QStringLiteral("xmdfBlank"), m}};
  const QString dir = path.left(path.lastIndexOf(u'/'));
  if (fm.createDirectoryAtPath(dir, true) &&
      platform::PropertyList::writeFile(file, path, platform::PropertyList::Format::Binary))
    return;
  // Without this layout's margins the renderer must not read an older file.
  bool isDirectory = false;
  if (fm.fileExistsAtPath(path, &isDirectory) && !isDirectory) fm.removeItemAtPath(path);
}

bool ZKLiteralBookView::relayoutIfRendered() {
  if (!xmdfRenderer_) return false;
  relayout();
  return true;
}

void ZKLiteralBookView::relayout() {
  resumeRenderer();
  updateAllPageLayers();
}

// The font scale needs no call of its own to the renderer, since resumeRenderer passes it with
// every pageSize.
void ZKLiteralBookView::setFontSizeIndex(uint64_t v) {
  v = std::min<uint64_t>(v, kFontScales.size() - 1);
  if (v == fontSizeIndex_) return;
  fontSizeIndex_ = v;
  relayoutIfRendered();
}

// Shared by the margin and pitch setters. Without a renderer only the index is stored, and
// openBook hands it over later. A null hand means the renderer has no setter for the value:
// margins reach it through the file.
void ZKLiteralBookView::setTextAreaIndex(int64_t& field, int64_t v, bool (XmdfRenderer::*hand)(qint64)) {
  v = clampIndex<int64_t>(v, 2);
  if (v == field) return;
  field = v;
  if (!xmdfRenderer_) return;
  if (hand) ((*xmdfRenderer_).*hand)(v);
  // The heads' and numbers' font follows the text area.
  marginFont_.reset();
  relayout();
}

void ZKLiteralBookView::setMarginIndex(int64_t v) { setTextAreaIndex(marginIndex_, v, nullptr); }

void ZKLiteralBookView::setLineSpaceIndex(int64_t v) {
  setTextAreaIndex(lineSpaceIndex_, v, &XmdfRenderer::setLinePitchRate);
}

void ZKLiteralBookView::setCharacterSpaceIndex(int64_t v) {
  setTextAreaIndex(characterSpaceIndex_, v, &XmdfRenderer::setCharPitchRate);
}

void ZKLiteralBookView::setColorIndex(int64_t v) {
  v = clampIndex<int64_t>(v, 2);
  if (v == colorIndex_) return;
  colorIndex_ = v;
  if (!xmdfRenderer_) return;
  xmdfRenderer_->setTextColor(kPageColors[size_t(v)].text);
  xmdfRenderer_->setBackGroundColor(kPageColors[size_t(v)].background);
  relayout();
  // drawRect fills the area behind a spread with the page colour, so the view itself must be drawn
  // again as well.
  setNeedsDisplay(true);
}

void ZKLiteralBookView::setDirectionHorizontal(bool horizontal) {
  const int32_t binding = horizontal ? 1 : 0;
  if (binding == pageBinding_) return;
  pageBinding_ = binding;
  relayoutIfRendered();
}

// Only stores the layout and drops the cached font. updateRenderePageSizeWithLayout is the one
// that also lays the book out again and rebuilds the page layers.
void ZKLiteralBookView::setLayout(uint64_t layout) {
  layout_ = layout;
  marginFont_.reset();
}

// The mark does not change the text layout, so updating the page layers is enough.
void ZKLiteralBookView::setReadEnd(bool v) {
  if (v == readEnd_) return;
  readEnd_ = v;
  updateAllPageLayers();
}

// Asked for the current index_; false without a renderer or without information on that page.
bool ZKLiteralBookView::canSetDirection() {
  if (!xmdfRenderer_) return false;
  const auto info = xmdfRenderer_->getPageCompulsionInfo(index_);
  return info && info->baselineEnableChange;
}

void ZKLiteralBookView::updateRenderePageSizeWithLayout(uint64_t layout) {
  removeAllPageLayers();
  layout_ = layout;
  marginFont_.reset();
  resumeRenderer();
  layoutPagesAnimated(false);
}

void ZKLiteralBookView::didEndLiveResize() {
  marginFont_.reset();
  relayoutIfRendered();
}

// Whole steps from 1 to 3: a scale of 1.5 gives 1, and 4 gives 3.
int64_t ZKLiteralBookView::rendererMagnification() const {
  const double s = std::floor(platform::Screen::backingScaleFactor());
  return s <= 1 ? 1 : s >= 3 ? 3 : int64_t(s);
}

float ZKLiteralBookView::fontSize() const { return kFontScales[size_t(fontSizeIndex_)]; }

float ZKLiteralBookView::screenScale() const {
  const double s = platform::Screen::backingScaleFactor();
  return s > 0 ? float(s) : 1.0f;
}

// Built on first use and kept, with the size in pixels: 20 at scale 2. It keeps the scale it was
// built with until a setter or the end of a resize resets it.
const platform::Font& ZKLiteralBookView::marginFont() {
  if (!marginFont_) marginFont_ = platform::Font::fromName(QStringLiteral("HiraMinProN-W3"), 10.0 * screenScale());
  return *marginFont_;
}

// Size of one page in view units: bounds of 1030 by 700 give 1000 by 700, or 500 by 700 with
// layout 1. A view narrower than both insets gives width 0, not a negative one.
Size ZKLiteralBookView::pageSize() const {
  const Rect b = bounds();
  Size s{std::max(0.0, b.size.width - 2 * kPageInset), b.size.height};
  if (layout_ == 1) s.width /= 2;
  return s;
}

Size ZKLiteralBookView::scaledPageSize() const {
  const Size s = pageSize();
  const double k = screenScale();
  return {s.width * k, s.height * k};
}

// The text area inside one page, measured from the page's top left. For a 1000 by 700 page with
// the first single-page margins it is x 30, y 42, 940 by 609.
Rect ZKLiteralBookView::rendererPageRect() const {
  const MarginFractions& f = marginFractions(bounds(), layout_, marginIndex_);
  const Size s = pageSize();
  return {s.width * f.left, s.height * f.top, s.width * (1 - f.left - f.right), s.height * (1 - f.top - f.bottom)};
}

Rect ZKLiteralBookView::scaledRendererPageRect() const { return ZKScaleRect(screenScale(), rendererPageRect()); }

void ZKLiteralBookView::drawRect(const Rect& dirtyRect, platform::GraphicsContext& context) {
  ZKContextSetFillARGB(context, 0xFFCCCCCC);
  context.fillRect(dirtyRect);
  // In other layouts the grey ground is all that is drawn here.
  if (layout_ != 1) return;
  // Limited to the dirty part between the side insets, so the strips at both sides stay grey.
  const Rect area = dirtyRect.intersection(bounds().inset(kPageInset, 0));
  if (area.isEmpty()) return;
  ZKContextSetFillARGB(context, colorIndex_ == 0 ? 0xFFFFFFFF : colorIndex_ == 1 ? 0xFF000000 : 0xFFF2E6C2);
  context.fillRect(area);
}

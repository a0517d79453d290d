// Body page images: the renderer's pixels with the running head and the
// page number drawn over them.
#include <bit>
#include <cmath>
#include <optional>

#include "library/ZKNBook.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "textreader/ZKLiteralBookView.h"

using platform::Rect;
using platform::Size;

namespace {

// Makes the picture of a body page by copying the renderer's pixels for one slot (single, left or
// right) into a bitmap, then drawing the running head and page number over them. The renderer must
// already stand on the wanted page, because sizes, pixels, head and number are all read from its
// current state. Placement is worked out apart from drawing: hashiraText and nombreText return
// text and rectangle, and the draw functions paint what they get. The binding, layout and colour
// settings of the view steer both steps.
bool userDefault(const char* key) {
  return platform::UserDefaults::standardUserDefaults().boolForKey(QString::fromUtf8(key));
}

}  // namespace

// Without a renderer the size is 0, which readBodyImage rejects and newBodyImage can never match,
// so both treat it as no pixels.
int64_t ZKLiteralBookView::bodyImageSize(Slot slot) {
  if (!xmdfRenderer_) return 0;
  XmdfRenderer& r = *xmdfRenderer_;
  return slot == Slot::Single ? r.zknwrap_getSinglePageImageSize()
         : slot == Slot::Left ? r.zknwrap_getLeftPageImageSize()
                              : r.zknwrap_getRightPageImageSize();
}

bool ZKLiteralBookView::copyBodyImage(Slot slot, void* buffer, int64_t size) {
  if (!xmdfRenderer_) return false;
  XmdfRenderer& r = *xmdfRenderer_;
  const int64_t copied = slot == Slot::Single ? r.zknwrap_getSinglePageImage(buffer, size)
                         : slot == Slot::Left ? r.zknwrap_getLeftPageImage(buffer, size)
                                              : r.zknwrap_getRightPageImage(buffer, size);
  // The renderer reports success as 0, so the result is turned into a plain bool here.
  return copied == 0;
}

QByteArray ZKLiteralBookView::readBodyImage(Slot slot) {
  const int64_t size = bodyImageSize(slot);
  // Checked before the allocation, so a zero, negative or oversized answer from the renderer never
  // sizes a buffer.
  if (size <= 0 || size > platform::BitmapContext::kMaxBytes) return {};
  QByteArray buffer(qsizetype(size), '\0');
  return copyBodyImage(slot, buffer.data(), size) ? buffer : QByteArray();
}

QByteArray ZKLiteralBookView::readBodySingleImage() { return readBodyImage(Slot::Single); }
QByteArray ZKLiteralBookView::readBodySpreadLeftImage() { return readBodyImage(Slot::Left); }
QByteArray ZKLiteralBookView::readBodySpreadRightImage() { return readBodyImage(Slot::Right); }

platform::Image ZKLiteralBookView::newBodyImage(Slot slot) {
  const Size s = scaledPageSize();
  const int w = int(s.width), h = int(s.height);
  if (w <= 0 || h <= 0) return {};
  // The pixels are used only when they are exactly one w x h page, so that
  // rows never shear or run past the buffer. They go straight into the
  // bitmap, whose rows run from the top as the renderer's do: at scale 2 a
  // page is several megabytes, so it is neither cleared first nor copied
  // again afterwards.
  const int64_t bytes = int64_t(w) * h * 4;
  std::optional<platform::BitmapContext> context;
  // A 600 x 800 page needs 600 * 800 * 4 = 1,920,000 bytes; with any other size from the renderer
  // its pixels are not used.
  if (bodyImageSize(slot) == bytes) {
    context.emplace(w, h, platform::BitmapFormat::RGBNoneSkipLast, 0, false);
    // A failed copy may leave the bitmap partly written, so it is dropped and the branch below
    // makes a new one.
    if (!context->isValid() || !copyBodyImage(slot, context->data(), bytes)) context.reset();
  }
  const bool pixels = context.has_value();
  // Without pixels the page still gets a bitmap, so the head and number can be drawn on it.
  if (!pixels) context.emplace(w, h, platform::BitmapFormat::RGBAPremultipliedLast);
  if (!context->isValid()) return {};
  if (pixels) {
    // The unused byte may hold anything; the page is opaque.
    static_assert(std::endian::native == std::endian::little);
    // In a little-endian word the fourth byte of a pixel is the highest one, so the OR sets that
    // byte alone and leaves the colours as they are.
    auto* words = reinterpret_cast<uint32_t*>(context->data());
    for (int64_t i = 0, n = int64_t(w) * h; i < n; ++i) words[i] |= 0xFF000000u;
  }
  const bool left = slot == Slot::Left;
  // With these move results the left page gets neither head nor number; right and single pages are
  // not affected.
  const bool firstSpread = rendererMoveResult_ == 1 || rendererMoveResult_ == 2 || rendererMoveResult_ == 3;
  if (!(left && firstSpread)) {
    const Rect area = scaledRendererPageRect();
    drawHashira(*context, {double(w), double(h)}, area, left);
    drawNombre(*context, {double(w), double(h)}, area, left);
  }
  return context->takeImage();
}

platform::Image ZKLiteralBookView::newBodySingeImage() { return newBodyImage(Slot::Single); }
platform::Image ZKLiteralBookView::newBodySpreadLeftImage() { return newBodyImage(Slot::Left); }
platform::Image ZKLiteralBookView::newBodySpreadRightImage() { return newBodyImage(Slot::Right); }

// Used for measuring as well as drawing, so a text takes the size its rectangle was computed for.
platform::TextAttributes ZKLiteralBookView::marginAttributes() {
  platform::TextAttributes a;
  a.font = marginFont();
  a.foregroundColor = colorIndex_ == 1   ? platform::Color::white()
                      : colorIndex_ == 2 ? platform::Color::fromARGB32(0xFF483C2C)
                                         : platform::Color::black();
  a.paragraphStyle.lineBreakMode = platform::LineBreakMode::TruncatingTail;
  return a;
}

QString ZKLiteralBookView::hashiraString(bool spreadLeft) {
  const QString bookName = book_ ? book_->bookName() : QString();
  if (!xmdfRenderer_) return bookName;
  qint64 code = 0;
  QString text;
  if (layout_ == 1) text = spreadLeft == isLeftStitch() ? xmdfRenderer_->zknwrap_getLeftPageHashira_Mac(&code)
                                                        : xmdfRenderer_->zknwrap_getRightPageHashira_Mac(&code);
  else text = xmdfRenderer_->zknwrap_getSinglePageHashira_Mac(&code);
  // The book's name stands in when the renderer reports an error, and below when the title is one
  // of three general localised ones.
  if (code != 0) return bookName;
  const auto& bundle = platform::Bundle::mainBundle();
  for (const char* key : {"Chapter Hyoshi", "Chapter Mokuji", "Chapter Honbun"})
    if (text.localeAwareCompare(bundle.localizedStringForKey(QString::fromUtf8(key))) == 0) return bookName;
  return text;
}

QString ZKLiteralBookView::nombreString(bool spreadLeft) {
  // nombreText takes 0 as "no number", so nothing is drawn without a renderer.
  if (!xmdfRenderer_) return QStringLiteral("0");
  const qint64 n = layout_ != 1  ? xmdfRenderer_->zknwrap_getSingleNombre()
                   : spreadLeft ? xmdfRenderer_->zknwrap_getLeftNombre()
                                : xmdfRenderer_->zknwrap_getRightNombre();
  return QString::number(int32_t(n));
}

std::optional<ZKLiteralMarginText> ZKLiteralBookView::hashiraText(Size size, const Rect& rect, bool spreadLeft) {
  if (!userDefault("literal reading hashira")) return std::nullopt;
  // A spread carries one head: on the right page of a left-bound book, on
  // the left page of any other.
  if (layout_ == 1 && spreadLeft == isLeftStitch()) return std::nullopt;
  ZKLiteralMarginText out;
  // On a spread this puts the head at the outer edge: right-aligned on the right page, or
  // left-aligned on the left page.
  out.alignment = isLeftStitch() ? platform::TextAlignment::Right : platform::TextAlignment::Left;
  out.text = hashiraString(spreadLeft);
  const Size t = platform::sizeWithAttributes(out.text, marginAttributes());
  // Centres the head in a top band as high as rect.origin.y. With an image 800 high, an origin of
  // 40 and text 12 high, y is 800 - 20 - 6 = 774.
  const double y = size.height - 0.5 * rect.origin.y - 0.5 * t.height;
  // A head too wide for the page gets exactly the page's width, and the truncating line break mode
  // then shortens it.
  if (t.width >= rect.size.width) out.rect = {rect.origin.x, y, rect.size.width, t.height};
  else if (out.alignment == platform::TextAlignment::Left) out.rect = {rect.origin.x, y, t.width, t.height};
  else out.rect = {rect.origin.x + rect.size.width - t.width, y, t.width, t.height};
  return out;
}

std::optional<ZKLiteralMarginText> ZKLiteralBookView::nombreText(Size, const Rect& rect, bool spreadLeft) {
  if (!userDefault("literal reading number")) return std::nullopt;
  ZKLiteralMarginText out;
  out.text = nombreString(spreadLeft);
  // While the pages are being counted a page has no number yet.
  if (out.text.toInt() <= 0) return std::nullopt;
  const Size t = platform::sizeWithAttributes(out.text, marginAttributes());
  double x;
  // A spread has its numbers at the outer edges. A single page has it at the left when the view is
  // taller than wide, otherwise centred on a whole pixel offset: width 541 and text 20 give 260.5,
  // rounded to 261.
  if (layout_ == 1) x = spreadLeft ? rect.origin.x : rect.origin.x + rect.size.width - t.width;
  else if (bounds().size.height > bounds().size.width) x = rect.origin.x;
  else x = rect.origin.x + std::round((rect.size.width - t.width) * 0.5);
  // Centred in the bottom margin: an origin of 40 and text 12 high give y = 20 - 6 = 14.
  out.rect = {x, 0.5 * rect.origin.y - 0.5 * t.height, t.width, t.height};
  return out;
}

void ZKLiteralBookView::drawHashira(platform::GraphicsContext& context, Size size, const Rect& rect, bool spreadLeft) {
  const auto head = hashiraText(size, rect, spreadLeft);
  if (!head) return;
  platform::TextAttributes a = marginAttributes();
  // Alignment is set only for drawing, since the rectangle already reflects it.
  a.paragraphStyle.alignment = head->alignment;
  context.saveGState();
  platform::drawText(context, head->text, head->rect, a);
  context.restoreGState();
}

void ZKLiteralBookView::drawNombre(platform::GraphicsContext& context, Size size, const Rect& rect, bool spreadLeft) {
  const auto number = nombreText(size, rect, spreadLeft);
  if (!number) return;
  context.saveGState();
  platform::drawText(context, number->text, number->rect.origin, marginAttributes());
  context.restoreGState();
}

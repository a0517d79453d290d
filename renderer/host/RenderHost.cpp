/*
 * Holds a page bitmap and the queues of image-decode jobs, and lets engine callbacks reach them
 * through the RenderTarget record. The constructor ties the record to its host and setPageSize
 * puts the page's context into it; the free functions take a target and answer null or 0 when it
 * lacks what they need. A job waits in the pending list until runJobs decodes it, then passes
 * through the finished list to be reported. The lists do not own jobs, so a job has to leave them
 * before it is deleted.
 */
#include "renderer/host/RenderHost.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Screen.h"
#include "renderer/host/DrawObserver.h"
#include "renderer/host/MyBase.h"

platform::GraphicsContext* RenderTarget::graphicsContext() const {
  return context;
}

// The holder points to a place that stores the target pointer, not to the target itself.
RenderTarget* xsw_target_of_holder(const void* holder) {
  return holder ? *static_cast<RenderTarget* const*>(holder) : nullptr;
}

// 16-bit colours have lost their low bits, so the full colours given earlier are tried first. If
// 0x123456 was given, it reduces to 0x11AA, and asking for 0x11AA returns 0xFF123456; without it
// the widening below gives 0xFF103452.
uint32_t xsw_host_colour(const RenderTarget* target, uint16_t colour) {
  if (target)
    for (uint32_t given : target->givenColours) {
      // Zero marks an unused slot. A given black is stored as 0xFF000000 and so still counts.
      if (!given) continue;
      const uint32_t r = (given >> 16) & 0xFF, g = (given >> 8) & 0xFF, b = given & 0xFF;
      if (((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3) == colour) return given;
    }
  const uint32_t r5 = colour >> 11, g6 = (colour >> 5) & 0x3F, b5 = colour & 0x1F;
  // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 255,
  // where a bare shift would stop at 248.
  return 0xFF000000u | (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
}

void xsw_host_give_colour(RenderTarget* target, int slot, uint8_t red, uint8_t green, uint8_t blue) {
  if (!target || slot < 0 || slot >= 3) return;
  target->givenColours[slot] = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

platform::BitmapContext* xsw_host_context(const RenderTarget* target) {
  return target ? target->context : nullptr;
}
void xsw_host_decoder(const RenderTarget* target, MyBase** out) {
  // Written even without a target, so the caller never goes on with an old pointer.
  if (out) *out = target ? target->hostObject : nullptr;
}
MyBase* xsw_host_object(const RenderTarget* target) {
  return target ? target->hostObject : nullptr;
}
RenderHost* xsw_host_owner(const RenderTarget* target) {
  return target ? target->owner : nullptr;
}
void* xsw_host_binding(const RenderTarget* target) {
  return target ? target->binding : nullptr;
}
void xsw_host_add_job(RenderTarget* target, UTx_AsyncDecodeImageData* job) {
  if (target && target->owner) target->owner->addJob(job);
}
void xsw_host_remove_job(RenderTarget* target, UTx_AsyncDecodeImageData* job) {
  if (target && target->owner) target->owner->removeJob(job);
}
void xsw_host_add_finished(RenderTarget* target, UTx_AsyncDecodeImageData* job) {
  if (target && target->owner) target->owner->addFinished(job);
}
uint32_t xsw_host_get_text_mark(const RenderTarget* target) {
  return target && target->owner ? target->owner->textMark() : 0;
}
void xsw_host_set_text_mark(RenderTarget* target, uint32_t value) {
  if (target && target->owner) target->owner->setTextMark(value);
}
uint32_t xsw_host_get_text_hold(const RenderTarget* target) {
  return target && target->owner ? target->owner->textHold() : 0;
}
void xsw_host_set_text_hold(RenderTarget* target, uint32_t value) {
  if (target && target->owner) target->owner->setTextHold(value);
}

std::unique_ptr<platform::BitmapContext> xsw_bitmap_context_new(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto context = std::make_unique<platform::BitmapContext>(width, height);
  if (!context->isValid()) return nullptr;
  // Engine y grows downward and the first memory row is the page's top.
  context->translateCTM(0, height);
  // Together with the shift, y becomes height - y: on a page 100 high, 0 goes to 100 and 30 to 70.
  // In the other order the page would fall outside the bitmap.
  context->scaleCTM(1, -1);
  return context;
}

std::unique_ptr<platform::BitmapContext> xsw_bitmap_fill_colour(int32_t width, int32_t height, uint8_t red,
                                                                uint8_t green, uint8_t blue) {
  auto context = xsw_bitmap_context_new(width, height);
  if (!context) return nullptr;
  // Dividing by 255.0 keeps the fraction; with whole numbers every value below 255 would become 0.
  context->setFillColor(platform::Color::rgb(red / 255.0, green / 255.0, blue / 255.0));
  context->fillRect(platform::Rect(0, 0, width, height));
  return context;
}

// The pointer is good only while the context lives.
uint8_t* xsw_bitmap_data(platform::BitmapContext* context) {
  return context ? context->data() : nullptr;
}

std::vector<uint8_t> xsw_pixel_buffer_fill(const void* any, int32_t width, int32_t height, uint8_t red,
                                           uint8_t green, uint8_t blue) {
  // The first argument is only tested for null; its content is not used.
  if (!any) return {};
  auto context = xsw_bitmap_fill_colour(width, height, red, green, blue);
  const uint8_t* pixels = xsw_bitmap_data(context.get());
  if (!pixels) return {};
  // Copied because the context ends with this function. Four bytes per pixel, multiplied as size_t
  // so that large sizes do not overflow 32 bits: 100 x 50 gives 20000 bytes.
  return std::vector<uint8_t>(pixels, pixels + size_t(width) * size_t(height) * 4);
}

int32_t xsw_screen_scale() {
  double scale = platform::Screen::backingScaleFactor();
  // The fraction is dropped, so 1.5 gives 1. NaN, infinity, zero, negative and absurdly large
  // values fall back to 1.
  return std::isfinite(scale) && scale > 0 && scale < 1e6 ? int32_t(scale) : 1;
}

RenderHost::RenderHost(void* binding) {
  record_.owner = this;
  record_.binding = binding;
  // Points into this very object, as record_.owner does, so neither would be right in a copied or
  // moved host.
  target_ = &record_;
}

RenderHost::~RenderHost() {
  // Jobs outlive us only in their host object; they must not reach back.
  for (auto* list : {&pendingJobs_, &finishedJobs_})
    for (UTx_AsyncDecodeImageData* job : *list) job->target = nullptr;
}

void RenderHost::setPageSize(int32_t width, int32_t height) {
  // The old page goes first, so the record never names a bitmap that is being replaced. If the new
  // one cannot be made the context stays null, but the size is still stored and a blank copyPage
  // can use it.
  releaseBitmap();
  page_ = xsw_bitmap_context_new(width, height);
  record_.context = page_.get();
  width_ = width;
  height_ = height;
}

void RenderHost::releaseBitmap() {
  // Cleared before the bitmap is destroyed, so the record does not point at a dead context.
  record_.context = nullptr;
  page_.reset();
}

int32_t RenderHost::copyPage(std::vector<uint8_t>& out, bool blank, uint8_t red, uint8_t green,
                             uint8_t blue) const {
  // Emptied first, so a failed call leaves no old pixels behind.
  out.clear();
  if (width_ <= 0 || height_ <= 0) return -1;
  const size_t length = size_t(width_) * size_t(height_) * 4;
  // Declared outside the branch because pixels points into it until the copy is made.
  std::unique_ptr<platform::BitmapContext> blankPage;
  const uint8_t* pixels = nullptr;
  if (blank) {
    blankPage = xsw_bitmap_fill_colour(width_, height_, red, green, blue);
    pixels = xsw_bitmap_data(blankPage.get());
  } else {
    pixels = xsw_bitmap_data(page_.get());
  }
  if (!pixels) return -1;
  out.assign(pixels, pixels + length);
  if (HostDrawObserver* observer = xsw_draw_observer()) observer->tookPage(out, width_, height_, blank);
  return 0;
}

int32_t RenderHost::screenScale() {
  return xsw_screen_scale();
}

void RenderHost::addJob(UTx_AsyncDecodeImageData* job) {
  if (job) pendingJobs_.push_back(job);
}

// Searches only the waiting jobs and takes out one entry; a job already decoded gives false.
bool RenderHost::removeJob(UTx_AsyncDecodeImageData* job) {
  auto it = std::find(pendingJobs_.begin(), pendingJobs_.end(), job);
  if (it == pendingJobs_.end()) return false;
  pendingJobs_.erase(it);
  return true;
}

void RenderHost::addFinished(UTx_AsyncDecodeImageData* job) {
  if (job) finishedJobs_.push_back(job);
}

// Clears every entry of the job from both lists. The pointer is only compared, so the job itself
// is not read.
void RenderHost::forgetJob(const UTx_AsyncDecodeImageData* job) {
  for (auto* list : {&pendingJobs_, &finishedJobs_}) std::erase(*list, job);
}

void RenderHost::completeFinished() {
  // Completions may finish or cancel further jobs: take them one at a time.
  while (!finishedJobs_.empty()) {
    UTx_AsyncDecodeImageData* job = finishedJobs_.front();
    // Taken off before the call, because completing deletes the job and the list would keep a dead
    // pointer.
    finishedJobs_.erase(finishedJobs_.begin());
    xsw_image_decode_complete(record_.hostObject, job);
  }
}

void RenderHost::runJobs() {
  // Reports what was already finished before new work starts. Each job is then reported right
  // after it is decoded: with A and B waiting, A is run and completed before B is run.
  completeFinished();
  // Jobs submitted while the loop runs are run too, in order.
  while (!pendingJobs_.empty()) {
    UTx_AsyncDecodeImageData* job = pendingJobs_.front();
    pendingJobs_.erase(pendingJobs_.begin());
    xsw_image_decode_run(target_, job);
    completeFinished();
  }
}

namespace {
std::atomic<HostDrawObserver*> drawObserver{nullptr};
}  // namespace

// Returns the observer it replaces, so a caller can put that one back later; null turns observing
// off.
HostDrawObserver* xsw_set_draw_observer(HostDrawObserver* observer) { return drawObserver.exchange(observer); }
HostDrawObserver* xsw_draw_observer() { return drawObserver.load(std::memory_order_relaxed); }

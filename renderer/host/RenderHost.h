// The render host of one open book: its page bitmap, the render target the
// engine draws through, and the image-decode jobs waiting for the
// completion loop. Created and deleted by the book's binding object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/host/RenderTarget.h"

class RenderHost {
 public:
  explicit RenderHost(void* binding);
  ~RenderHost();
  RenderHost(const RenderHost&) = delete;
  RenderHost& operator=(const RenderHost&) = delete;

  // The hook the host offers for a caller with nothing to ask: does nothing.
  static void noop() {}

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t textMark() const { return textMark_; }
  void setTextMark(uint32_t value) { textMark_ = value; }
  uint32_t textHold() const { return textHold_; }
  void setTextHold(uint32_t value) { textHold_ = value; }

  // The address handed to the engine.
  RenderTarget* target() { return target_; }

  // A new cleared page bitmap of width x height; sizes the platform refuses
  // leave no bitmap (drawing then draws nothing).
  void setPageSize(int32_t width, int32_t height);
  void releaseBitmap();
  // width x height x 4 bytes of the page (rows from the top), or with
  // `blank` of a page filled with the colour; 0, or -1 without pixels.
  int32_t copyPage(std::vector<uint8_t>& out, bool blank, uint8_t red, uint8_t green, uint8_t blue) const;
  static int32_t screenScale();

  // The completion loop, run after every engine command: decodes the
  // pending jobs in order and reports each finished one.
  void runJobs();

  void setHostObject(MyBase* hostObject) { record_.hostObject = hostObject; }
  MyBase* hostObject() const { return record_.hostObject; }

  void addJob(UTx_AsyncDecodeImageData* job);
  // Removes the first equal pending entry; true when there was one.
  bool removeJob(UTx_AsyncDecodeImageData* job);
  void addFinished(UTx_AsyncDecodeImageData* job);
  // Forgets a job that is going away.
  void forgetJob(const UTx_AsyncDecodeImageData* job);
  const std::vector<UTx_AsyncDecodeImageData*>& pendingJobs() const { return pendingJobs_; }
  const std::vector<UTx_AsyncDecodeImageData*>& finishedJobs() const { return finishedJobs_; }

  // Hooks around some page-meta queries; they do nothing.
  void* beginHook() { return nullptr; }
  void* endHook() { return nullptr; }
  void* spareHook() { return nullptr; }

 private:
  void completeFinished();

  int32_t height_ = 0;
  int32_t width_ = 0;
  uint32_t textMark_ = 1;
  uint32_t textHold_ = 0;
  RenderTarget* target_ = nullptr;
  RenderTarget record_;
  std::unique_ptr<platform::BitmapContext> page_;
  std::vector<UTx_AsyncDecodeImageData*> pendingJobs_;
  std::vector<UTx_AsyncDecodeImageData*> finishedJobs_;
};

// A page-format context (8-bit RGBA, alpha premultiplied last, 4 x width
// bytes per row) whose transform starts as a vertical flip; null for sizes
// the platform refuses.
std::unique_ptr<platform::BitmapContext> xsw_bitmap_context_new(int32_t width, int32_t height);
// Such a context filled over its whole area with the colour (alpha 1).
std::unique_ptr<platform::BitmapContext> xsw_bitmap_fill_colour(int32_t width, int32_t height, uint8_t red,
                                                                uint8_t green, uint8_t blue);
// The context's pixels, or null for no context.
uint8_t* xsw_bitmap_data(platform::BitmapContext* context);
// width x height x 4 bytes of the colour; empty when `any` is null.
std::vector<uint8_t> xsw_pixel_buffer_fill(const void* any, int32_t width, int32_t height, uint8_t red,
                                           uint8_t green, uint8_t blue);
// The main screen's backing scale, truncated.
int32_t xsw_screen_scale();

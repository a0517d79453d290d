// Image-decode jobs: the engine hands over encoded bytes and goes on; the
// completion loop that runs after every engine command decodes each job on
// the engine's thread, fits it into its box in the depth the engine asked
// for, and reports it through the engine's completion entry.
#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/zkbase.h"
#include "engine/zkhost.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

namespace {

constexpr int32_t kFailed = -255;

RenderTarget* targetOf(void* decoder) {
  return static_cast<RenderTarget*>(decoder);
}

MyBase* hostOf(void* decoder) {
  RenderTarget* target = targetOf(decoder);
  return target ? target->hostObject : nullptr;
}

UTx_AsyncDecodeImageData* jobOf(void* decoder, const XswDecodeInfo* info) {
  MyBase* host = hostOf(decoder);
  return host && info ? host->getDecodeDataHasInfo(info) : nullptr;
}

// Pictures declaring more pixels than this are refused before any decode:
// a page box is never that large, and the bytes come from the book.
constexpr int64_t kMaxDeclaredPixels = int64_t(64) * 1000 * 1000;

// The image fitted into the box as bytes red, green, blue, alpha (alpha
// premultiplied, or 255 for an image without alpha); empty when it cannot
// be decoded or comes out empty. A JPEG is decoded at the smallest DCT scale
// that still covers the box, not at full size.
bool decodeFitted(const UTx_AsyncDecodeImageData& job, std::vector<uint8_t>& pixels, int32_t& width,
                  int32_t& height) {
  const XswDecodeInfo* info = job.asyncDecodeInfo;
  if (!info->data || info->size == 0 || job.maxWidth <= 0 || job.maxHeight <= 0) return false;
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(info->data), qsizetype(info->size));
  const platform::Size declared = platform::Image::declaredSize(bytes);
  const int64_t declaredWide = int64_t(declared.width), declaredHigh = int64_t(declared.height);
  if (declaredWide <= 0 || declaredHigh <= 0 || declaredWide * declaredHigh > kMaxDeclaredPixels) return false;
  const float scale =
      std::min(float(job.maxHeight) / float(declaredHigh), float(job.maxWidth) / float(declaredWide));
  width = int32_t(float(declaredWide) * scale);
  height = int32_t(float(declaredHigh) * scale);
  if (width <= 0 || height <= 0 || width > job.maxWidth || height > job.maxHeight) return false;
  // The platform refuses images above its pixel limit before making pixels.
  platform::Image image = platform::Image::fromData(bytes, platform::Size{double(width), double(height)});
  if (image.isNull() || image.pixelsWide() != width || image.pixelsHigh() != height) return false;
  platform::BitmapContext context(width, height,
                                  image.hasAlpha() ? platform::BitmapFormat::RGBAPremultipliedLast
                                                   : platform::BitmapFormat::RGBNoneSkipLast);
  if (!context.isValid()) return false;
  context.drawImage(platform::Rect(0, 0, width, height), image);
  const uint8_t* data = context.data();
  if (!data) return false;
  const size_t length = size_t(width) * size_t(height) * 4;
  pixels.assign(data, data + length);
  return true;
}

// Converts 32-bit pixels in place into the destination's depth.
void convert(std::vector<uint8_t>& pixels, uint8_t depth, bool transparentWhite) {
  const size_t count = pixels.size() / 4;
  if (depth == 32) {
    if (!transparentWhite) return;
    for (size_t i = 0; i < count; ++i)
      if (pixels[4 * i + 3] == 0) std::memset(&pixels[4 * i], 0xFF, 3);
  } else if (depth == 24) {
    std::vector<uint8_t> out(count * 3);
    for (size_t i = 0; i < count; ++i) std::memcpy(&out[3 * i], &pixels[4 * i], 3);
    pixels.swap(out);
  } else if (depth == 16) {
    std::vector<uint8_t> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = &pixels[4 * i];
      uint16_t v = p[3] == 0 ? 0xFFFF : uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
      out[2 * i] = uint8_t(v);  // low byte first, as the engine's buffers keep them
      out[2 * i + 1] = uint8_t(v >> 8);
    }
    pixels.swap(out);
  }
}

}  // namespace

MyBase::~MyBase() {
  while (!m_decodeDataArray.empty()) deleteDecodeDataHasData(m_decodeDataArray.back().get());
}

std::unique_ptr<UTx_AsyncDecodeImageData> MyBase::createDecodeData() {
  return std::unique_ptr<UTx_AsyncDecodeImageData>(new (std::nothrow) UTx_AsyncDecodeImageData);
}

UTx_AsyncDecodeImageData* MyBase::addDecodeData(std::unique_ptr<UTx_AsyncDecodeImageData> job) {
  m_decodeDataArray.push_back(std::move(job));
  return m_decodeDataArray.back().get();
}

void MyBase::deleteDecodeDataHasData(UTx_AsyncDecodeImageData* job) {
  auto it = std::find_if(m_decodeDataArray.begin(), m_decodeDataArray.end(),
                         [job](const auto& j) { return j.get() == job; });
  if (it == m_decodeDataArray.end()) return;
  if (job->target && job->target->owner) job->target->owner->forgetJob(job);
  m_decodeDataArray.erase(it);
}

UTx_AsyncDecodeImageData* MyBase::getDecodeDataHasInfo(const XswDecodeInfo* info) const {
  for (auto it = m_decodeDataArray.rbegin(); it != m_decodeDataArray.rend(); ++it)
    if ((*it)->asyncDecodeInfo == info) return it->get();
  return nullptr;
}

int32_t xsw_image_decode_info_new(uint8_t kind, const uint8_t* data, uint32_t size, XswDecodeInfo** out) {
  if (!out) return kFailed;
  *out = nullptr;
  if (!data) return kFailed;
  auto* info = static_cast<XswDecodeInfo*>(std::calloc(1, sizeof(XswDecodeInfo)));
  if (!info) return kFailed;
  info->data = data;
  info->size = size;
  info->kind = int8_t(kind);
  *out = info;
  return 0;
}

int32_t xsw_image_decode_submit(uint8_t kind, const uint8_t* data, uint32_t size, int16_t max_width,
                                int16_t max_height, BlendBuffer* destination, void* engine_resource,
                                uint32_t open_id, XswDecodeInfo* info, void* decoder) {
  MyBase* host = hostOf(decoder);
  if (!info || !destination || !data || !host || !targetOf(decoder)->owner) return kFailed;
  std::unique_ptr<UTx_AsyncDecodeImageData> made = MyBase::createDecodeData();
  if (!made) return kFailed;
  host->setAsyncDecoding(true);
  info->kind = int8_t(kind);
  info->data = data;
  info->size = size;
  info->open_id = open_id;
  info->result = 0;
  made->maxWidth = max_width;
  made->maxHeight = max_height;
  made->destImage = destination;
  made->engineDecodeInfo = engine_resource;
  made->asyncDecodeInfo = info;
  made->target = targetOf(decoder);
  UTx_AsyncDecodeImageData* job = host->addDecodeData(std::move(made));
  xsw_host_add_job(job->target, job);
  return 0;
}

void xsw_image_decode_run(RenderTarget* target, UTx_AsyncDecodeImageData* job) {
  if (!job) return;
  // A cancelled job, or one whose info the engine already freed, is only
  // finished: its destination may be gone.
  if (!job->isCanceled && job->asyncDecodeInfo && job->destImage) {
    XswDecodeInfo* info = job->asyncDecodeInfo;
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    try {
      if (decodeFitted(*job, pixels, width, height)) {
        convert(pixels, job->destImage->depth, job->destImage->half == 1);
        job->data.swap(pixels);
        job->depth = job->destImage->depth;
        job->destImage->width = width;
        job->destImage->height = height;
      } else {
        info->result = kFailed;
      }
    } catch (const std::bad_alloc&) {
      job->data.clear();
      info->result = kFailed;
    }
    if (MyBase* host = xsw_host_object(target)) host->setAsyncDecoding(false);
  }
  xsw_host_add_finished(target, job);
}

void xsw_image_decode_complete(MyBase* hostObject, UTx_AsyncDecodeImageData* job) {
  if (!job) return;
  if (job->asyncDecodeInfo && !job->isCanceled)
    eng_decode_complete_entry(job->engineDecodeInfo, job->asyncDecodeInfo->result,
                              job->asyncDecodeInfo->open_id);
  if (hostObject) hostObject->deleteDecodeDataHasData(job);
}

int32_t xsw_image_decode_fetch(void* decoder, BlendBuffer* image, XswDecodeInfo* info) {
  if (!image || !info) return kFailed;
  UTx_AsyncDecodeImageData* job = jobOf(decoder, info);
  if (!job || info->result != 0 || !image->pixels || job->data.empty()) return kFailed;
  // The image has room for the box at its depth; never copy more.
  const int64_t bytesPerPixel = (int64_t(job->depth) + 7) / 8;
  const int64_t room =
      int64_t(std::max<int16_t>(job->maxWidth, 0)) * std::max<int16_t>(job->maxHeight, 0) * bytesPerPixel;
  if (job->depth != image->depth || int64_t(job->data.size()) > room) return kFailed;
  std::memcpy(image->pixels, job->data.data(), job->data.size());
  if (job->destImage) {
    image->width = job->destImage->width;
    image->height = job->destImage->height;
  }
  job->destImage = nullptr;
  return 0;
}

int32_t xsw_image_decode_job_free(void* decoder, XswDecodeInfo* info) {
  if (!info) return 0;
  if (UTx_AsyncDecodeImageData* job = jobOf(decoder, info)) {
    job->asyncDecodeInfo = nullptr;
    job->destImage = nullptr;
  }
  std::free(info);
  return 0;
}

int32_t xsw_image_decode_cancel(void* decoder, XswDecodeInfo* info) {
  if (!info) return kFailed;
  UTx_AsyncDecodeImageData* job = jobOf(decoder, info);
  if (!job) return 0;
  job->isCanceled = true;
  // Only a job that has not run yet is finished here; one already finished
  // is completed (silently) where it is.
  if (job->target && job->target->owner && job->target->owner->removeJob(job))
    xsw_image_decode_run(job->target, job);
  return 0;
}

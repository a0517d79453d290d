// The host object of one engine content: made when the engine creates the
// content (xsw_host_context_start) and released when it closes it. It owns
// the book's live image-decode jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/zkhost.h"
#include "renderer/host/MyFont.h"

struct RenderTarget;

// One image-decode job. The host object owns it; the render host's lists
// only refer to it.
class UTx_AsyncDecodeImageData {
 public:
  bool isCanceled = false;
  int16_t maxWidth = 0;  // the box the image is fitted into
  int16_t maxHeight = 0;
  BlendBuffer* destImage = nullptr;
  void* engineDecodeInfo = nullptr;  // the engine's resource, opaque here
  uint32_t bookOpenId = 0;
  XswDecodeInfo* asyncDecodeInfo = nullptr;
  RenderTarget* target = nullptr;  // where it is queued
  uint8_t depth = 0;               // bits per pixel of `data`
  std::vector<uint8_t> data;       // the decoded pixels
};

class MyBase {
 public:
  // Starts with the font "HiraKakuProN-W3" at 18 pixels.
  MyBase();
  ~MyBase();
  MyBase(const MyBase&) = delete;
  MyBase& operator=(const MyBase&) = delete;

  // While set, every drawing function answers 0 without drawing.
  char drawSkip() const { return m_bDrawSkip; }
  void setDrawSkip(char value) { m_bDrawSkip = value; }
  bool isAsyncDecoding() const { return m_isAsyncDecoding; }
  void setAsyncDecoding(bool value) { m_isAsyncDecoding = value; }

  // The font that drawing and measuring use.
  MyFont& font() { return m_font; }
  bool setFont(const QString& name, uint32_t size) { return m_font.setFont(name, size); }
  const QString& getFontName() const { return m_font.fontName(); }

  // What a tick timer would call; nothing starts one (engine timers do
  // not fire in this system).
  void baseTimerCallback();

  static std::unique_ptr<UTx_AsyncDecodeImageData> createDecodeData();
  UTx_AsyncDecodeImageData* addDecodeData(std::unique_ptr<UTx_AsyncDecodeImageData> job);
  // Ends the job when it is one of ours.
  void deleteDecodeDataHasData(UTx_AsyncDecodeImageData* job);
  // The job of an info, searched from the newest; null when absent.
  UTx_AsyncDecodeImageData* getDecodeDataHasInfo(const XswDecodeInfo* info) const;
  size_t decodeDataCount() const { return m_decodeDataArray.size(); }

 private:
  MyFont m_font;
  std::vector<std::unique_ptr<UTx_AsyncDecodeImageData>> m_decodeDataArray;
  bool m_isAsyncDecoding = false;
  char m_bDrawSkip = 0;
};

// Decodes a job (or, when it is cancelled or lost its info, only finishes
// it) and appends it to its render host's finished jobs.
void xsw_image_decode_run(RenderTarget* target, UTx_AsyncDecodeImageData* job);
// Reports a finished job to the engine unless it was cancelled or lost its
// info, then deletes it.
void xsw_image_decode_complete(MyBase* hostObject, UTx_AsyncDecodeImageData* job);

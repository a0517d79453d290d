// The binding object: one per open text book. It owns the engine's content
// object, the render host the engine draws into and the sub-objects that
// build page results and keep markers; it drives the engine only through
// the control entry and reports every failure as an XmdfException.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "renderer/binding/XmdfException.h"

struct EngineContentObject;
class RenderHost;
class MarkerStore;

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
  std::unique_ptr<MarkerStore> markerStore;
  uint16_t selectionState = 1;
  std::unique_ptr<RenderHost> host;
  uint8_t recordPageState = 1;

 private:
  void openWith(std::u32string_view path, bool startEngine);
  // Sends command 1 for the open content and forgets it; the result.
  int32_t closeEngineObject();
  void releaseSubObjects();
};

// One engine record of an operation, given back when the scope ends (also
// on the way out of a failure).
template <class T>
class ParamRecord {
 public:
  ParamRecord(XmdfBinding& binding, uint32_t kind) : binding_(binding), record_(binding.newParamOf<T>(kind)) {}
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

 private:
  XmdfBinding& binding_;
  T* record_;
};

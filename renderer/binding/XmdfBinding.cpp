/*
 * Opens and closes one book in the engine, carries commands to it and takes notifications back.
 * openWith() builds the host, creates the content object, fills the parameter records, opens the
 * book and then builds the sub-objects that work on it; a failure on the way undoes these steps.
 * Commands for the book go through send() or sendNoFlush() and need engineObject to be set.
 * Notifications arrive in static functions, which find the binding again through the host target
 * given at opening.
 */
#include "renderer/binding/XmdfBinding.h"

#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/MarkerSelection.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/TextSearch.h"
#include "renderer/host/MyBase.h"
#include "renderer/host/RenderHost.h"

namespace {

// Carries a plain number in a command's pointer argument; the result is not an address to read
// from.
void* byteArgument(uintptr_t value) {
  return reinterpret_cast<void*>(value);
}

}  // namespace

XmdfBinding::XmdfBinding() = default;

XmdfBinding::~XmdfBinding() = default;

// Runs the host's queued jobs after the command, even when the command failed. The result is
// returned, not thrown, so that closing can go on after an error.
int32_t XmdfBinding::send(uint16_t command, void* argument, void* out) {
  int32_t result = sendNoFlush(command, argument, out);
  if (host) host->runJobs();
  return result;
}

int32_t XmdfBinding::sendNoFlush(uint16_t command, void* argument, void* out) {
  if (!engineObject) throwBindingFailure(XmdfException::kNoContent);
  return cmd_control(engineObject, command, argument, out, nullptr);
}

void XmdfBinding::sendChecked(uint16_t command, void* argument, void* out) {
  int32_t result = send(command, argument, out);
  if (result != ZK_OK) throwEngineFailure(result);
}

void* XmdfBinding::newParam(uint32_t kind) {
  if (!engineObject) throwBindingFailure(XmdfException::kNoContent);
  void* record = cmd_record_new_on(engineObject, kind);
  if (!record) throw XmdfException(XmdfException::kEngine, 15);
  return record;
}

// Null is ignored, but a real record needs the engine object it was made on. Records must
// therefore be released before closeEngineObject() clears that pointer.
void XmdfBinding::freeParam(void* record) {
  if (!record) return;
  if (!engineObject) throwBindingFailure(XmdfException::kNoContent);
  cmd_record_free_on(engineObject, record);
}

void XmdfBinding::openContent(std::u32string_view path) {
  openWith(path, false);
}

void XmdfBinding::open(std::u32string_view path) {
  openWith(path, true);
}

void XmdfBinding::openWith(std::u32string_view path, bool startEngine) {
  // The open record refers to these; all live only for the open command.
  std::u16string path16 = zkbinding::narrowText(path);
  uint16_t lineSpacing[3] = {1, 1, 3};  // the 6-byte block: count, then one pair
  uint16_t charSpacing[2] = {1, 1};     // the 4-byte block: count, then one value
  bool engineStarted = false;
  std::unique_ptr<ParamRecord<ReqRect>> rect;
  std::unique_ptr<ParamRecord<ReqHostCallbacks>> callbacks;
  std::unique_ptr<ParamRecord<ReqViewSettings>> view;
  std::unique_ptr<ParamRecord<EngineOpenParams>> params;
  // Releases params first, because it points to the other three. Each pointer is tested since a
  // failure may come before its record was made.
  auto releaseRecords = [&] {
    if (params) params->release();
    if (view) view->release();
    if (callbacks) callbacks->release();
    if (rect) rect->release();
  };
  try {
    host = std::make_unique<RenderHost>(this);
    host->setPageSize(kOpenPageSize, kOpenPageSize);
    if (startEngine) {
      cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr);
      // Remembered so that the failure path shuts down the engine only if this call started it.
      engineStarted = true;
    }
    ContentCreateRequest request{0};
    ContentCreateOut created{};
    // Sent through cmd_control() directly, because send() throws while engineObject is still null.
    int32_t result = cmd_control(nullptr, CMD_CONTENT_CREATE, &request, &created, nullptr);
    if (result != ZK_OK) throwEngineFailure(result);
    if (!created.object) throwBindingFailure(XmdfException::kNoContent);
    engineObject = created.object;
    hostValue = created.host_value;
    host->setHostObject(static_cast<MyBase*>(hostValue));

    params = std::make_unique<ParamRecord<EngineOpenParams>>(*this, REQ_OPEN_PARAMS);
    rect = std::make_unique<ParamRecord<ReqRect>>(*this, REQ_RECT);
    callbacks = std::make_unique<ParamRecord<ReqHostCallbacks>>(*this, REQ_HOST_CALLBACKS);
    view = std::make_unique<ParamRecord<ReqViewSettings>>(*this, REQ_VIEW_SETTINGS);

    (*rect)->x = 0;
    (*rect)->y = 0;
    (*rect)->width = kOpenPageSize;
    (*rect)->height = kOpenPageSize;

    // Cleared first, so the callbacks not set below are null.
    std::fill(std::begin((*callbacks)->members), std::end((*callbacks)->members), nullptr);
    (*callbacks)->members[1] = reinterpret_cast<void*>(&XmdfBinding::pageStateNotification);
    // Member 13: the objects the host shows over the page.
    (*callbacks)->members[12] = reinterpret_cast<void*>(&XmdfBinding::hostObjectNotification);

    int32_t scale = RenderHost::screenScale();
    // The two ways of opening differ above scale 2. At scale 3, open() takes the high-resolution
    // settings with 300 percent, while openContent() takes the normal ones and leaves the
    // percentage alone. At scale 2 both use 200.
    bool high = startEngine ? scale >= 2 : scale == 2;
    ReqViewSettings& settings = *view->get();
    settings.flags = high ? kOpenMaskHighResolution : kOpenMask;
    settings.first_size = kOpenFontSize;
    if (high) settings.percentage = startEngine ? scale * 100 : 200;
    std::u16string font = zkbinding::narrowText(kOpenFontName);
    // Zeroed in full, and at most size minus one units are copied, so the name stays terminated
    // even when it is cut.
    std::fill(std::begin(settings.style_name), std::end(settings.style_name), 0);
    std::copy_n(font.begin(), std::min(font.size(), std::size(settings.style_name) - 1), settings.style_name);
    settings.count = 1;
    if (high) {
      lineSpacing[1] = 4;
      lineSpacing[2] = 4;
      charSpacing[1] = 2;
    }
    settings.table6 = reinterpret_cast<uint8_t*>(lineSpacing);
    settings.table4 = reinterpret_cast<uint8_t*>(charSpacing);

    EngineOpenParams& open = *params->get();
    open.member1 = 0;
    open.path = reinterpret_cast<const uint16_t*>(path16.c_str());
    open.name_a_value = 0;
    open.name_b_value = 0;
    open.rectangle = rect->get();
    open.view_settings = view->get();
    open.host_callbacks = callbacks->get();
    // Comes back as the user argument of both notifications, which look up this binding from it.
    open.host_data = host->target();
    open.viewer_option = 0;

    sendChecked(CMD_SET_SWITCH, byteArgument(1), nullptr);
    sendChecked(CMD_OPEN_CONTENT, params->get(), nullptr);

    // Built only after the open command succeeded, since these objects are given the binding to
    // work on the open book.
    pageMetaCache = std::make_unique<PageMetaCache>(*this, host.get());
    markerStore = std::make_unique<MarkerStore>(*this, host.get());
    package = std::make_unique<PackageInfo>(path16, *this, host.get());
    this->settings = std::make_unique<LayoutSettings>(*this, host.get());
    this->settings->load();
    // The geometry must exist before the selection, which keeps a reference to it.
    selectionGeometry = std::make_unique<SelectionGeometry>(*this);
    selection = std::make_unique<MarkerSelection>(*this, *selectionGeometry);
    setCurrentMarker(nullptr);
    selectionState = 1;
    // The blocks were the caller's for the command only.
    settings.table6 = nullptr;
    settings.table4 = nullptr;
    releaseRecords();
  } catch (...) {
    // The order matters: records need the live engine object, closing the content needs the host,
    // and the engine shuts down last. The first failure is then passed on.
    releaseRecords();
    if (engineObject) closeEngineObject();
    releaseSubObjects();
    host.reset();
    if (engineStarted) cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    throw;
  }
}

// Returns the engine's result instead of throwing it, so callers can finish their cleanup first.
// Needs engineObject set, or send() throws. Both pointers are cleared even when the command fails,
// so later commands are refused.
int32_t XmdfBinding::closeEngineObject() {
  int32_t result = send(CMD_CONTENT_CLOSE, hostValue, nullptr);
  engineObject = nullptr;
  hostValue = nullptr;
  // The engine released the host object with the content.
  if (host) host->setHostObject(nullptr);
  return result;
}

// Also runs after a failed open, when some of these objects were never made; resetting an empty
// pointer does nothing. The host must still exist here, because several of them were given a
// pointer to it.
void XmdfBinding::releaseSubObjects() {
  search.reset();
  if (pageMetaCache) pageMetaCache->clear();
  pageMetaCache.reset();
  settings.reset();
  markerStore.reset();
  package.reset();
  // The selection refers to the geometry: it goes first.
  selection.reset();
  selectionGeometry.reset();
  setCurrentMarker(nullptr);
  clearSlot(0);
  clearSlot(1);
  indexEntries.clear();
  indexFetched = false;
  hostObjects.clear();
  mediaRequests.clear();
}

void XmdfBinding::closeContent() {
  if (!engineObject) throwBindingFailure(XmdfException::kNoContent);
  // Needs the content still open, so it goes before the close. Its result is held back until
  // everything is released.
  int32_t positionResult = send(CMD_POSITION_AND_CLOSE, nullptr, nullptr);
  int32_t closeResult = closeEngineObject();
  releaseSubObjects();
  if (host) host->releaseBitmap();
  host.reset();
  // With two failures the close result is the one thrown; the position result is reported only if
  // closing went well.
  if (closeResult != ZK_OK) throwEngineFailure(closeResult);
  if (positionResult != ZK_OK) throwEngineFailure(positionResult);
}

// Shuts the engine down whether or not the content closed cleanly. If both fail, the shutdown
// failure replaces the one from closeContent().
void XmdfBinding::close() {
  int32_t shutdownResult = ZK_OK;
  try {
    closeContent();
  } catch (...) {
    shutdownResult = cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
    if (shutdownResult != ZK_OK) throwEngineFailure(shutdownResult);
    throw;
  }
  shutdownResult = cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
  if (shutdownResult != ZK_OK) throwEngineFailure(shutdownResult);
}

int32_t XmdfBinding::pageStateNotification(int32_t percent, int32_t page, int32_t count, int32_t flags, void*,
                                           void* user) {
  auto* target = static_cast<RenderTarget*>(user);
  // A null target, or a target without a binding, makes the notification a no-op.
  auto* binding = target ? static_cast<XmdfBinding*>(xsw_host_binding(target)) : nullptr;
  if (!binding) return 0;
  binding->pageNumberPair[0] = uint32_t(page);
  binding->pageNumberPair[1] = uint32_t(count);
  // Page number and count are stored on each call, but percentage and flags only while
  // recordPageState is 1. Otherwise the earlier values stay.
  if (binding->recordPageState == 1) {
    binding->pagePercent = percent;
    binding->pageFlags = uint16_t(flags);
  }
  return 0;
}

int32_t XmdfBinding::hostObjectNotification(void* user, int32_t id, const HostObjectReport* report) {
  auto* target = static_cast<RenderTarget*>(user);
  auto* binding = target ? static_cast<XmdfBinding*>(xsw_host_binding(target)) : nullptr;
  if (binding && report) binding->noteHostObject(id, *report);
  return 0;
}

namespace {

// Copies up to the terminating zero; null gives an empty string.
std::u16string text16(const uint16_t* s) {
  std::u16string out;
  for (; s && *s; ++s) out.push_back(char16_t(*s));
  return out;
}

}  // namespace

// Turns a report into an entry with its own copies of the strings. Reports with id 0 are queued
// one after another as media requests. The others keep one entry per id: a first report for id 7
// adds it, a later one replaces it in place, and state 4 removes it.
void XmdfBinding::noteHostObject(int32_t id, const HostObjectReport& report) {
  HostObjectEntry entry;
  entry.id = id;
  entry.source = text16(report.source);
  entry.mime = text16(report.mime);
  entry.dataSize = report.data_size;
  entry.inBook = report.in_book != 0;
  entry.x = report.x;
  entry.y = report.y;
  entry.width = report.width;
  entry.height = report.height;
  entry.state = report.state;
  if (id == 0) {
    mediaRequests.push_back(std::move(entry));
    return;
  }
  auto at = std::find_if(hostObjects.begin(), hostObjects.end(), [id](const HostObjectEntry& e) { return e.id == id; });
  if (report.state == 4) {
    // A removal for an id that is not listed changes nothing.
    if (at != hostObjects.end()) hostObjects.erase(at);
  } else if (at != hostObjects.end()) {
    *at = std::move(entry);
  } else {
    hostObjects.push_back(std::move(entry));
  }
}

// Takes ownership and destroys the marker held before; null leaves no current marker.
void XmdfBinding::setCurrentMarker(std::unique_ptr<MarkerItem> item) {
  currentMarker = std::move(item);
}

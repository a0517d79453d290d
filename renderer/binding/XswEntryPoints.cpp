/*
 * Makes and destroys the handles through which callers reach an open book, and gives a few fixed
 * answers. A handle is a malloc'd cell holding the address of a heap-allocated binding, so opening
 * and closing must stay matched in how both are allocated and released. Failures of an open
 * surface as null, those of a close as a number.
 */
#include "renderer/binding/XswEntryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/host/RenderHost.h"

namespace {

// The cell is allocated before the book is opened, so nothing can fail once the open has
// succeeded. When the open throws, unwinding destroys the binding and the handler frees the cell.
XswHandle openHandle(const char32_t* path, bool startEngine) {
  BindingLockGuard guard(bindingLock());
  if (!path) return nullptr;
  auto* cell = static_cast<XswHandle>(std::malloc(sizeof(XmdfBinding*)));
  if (!cell) return nullptr;
  try {
    auto binding = std::make_unique<XmdfBinding>();
    if (startEngine)
      binding->open(std::u32string_view(path));
    else
      binding->openContent(std::u32string_view(path));
    *cell = binding.release();
    return cell;
  } catch (...) {
    std::free(cell);
    return nullptr;
  }
}

int64_t closeHandle(XswHandle handle, bool shutdownEngine) {
  BindingLockGuard guard(bindingLock());
  if (!handle) return kXswNoContent;
  // Ownership moves here before the cell is freed, so the binding is destroyed even when closing
  // throws. The guard was declared earlier and therefore still holds the lock during that
  // destruction.
  std::unique_ptr<XmdfBinding> binding(*handle);
  std::free(handle);
  if (!binding) return kXswNoContent;
  try {
    if (shutdownEngine)
      binding->close();
    else
      binding->closeContent();
    return 0;
  } catch (const XmdfException& failure) {
    // An engine result of -15 becomes 12000000 + 10000 + 15 = 12010015.
    return failure.number;
  } catch (...) {
    return kXswUnknownFailure;
  }
}

int64_t samplePosition(XswHandle handle, PositionRecord* record) {
  return zkbinding::runEntryPoint(handle, [&](XmdfBinding&) {
    if (!record) throwBindingFailure(XmdfException::kBadArgument);
    static constexpr std::u32string_view kSamples[5] = {
        U"0000000100000000000000000000000",  // 31 digits
        U"00000001000000100000000000000000",
        U"00000001000000100000000000000000",
        U"00000001000000200000000000000000",
        U"00000001000000300000000000000000",
    };
    // The capacity of 33 leaves room for 32 digits and the terminator.
    for (size_t i = 0; i < 5; ++i) zkbinding::copyTextField(record->positions[i], 33, kSamples[i]);
    record->percent = 50;
  });
}

}  // namespace

int64_t xsw_initialize() {
  cmd_control(nullptr, CMD_ENGINE_START, nullptr, nullptr, nullptr);
  return 0;
}

int64_t xsw_finalize() {
  cmd_control(nullptr, CMD_ENGINE_SHUTDOWN, nullptr, nullptr, nullptr);
  return 0;
}

// The length is ignored: path is read up to its terminating zero, which must be present.
XswHandle xsw_open(const char32_t* path, size_t, const char32_t*, int64_t, int64_t) {
  return openHandle(path, false);
}

int64_t xsw_close(XswHandle handle) {
  return closeHandle(handle, false);
}

XswHandle xsw_open_with_engine_start(const char32_t* path, size_t, const char32_t*, int64_t, int64_t) {
  return openHandle(path, true);
}

int64_t xsw_close_with_engine_shutdown(XswHandle handle) {
  return closeHandle(handle, true);
}

int64_t xsw_interface_version() {
  return 2;
}

int64_t xsw_host_noop() {
  RenderHost::noop();
  return 0;
}

int64_t xsw_percent_max(int32_t* out) {
  if (!out) return kXswBadArgument;
  *out = 100;
  return 0;
}

int64_t xsw_sample_position(XswHandle handle, PositionRecord* record) {
  return samplePosition(handle, record);
}

// The percent is ignored, so the record reports 50 whatever is asked.
int64_t xsw_sample_position_at_percent(XswHandle handle, int32_t, PositionRecord* record) {
  return samplePosition(handle, record);
}

int64_t xsw_sample_view_settings(XswHandle handle, SampleViewSettings* record) {
  return zkbinding::runEntryPoint(handle, [&](XmdfBinding&) {
    if (!record) throwBindingFailure(XmdfException::kBadArgument);
    zkbinding::copyTextField(record->fontName, std::size(record->fontName), U"SampleFont");
    record->fontSize = 14.0;
    record->vertical = 1;
    record->showRuby = 1;
  });
}

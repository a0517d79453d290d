#pragma once

#include <functional>

#include "platform/ui/Window.h"

// The window class that runs sheets with a completion callback, on the
// platform window's sheets. Unlike the platform, which queues a sheet begun
// while another shows, it refuses it. The completion runs exactly once:
// with the code given to endSheetWithResponse, or with
// platform::ModalResponseAbort when the parent closes or either window goes
// away first.
class ZKWindow : public platform::Window {
 public:
  using Completion = std::function<void(qint64 returnCode)>;

  explicit ZKWindow(const platform::Rect& frame = {});
  ZKWindow(const platform::Rect& contentRect, uint64_t styleMask);
  ~ZKWindow() override;

  // Sent to the parent window. A sheet that is already shown (or waiting)
  // somewhere, or a parent that already has one, refuses (false) and never
  // calls the completion.
  bool beginSheet(platform::Window* sheet, Completion completion);
  // Sent to the sheet window; nothing when it is not shown as a sheet.
  void endSheetWithResponse(qint64 returnCode);

 private:
  bool destroying_ = false;
};

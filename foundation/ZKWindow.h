#pragma once

#include <functional>

#include "platform/ui/Window.h"

// The window class that runs sheets with a completion callback. A sheet is
// attached to one parent at a time; its completion runs exactly once, with
// the code given to endSheetWithResponse, or with
// platform::ModalResponseAbort when the sheet window goes away first.
class ZKWindow : public platform::Window {
 public:
  using Completion = std::function<void(qint64 returnCode)>;

  explicit ZKWindow(const platform::Rect& frame = {});
  ~ZKWindow() override;

  // Sent to the parent window. A sheet that is already shown, or a parent
  // that already shows one, refuses (false) and never calls the completion.
  bool beginSheet(ZKWindow* sheet, Completion completion);
  // Sent to the sheet window; nothing when it is not shown as a sheet.
  void endSheetWithResponse(qint64 returnCode);

  ZKWindow* attachedSheet() const { return attachedSheet_; }
  ZKWindow* sheetParent() const { return sheetParent_; }
  bool isSheet() const { return sheetParent_ != nullptr; }

 private:
  void endSheet(ZKWindow* sheet, qint64 returnCode);

  ZKWindow* attachedSheet_ = nullptr;
  ZKWindow* sheetParent_ = nullptr;
  Completion completion_;
};

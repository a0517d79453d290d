#pragma once

#include "platform/ui/WindowController.h"

// Stands in for the shell's copyrights window until it is merged.
class ZKCopyrightsWindowController : public platform::WindowController {
 public:
  ZKCopyrightsWindowController();
  bool isSheet() const { return sheet_; }
  void setSheet(bool sheet) { sheet_ = sheet; }

 private:
  bool sheet_ = false;
};

#pragma once

#include "platform/ui/WindowController.h"

// Stands in for the shell's licence window until it is merged.
class ZKIJGWindowController : public platform::WindowController {
 public:
  ZKIJGWindowController();
};

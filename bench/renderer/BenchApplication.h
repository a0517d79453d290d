// The one application object the host benchmarks draw under (offscreen).
#pragma once

#include <QGuiApplication>
#include <cstdlib>

namespace hostbench {

inline void application() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(argc, argv);
}

}  // namespace hostbench

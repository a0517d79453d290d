#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  zktest::setUpPrivateHome();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setOrganizationName("zkreader-tests");
  QApplication::setApplicationName("zkreader-tests");
  int rc = RUN_ALL_TESTS();
  // Calls still queued (a deferred release of a window among them) are
  // dropped here: left to the application's own teardown they are destroyed
  // under its event-list lock, and a widget among them deadlocks on it.
  QCoreApplication::removePostedEvents(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(zktest::privateHome(), ec);
  return rc;
}

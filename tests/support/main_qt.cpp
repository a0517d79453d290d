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
  std::error_code ec;
  std::filesystem::remove_all(zktest::privateHome(), ec);
  return rc;
}

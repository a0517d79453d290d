#include <filesystem>
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  zktest::setUpPrivateHome();
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(zktest::privateHome(), ec);
  return rc;
}

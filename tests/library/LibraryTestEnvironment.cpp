#include <gtest/gtest.h>

#include "LibraryFixtures.h"

namespace {
class KeyTexts : public ::testing::Environment {
public:
  void SetUp() override { libtest::useKeyTexts(); }
};
const auto* const kKeyTexts = ::testing::AddGlobalTestEnvironment(new KeyTexts);
}  // namespace

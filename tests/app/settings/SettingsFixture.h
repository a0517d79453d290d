#pragma once

#include <gtest/gtest.h>

#include "app/ZKShopsOrganizer.h"
#include "platform/core/UserDefaults.h"

namespace settingstest {

// Every test starts from empty user defaults and a collapsed shops list.
class SettingsTest : public ::testing::Test {
 protected:
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

  void SetUp() override { clear(); }
  void TearDown() override { clear(); }

  static void clear() {
    for (const QString& key : defaults().dictionaryRepresentation().keys()) defaults().removeObjectForKey(key);
    ZKShopsOrganizer::sharedOrganizer().setShouldExpandOtherShops(false);
    ZKShopsOrganizer::sharedOrganizer().setOriginalShopInfos(QVariant());
  }
};

}  // namespace settingstest

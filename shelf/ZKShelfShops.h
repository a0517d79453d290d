#pragma once

#include <QtGlobal>

#include <memory>

namespace platform {
class WindowController;
}  // namespace platform

// What the shelf window's shop button needs of the application's shops: the
// organizer's choice and a fresh shop chooser sheet. The application installs
// its own at start-up; without one the button opens the shop address as is.
class ZKShelfShops {
 public:
  virtual ~ZKShelfShops() = default;

  virtual qint64 selectedShopIdentifier() const = 0;
  virtual bool alwaysUseSelectedShop() const = 0;
  virtual qint64 numberOfShops() const = 0;
  // A new chooser whose window ends as a sheet with 1 (OK) or 0 (Cancel).
  virtual std::shared_ptr<platform::WindowController> makeShopsWindowController() = 0;

  static std::shared_ptr<ZKShelfShops>& installed() {
    static std::shared_ptr<ZKShelfShops> shops;
    return shops;
  }
};

/*
 * Answers the shelf's questions about shops by asking the shared organizer each time, without
 * keeping copies, so a changed selection shows at the next call. Installation puts one shared
 * adapter in the shelf's slot.
 */
#include "app/ZKAppShelfShops.h"

#include "app/ZKShopsOrganizer.h"
#include "app/ZKShopsWindowController.h"
#include "shelf/ZKShelfShops.h"

namespace {

class AppShelfShops final : public ZKShelfShops {
 public:
  qint64 selectedShopIdentifier() const override { return organizer().selectedShopIdentifier(); }
  bool alwaysUseSelectedShop() const override { return organizer().alwaysUseSelectedShop(); }
  qint64 numberOfShops() const override { return organizer().numberOfShops(); }
  std::shared_ptr<platform::WindowController> makeShopsWindowController() override {
    // Each call gives a new chooser window controller, owned by the caller.
    return std::make_shared<ZKShopsWindowController>();
  }

 private:
  static ZKShopsOrganizer& organizer() { return ZKShopsOrganizer::sharedOrganizer(); }
};

}  // namespace

void ZKInstallShelfShops() { ZKShelfShops::installed() = std::make_shared<AppShelfShops>(); }

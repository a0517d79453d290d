#include "library/ZKNLibraryEnvironment.h"

#include "foundation/ZKNReachability.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"

namespace {
std::shared_ptr<const ZKNLibraryEnvironment>& installed() {
  static std::shared_ptr<const ZKNLibraryEnvironment> environment = std::make_shared<ZKNLibraryEnvironment>();
  return environment;
}
}  // namespace

const ZKNLibraryEnvironment& ZKNLibraryEnvironment::current() { return *installed(); }

void ZKNLibraryEnvironment::setCurrent(std::shared_ptr<const ZKNLibraryEnvironment> environment) {
  installed() = environment ? std::move(environment) : std::make_shared<ZKNLibraryEnvironment>();
}

bool ZKNLibraryEnvironment::useUTCTimeZone() const { return ZKNFoundation::useUTCTimeZone(); }

QString ZKNLibraryEnvironment::localizedString(const QString& key, const QString& table) const {
  return platform::Bundle::mainBundle().localizedStringForKey(key, QString(), table);
}

QString ZKNLibraryEnvironment::fourComponentsBundleVersion() const {
  return ZKNBundleAdditions::fourComponentsBundleVersion();
}

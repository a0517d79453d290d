#include "library/ZKNLibraryEnvironment.h"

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

#include "library/ZKNLibraryEnvironment.h"

#include <QCoreApplication>
#include <QStringList>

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

QString ZKNLibraryEnvironment::fourComponentsBundleVersion() const {
  QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  while (parts.size() > 4) parts.removeLast();
  while (parts.size() < 4) parts.append(QStringLiteral("0"));
  return parts.join(QLatin1Char('.'));
}

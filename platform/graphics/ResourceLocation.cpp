#include "platform/graphics/ResourceLocation.h"

#include <QByteArray>
#include <cstdlib>

namespace platform {

QString resourcesDirectory() {
  QByteArray env = qgetenv("ZK_RESOURCES_DIR");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  return QStringLiteral(ZK_SOURCE_RESOURCES_DIR);
}

}  // namespace platform

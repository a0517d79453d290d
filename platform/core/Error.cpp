#include "platform/core/Error.h"

namespace platform {

QString Error::localizedDescription() const {
  const QVariant d = userInfo_.value(LocalizedDescriptionKey);
  if (d.isValid() && !d.toString().isEmpty()) return d.toString();
  return QStringLiteral("The operation couldn\u2019t be completed. (%1 error %2.)").arg(domain_).arg(code_);
}

}  // namespace platform

// The affiliate mask is a user default; kept apart so that the encodings
// themselves build without the defaults store.
#include "foundation/ZKNEncodings.h"

#include "platform/core/UserDefaults.h"

namespace ZKNBinHexAdditions {

QString SHexBin(const QString& text) { return SHexBin(text, SHexBinMask()); }

quint8 SHexBinMask() {
  const auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (!defaults.objectForKey(kSHexBinMaskKey).isValid()) return kSHexBinMaskDefault;
  const qint64 v = defaults.integerForKey(kSHexBinMaskKey);
  return v >= 0 && v <= 255 ? quint8(v) : kSHexBinMaskDefault;
}

}  // namespace ZKNBinHexAdditions

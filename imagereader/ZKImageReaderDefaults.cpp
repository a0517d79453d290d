/*
 * Registers fallback values for two viewer settings, used until a value is stored.
 */
#include "imagereader/ZKImageReaderDefaults.h"

#include "platform/core/UserDefaults.h"

void ZKImageReaderRegisterDefaults() {
  platform::UserDefaults::standardUserDefaults().registerDefaults(
      {{ZKViewerThumbnailbarVisibleKey, true}, {ZKViewerUtilitiesVisibleKey, false}});
}

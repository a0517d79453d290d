#pragma once

#include <QString>

inline const QString ZKViewerThumbnailbarVisibleKey = QStringLiteral("viewerThumbnailbarVisible");
inline const QString ZKViewerUtilitiesVisibleKey = QStringLiteral("viewerUtilitiesVisible");

// Registers the image reader's user defaults: the thumbnail strip shown,
// the utilities pane hidden.
void ZKImageReaderRegisterDefaults();

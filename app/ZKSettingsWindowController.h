#pragma once

#include <QString>

// Notifications of the preferences window (the window itself comes later).
inline const QString ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification");
inline const QString ZKSettingsWindowControllerDidChangeDisplayMarkerNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeDisplayMarkerNotification");

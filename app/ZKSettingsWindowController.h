#pragma once

#include <QString>

// Notifications of the preferences window (the window itself comes later).
inline const QString ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification");
// User information: "filterFolderType" (integer) and "isPublish" (boolean).
inline const QString ZKSettingsWindowControllerDidChangeFilterVisibilityNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeFilterVisibilityNotification");

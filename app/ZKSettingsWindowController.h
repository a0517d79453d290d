#pragma once

#include <QString>

// Notifications of the preferences window (the window itself comes later).
inline const QString ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification");
// User information: "filterFolderType" (integer) and "isPublish" (boolean).
inline const QString ZKSettingsWindowControllerDidChangeFilterVisibilityNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeFilterVisibilityNotification");
inline const QString ZKSettingsWindowControllerWillClearLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerWillClearLoginParametersNotification");
inline const QString ZKSettingsWindowControllerDidClearLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerDidClearLoginParametersNotification");
inline const QString ZKSettingsWindowControllerDidEndLoginParametersNotification =
    QStringLiteral("ZKSettingsWindowControllerDidEndLoginParametersNotification");
inline const QString ZKSettingsWindowControllerWillRemoveDeviceNotification =
    QStringLiteral("ZKSettingsWindowControllerWillRemoveDeviceNotification");
inline const QString ZKSettingsWindowControllerDidRemoveDeviceNotification =
    QStringLiteral("ZKSettingsWindowControllerDidRemoveDeviceNotification");
// Posted after the stacking check box wrote "browseStacking".
inline const QString ZKSettingsWindowControllerDidChangeStackBrowseNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeStackBrowseNotification");
inline const QString ZKSettingsWindowControllerDidChangeDisplayMarkerNotification =
    QStringLiteral("ZKSettingsWindowControllerDidChangeDisplayMarkerNotification");

#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {
class UserDefaults;
}

inline const QString ZKVisibleDownloadFileHelpKey = QStringLiteral("visibleDownloadFileHelp");
inline const QString ZKVisibleCopyrightKey = QStringLiteral("visibleCopyright");
inline const QString ZKVisibleBookshelfMessageKey = QStringLiteral("visibleBookshelfMessage");
inline const QString ZKVisibleCloudSettingsWhenLaunchingKey = QStringLiteral("visibleCloudSettingsWhenLaunching");
inline const QString ZKLastestVersionSuppressionKey = QStringLiteral("lastestVersionSuppression");

// Moves the values older versions stored under their old keys.
void ZKMigrateDefaults(platform::UserDefaults& defaults);
// The application's registered defaults, in one dictionary.
QVariantMap ZKApplicationRegisteredDefaults();
void ZKRegisterDefaults(platform::UserDefaults& defaults);

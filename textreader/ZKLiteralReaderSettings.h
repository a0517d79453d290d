#pragma once

#include <QString>

// The reader settings every text-book window shares: stored in the user
// defaults and announced to the other windows by these notifications.
enum class ZKLiteralIndexSetting { FontSize, Color, Margin, LineSpace, CharacterSpace };
enum class ZKLiteralDisplaySwitch { Hashira, Number };

struct ZKLiteralSettingNames {
  QString key;
  QString notification;
};

ZKLiteralSettingNames ZKLiteralSettingNamesOf(ZKLiteralIndexSetting setting);
ZKLiteralSettingNames ZKLiteralSettingNamesOf(ZKLiteralDisplaySwitch which);

inline const QString ZKLiteralNeverDisplayEditMarkerAlertKey =
    QStringLiteral("never display edit marker alert");

// Outside look-ups of a selected text. Each service's host is a user
// default; an emptied host disables the look-up.
enum class ZKLiteralLookUp { Web, Dictionary, Encyclopedia };

QString ZKLiteralLookUpHostKey(ZKLiteralLookUp service);
QString ZKLiteralLookUpDefaultHost(ZKLiteralLookUp service);
// The https address of the look-up; null when its host is empty. The text
// is escaped as one URI component (only RFC 3986's unreserved characters
// stay; in the dictionary's path form "." is escaped too).
QString ZKLiteralLookUpURL(ZKLiteralLookUp service, const QString& host, const QString& text);

/*
 * Carries stored settings from old keys to new ones and supplies the values registered as
 * defaults. Migration is driven by a table of old key, new key and conversion, and it removes each
 * old key it has handled, so a second run finds nothing to do. The delegate runs migration first
 * and registration second, before it reads any of these settings.
 */
#include "app/ZKApplicationDefaults.h"

#include "app/ZKShopsOrganizer.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "platform/core/UserDefaults.h"

namespace {

// NegatedBool serves a setting whose new key means the opposite of the old one.
enum class Conversion { Bool, NegatedBool, Integer };

struct Migration {
  const char* oldKey;
  // A reference, so the row does not own the string: the key must outlive the table, which is why
  // the local keys below are static.
  const QString& newKey;
  Conversion conversion;
};

}  // namespace

void ZKMigrateDefaults(platform::UserDefaults& defaults) {
  static const QString collectionType = QStringLiteral("collectionType");
  static const QString browseStacking = QStringLiteral("browseStacking");
  static const QString partial = QStringLiteral("shouldPartialDownload");
  const Migration table[] = {
      {"ZK display copyrights", ZKVisibleCopyrightKey, Conversion::Bool},
      {"ZK zkdl help", ZKVisibleDownloadFileHelpKey, Conversion::NegatedBool},
      {"visible thumbnail", ZKViewerThumbnailbarVisibleKey, Conversion::Bool},
      {"ZK browser view style", collectionType, Conversion::Integer},
      {"stack browse", browseStacking, Conversion::Bool},
      {"ZK download folder open after done", partial, Conversion::Bool},
  };
  for (const Migration& row : table) {
    const QString oldKey = QString::fromLatin1(row.oldKey);
    // A key that was never stored is skipped; otherwise its absence would be written to the new
    // key as a real false or 0.
    if (!defaults.containsObjectForKey(oldKey)) continue;
    switch (row.conversion) {
      case Conversion::Bool: defaults.setBool(defaults.boolForKey(oldKey), row.newKey); break;
      // A stored true for "ZK zkdl help" becomes false under visibleDownloadFileHelp, so the help
      // is not shown again.
      case Conversion::NegatedBool: defaults.setBool(!defaults.boolForKey(oldKey), row.newKey); break;
      case Conversion::Integer: defaults.setInteger(defaults.integerForKey(oldKey), row.newKey); break;
    }
    // Removing the old key keeps a later launch from overwriting a value the user has since
    // changed under the new key.
    defaults.removeObjectForKey(oldKey);
  }
}

// Numbers are wrapped with an explicit type so that each QVariant holds exactly that width, such
// as qint64 for collectionType and qint32 for the literal indexes.
QVariantMap ZKApplicationRegisteredDefaults() {
  return {
      {ZKVisibleDownloadFileHelpKey, true},
      {ZKVisibleCopyrightKey, true},
      {ZKVisibleBookshelfMessageKey, true},
      {ZKVisibleCloudSettingsWhenLaunchingKey, true},
      {QStringLiteral("foldersVisible"), true},
      {QStringLiteral("zkn cloud cache compact"), true},
      {QStringLiteral("zkn trunkroom development base URL"), false},
      {QStringLiteral("utilitiesVisible"), false},
      {ZKViewerUtilitiesVisibleKey, false},
      {ZKViewerThumbnailbarVisibleKey, true},
      {ZKLastestVersionSuppressionKey, false},
      {QStringLiteral("collectionType"), QVariant::fromValue<qint64>(2)},
      {QStringLiteral("browseStacking"), true},
      {QStringLiteral("browseScale"), QVariant::fromValue<float>(1.2f)},
      {QStringLiteral("shouldPartialDownload"), true},
      {QStringLiteral("display marker"), true},
      {ZKAlwaysUseSelectedShopKey, false},
      {ZKAllowsContainTessarinShopKey, false},
      {QStringLiteral("literal reading hashira"), true},
      {QStringLiteral("literal reading number"), true},
      {QStringLiteral("literal font size index"), QVariant::fromValue<qint32>(3)},
      {QStringLiteral("literal margin index"), QVariant::fromValue<qint32>(1)},
      {QStringLiteral("literal line space index"), QVariant::fromValue<qint32>(1)},
      {QStringLiteral("literal character space index"), QVariant::fromValue<qint32>(1)},
      {QStringLiteral("sortType"), QVariant::fromValue<qint64>(0)},
      {QStringLiteral("sortAscending"), true},
  };
}

void ZKRegisterDefaults(platform::UserDefaults& defaults) { defaults.registerDefaults(ZKApplicationRegisteredDefaults()); }

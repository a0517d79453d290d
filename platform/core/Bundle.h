#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform {

// Keys of the information dictionary, with the platform's names.
inline const QString BundleVersionKey = QStringLiteral("CFBundleVersion");
inline const QString BundleShortVersionStringKey = QStringLiteral("CFBundleShortVersionString");
inline const QString BundleExecutableKey = QStringLiteral("CFBundleExecutable");
inline const QString BundleIdentifierKey = QStringLiteral("CFBundleIdentifier");
inline const QString BundleNameKey = QStringLiteral("CFBundleName");

// The application's resources and facts about it.
//
// Resources are the files of one directory (see resourcePath()). Localized
// string tables live below it in strings/<language>/<table>.json: a JSON
// object whose members map keys to texts; members whose value is not a
// string are ignored, and a file that is no JSON object counts as empty.
// A language directory is named by its code ("en", "ja") or code and
// territory ("pt_BR"). English ("en") is the development language: a key
// missing from the preferred languages' tables is looked up there.
class Bundle {
public:
  // The application's bundle, with the resource directory found as
  // defaultResourcePath() says and the information of this build.
  static Bundle& mainBundle();

  // The resource directory of this run, the first of:
  //   $ZK_RESOURCES_DIR when set and not empty;
  //   <directory of the executable>/../share/zkreader/resources when it
  //   exists (an installed application);
  //   the source tree's resources/ (compiled in; builds and tests).
  static QString defaultResourcePath();
  // The information of this build: version (from the project version),
  // short version, executable, identifier and name.
  static QVariantMap buildInfoDictionary();

  // A bundle over any directory and information (tests).
  Bundle(QString resourcePath, QVariantMap infoDictionary);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const QString& resourcePath() const;

  // The path of resource "name.type" in the resource directory (or its
  // subdirectory), null when there is none. An empty type takes the name as
  // the whole file name; a type may be given with or without its dot. An
  // empty name with a type gives the first such file in name order. Names
  // that would leave the resource directory ("..", absolute) find nothing.
  QString pathForResource(const QString& name, const QString& type, const QString& subdirectory = {}) const;
  // Paths of the files with this extension (every entry for an empty type),
  // sorted by name; empty when the directory does not exist.
  QStringList pathsForResourcesOfType(const QString& type, const QString& subdirectory = {}) const;
  // The names in the resource directory (or a subdirectory), sorted.
  QStringList contentsOfResourceDirectory(const QString& subdirectory = {}) const;

  // The platform's lookup: the text of `key` in `table` ("Localizable" when
  // null or empty). A missing key gives `value` when that is not empty, else
  // the key itself; a null key gives `value`, or "" when that is null.
  QString localizedStringForKey(const QString& key, const QString& value = {}, const QString& table = {}) const;
  // The lookups that found no text and no fallback value, as "table/key",
  // in the order first met: a window showing a bare key is a missing text.
  QStringList missedLookups() const;
  void clearMissedLookups();
  // Entries that `table` answers before any language's file: settings that
  // come from outside the resources (the deployment's addresses). Replaces
  // the table's earlier overrides; an empty hash removes them.
  void setTableOverrides(const QString& table, const QHash<QString, QString>& entries);

  // Languages to look texts up in, best first; English is always tried last.
  // By default the system's user-interface languages.
  QStringList preferredLanguages() const;
  void setPreferredLanguages(const QStringList& languages);  // empty: the system's again

  const QVariantMap& infoDictionary() const;
  QVariant objectForInfoDictionaryKey(const QString& key) const;
  QString bundleIdentifier() const;
  // CFBundleVersion, as the information has it.
  QString bundleVersion() const;
  // The version cut or filled to four components: "1.2" -> "1.2.0.0",
  // "1.2.3.4.5" -> "1.2.3.4", "" -> "0.0.0.0".
  QString fourComponentsBundleVersion() const;
  static QString fourComponentsVersion(const QString& version);

  struct State;

private:
  std::unique_ptr<State> state_;
};

}  // namespace platform

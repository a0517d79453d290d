/*
 * Finds resource files below one directory and answers text lookups from JSON string tables stored
 * there. A text lookup tries the overrides first, then one table per language in preference order
 * with English last, and falls back to the caller's value or the key itself. Tables are read on
 * first use and kept in the shared state, which also records the keys that had no text. Names from
 * callers pass a path check before they are joined to the resource directory.
 */
#include "platform/core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <mutex>

#include "platform/core/FileManager.h"
#include "platform/core/Strings.h"

namespace platform {

// The mutex guards languages, tables, overrides and misses. resourcePath and info are set in the
// constructor and only read afterwards, so their accessors take no lock and can hand out
// references.
struct Bundle::State {
  QString resourcePath;
  QVariantMap info;
  mutable std::mutex mutex;
  QStringList languages;  // set by setPreferredLanguages(); empty: the system's
  // An absent or unusable file is kept as an empty hash, and entries are never dropped, so a file
  // changed after its first read is not noticed.
  mutable QHash<QString, QHash<QString, QString>> tables;  // "lang/table" -> entries
  QHash<QString, QHash<QString, QString>> overrides;       // table -> entries
  mutable QStringList misses;                              // "table/key", first time each
};

namespace {

const QString DevelopmentLanguage = QStringLiteral("en");
const QString DefaultTable = QStringLiteral("Localizable");

// A relative path of plain components: nothing that climbs out or starts at the root.
bool isContainedRelativePath(const QString& path) {
  // An empty path passes, meaning the resource directory itself. Only a whole ".." component is
  // refused: "a..b" passes, "a/../b" does not.
  if (path.startsWith(u'/')) return false;
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  for (const QString& p : parts)
    if (p == u"..") return false;
  return true;
}

QString joined(const QString& dir, const QString& sub) {
  return sub.isEmpty() ? dir : stringByAppendingPathComponent(dir, sub);
}

// "ja-JP" -> "ja_JP", "ja"; English last.
QStringList lookupOrder(const QStringList& preferred) {
  // Each tag is followed by its shorter forms, without duplicates: {"pt-BR", "ja"} gives pt_BR,
  // pt, ja, en.
  QStringList out;
  for (const QString& tag : preferred) {
    QString t = tag;
    t.replace(u'-', u'_');
    while (!t.isEmpty()) {
      if (!out.contains(t)) out << t;
      const qsizetype cut = t.lastIndexOf(u'_');
      // Covers both no underscore left (-1) and a leading one (0), where cutting would leave an
      // empty language code.
      if (cut <= 0) break;
      t.truncate(cut);
    }
  }
  // Removing it first keeps "en" in the list exactly once and at the end, even when the caller
  // ranked it higher.
  out.removeAll(DevelopmentLanguage);
  out << DevelopmentLanguage;
  return out;
}

QHash<QString, QString> readTable(const QString& path) {
  QHash<QString, QString> entries;
  const QByteArray bytes = FileManager::defaultManager().contentsAtPath(path);
  // Null bytes end quietly, whereas content that does not parse to an object earns the warning
  // below.
  if (bytes.isNull()) return entries;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes);
  if (!doc.isObject()) {
    qWarning("string table %s is not a JSON object; it is ignored", qPrintable(path));
    return entries;
  }
  const QJsonObject obj = doc.object();
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (it.value().isString()) entries.insert(it.key(), it.value().toString());
  return entries;
}

}  // namespace

QString Bundle::defaultResourcePath() {
  const QString env = qEnvironmentVariable("ZK_RESOURCES_DIR");
  if (!env.isEmpty()) return env;
  // applicationDirPath() needs an application object, so without one the installed location is not
  // tried.
  if (QCoreApplication::instance()) {
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zkreader/resources"));
    if (QFileInfo(installed).isDir()) return installed;
  }
  return QStringLiteral(ZK_SOURCE_RESOURCES_DIR);
}

QVariantMap Bundle::buildInfoDictionary() {
  const QString version = QStringLiteral(ZK_BUNDLE_VERSION);
  return {
      {BundleVersionKey, version},
      {BundleShortVersionStringKey, version},
      {BundleExecutableKey, QStringLiteral(ZK_BUNDLE_EXECUTABLE)},
      {BundleIdentifierKey, QStringLiteral(ZK_BUNDLE_IDENTIFIER)},
      {BundleNameKey, QStringLiteral(ZK_BUNDLE_EXECUTABLE)},
  };
}

Bundle& Bundle::mainBundle() {
  // The path and information are settled on the first call; later changes to the environment do
  // not reach this bundle. As it is never deleted, destructors of other statics can still use it.
  static Bundle* bundle = new Bundle(defaultResourcePath(), buildInfoDictionary());  // lives as long as the process
  return *bundle;
}

Bundle::Bundle(QString resourcePath, QVariantMap infoDictionary) : state_(std::make_unique<State>()) {
  state_->resourcePath = std::move(resourcePath);
  state_->info = std::move(infoDictionary);
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares that type.
Bundle::~Bundle() = default;

const QString& Bundle::resourcePath() const { return state_->resourcePath; }

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subdirectory) const {
  QString ext = type;
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  if (!isContainedRelativePath(subdirectory)) return {};
  if (name.isEmpty()) {
    if (ext.isEmpty()) return {};
    const QStringList all = pathsForResourcesOfType(ext, subdirectory);
    return all.isEmpty() ? QString() : all.first();
  }
  const QString file = ext.isEmpty() ? name : name + u'.' + ext;
  // The name may hold subdirectories, so "img/a" is accepted, but it needs its own check as "../a"
  // would climb out.
  if (!isContainedRelativePath(file)) return {};
  const QString path = stringByAppendingPathComponent(joined(state_->resourcePath, subdirectory), file);
  return FileManager::defaultManager().fileExistsAtPath(path) ? path : QString();
}

QStringList Bundle::pathsForResourcesOfType(const QString& type, const QString& subdirectory) const {
  QString ext = type;
  if (ext.startsWith(u'.')) ext.remove(0, 1);
  QStringList out;
  if (!isContainedRelativePath(subdirectory)) return out;
  const QString dir = joined(state_->resourcePath, subdirectory);
  for (const QString& name : FileManager::defaultManager().contentsOfDirectoryAtPath(dir)) {
    // The comparison is case-sensitive: "png" does not match "A.PNG".
    if (!ext.isEmpty() && pathExtension(name) != ext) continue;
    out << stringByAppendingPathComponent(dir, name);
  }
  return out;
}

QStringList Bundle::contentsOfResourceDirectory(const QString& subdirectory) const {
  if (!isContainedRelativePath(subdirectory)) return {};
  return FileManager::defaultManager().contentsOfDirectoryAtPath(joined(state_->resourcePath, subdirectory));
}

QStringList Bundle::preferredLanguages() const {
  {
    std::lock_guard lock(state_->mutex);
    // Returns a copy made under the lock; the inner scope releases it before the system is asked.
    if (!state_->languages.isEmpty()) return state_->languages;
  }
  return QLocale::system().uiLanguages();
}

void Bundle::setPreferredLanguages(const QStringList& languages) {
  std::lock_guard lock(state_->mutex);
  state_->languages = languages;
}

QString Bundle::localizedStringForKey(const QString& key, const QString& value, const QString& table) const {
  // Only a null key stops here; an empty, non-null key is looked up like any other.
  if (key.isNull()) return value.isNull() ? QStringLiteral("") : value;
  const QString tableName = table.isEmpty() ? DefaultTable : table;
  // The table name becomes a file name and half of the cache key, so it must be a single
  // component. Other names go straight to the fallback and record no miss.
  if (isContainedRelativePath(tableName) && !tableName.contains(u'/')) {
    // Must stay ahead of the lock: preferredLanguages() takes the same non-recursive mutex and
    // would deadlock.
    const QStringList languages = lookupOrder(preferredLanguages());
    std::lock_guard lock(state_->mutex);
    if (auto over = state_->overrides.constFind(tableName); over != state_->overrides.constEnd())
      if (auto entry = over->constFind(key); entry != over->constEnd()) return entry.value();
    for (const QString& lang : languages) {
      const QString cacheKey = lang + u'/' + tableName;
      auto it = state_->tables.find(cacheKey);
      if (it == state_->tables.end()) {
        const QString path = state_->resourcePath + QStringLiteral("/strings/") + cacheKey + QStringLiteral(".json");
        // Stored even when empty, so each file is read at most once. The read happens under the
        // lock, and other lookups wait for it.
        it = state_->tables.insert(cacheKey, readTable(path));
      }
      auto entry = it->constFind(key);
      // An entry with empty text counts as found and ends the search.
      if (entry != it->constEnd()) return entry.value();
    }
    // Only a lookup that shows the bare key to the user counts as a miss.
    if (value.isEmpty()) {
      const QString miss = tableName + u'/' + key;
      if (!state_->misses.contains(miss)) state_->misses << miss;
    }
  }
  return value.isEmpty() ? key : value;
}

QStringList Bundle::missedLookups() const {
  std::lock_guard lock(state_->mutex);
  return state_->misses;
}

void Bundle::clearMissedLookups() {
  std::lock_guard lock(state_->mutex);
  state_->misses.clear();
}

void Bundle::setTableOverrides(const QString& table, const QHash<QString, QString>& entries) {
  const QString tableName = table.isEmpty() ? DefaultTable : table;
  std::lock_guard lock(state_->mutex);
  // Overrides are kept apart from the cached tables, so the change shows at the next lookup and
  // removal uncovers the file entries again.
  if (entries.isEmpty()) state_->overrides.remove(tableName);
  else state_->overrides.insert(tableName, entries);
}

const QVariantMap& Bundle::infoDictionary() const { return state_->info; }

// An unknown key gives an invalid QVariant, which the string accessors below turn into a null
// string.
QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const { return state_->info.value(key); }

QString Bundle::bundleIdentifier() const { return state_->info.value(BundleIdentifierKey).toString(); }

QString Bundle::bundleVersion() const { return state_->info.value(BundleVersionKey).toString(); }

QString Bundle::fourComponentsBundleVersion() const { return fourComponentsVersion(bundleVersion()); }

// Components are not checked as numbers, and empty ones are kept: "1..2" becomes "1..2.0".
QString Bundle::fourComponentsVersion(const QString& version) {
  // No version at all reads as 0.0.0.0 rather than ".0.0.0".
  QStringList parts = version.isEmpty() ? QStringList() : version.split(u'.');
  while (parts.size() > 4) parts.removeLast();
  while (parts.size() < 4) parts << QStringLiteral("0");
  return parts.join(u'.');
}

}  // namespace platform

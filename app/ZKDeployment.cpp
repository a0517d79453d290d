/*
 * Merges the deployment settings from the resource table and the override files, checks them and
 * hands them to the rest of the program. load() runs the whole path: overridePaths() gives the
 * order, read() merges and validates, install() publishes, and message() joins the faults into one
 * warning. The merged values and the list of problems are the state the steps share. Faults are
 * collected rather than thrown, so a bad file or key costs its own entries and the others still
 * take effect.
 */
#include "app/ZKDeployment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtDebug>
#include <algorithm>

#include "platform/core/Bundle.h"

const QString ZKDeployment::TableName = QStringLiteral("Trunkroom");
const QString ZKDeployment::FileName = QStringLiteral("zkreader/deployment.json");
const QString ZKDeployment::CAFileKey = QStringLiteral("trunk CA file");

namespace {

// Far more than any deployment needs; a bigger file is a mistake.
constexpr qint64 kMaxFileSize = 1 << 20;

// The zkdl key texts by type code, with the length each must have.
struct LinkKey {
  int code;
  qsizetype length;
};
// Each row yields a key name in keys(), a length check in read() and a slot in zkdlSettings(). The
// slot is the row's position, not its code, so reordering rows moves keys to other slots.
constexpr LinkKey kLinkKeys[] = {{1, 9},  {2, 8},  {3, 11}, {4, 13}, {5, 12},
                                 {6, 11}, {7, 12}, {8, 12}, {23, 14}};

QString linkKeyName(int code) {
  return QStringLiteral("zkdl key %1").arg(code);
}

const QString kTrunkURL = QStringLiteral("trunk URL");
const QString kTrunkServiceURL2 = QStringLiteral("trunk service URL2");
const QString kPortalLoginURL = QStringLiteral("portal login URL");
const QString kServiceKey = QStringLiteral("trunk service key");
const QString kBookDataKey = QStringLiteral("book data key");
const QString kSecondScheme = QStringLiteral("zkdl second scheme");
const QString kStoreHosts = QStringLiteral("zkdl store hosts");

QString withoutTrailingSlashes(QString text) {
  while (text.endsWith(u'/')) text.chop(1);
  return text;
}

bool isPrintableASCII(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  return true;
}

// The members of a JSON object text. A text broken part-way gives the
// members before the fault: the text is cut at a comma before it and closed.
QJsonObject readObject(const QByteArray& bytes, QString* fault) {
  // A text that parses but is not an object, such as an array, sets the fault and gives no
  // members. The caller tells success from failure by the fault text, since an empty object is a
  // valid result.
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error == QJsonParseError::NoError) {
    if (document.isObject()) return document.object();
    *fault = QStringLiteral("is not a JSON object");
    return {};
  }
  const qsizetype offset = std::clamp<qsizetype>(error.offset, 0, bytes.size());
  const qsizetype line = bytes.left(offset).count('\n') + 1;
  *fault = QStringLiteral("line %1: %2").arg(line).arg(error.errorString());
  // Tries commas from the fault backwards until the text before one, closed with a brace, parses.
  // For {"a":"1","b":"2","c":x} the cut falls after "2" and a and b survive. A comma inside a
  // string or a nested object leaves a prefix that does not parse, so the search moves on to an
  // earlier one. With no usable comma the result is empty.
  for (qsizetype cut = bytes.lastIndexOf(',', offset - 1); cut > 0; cut = bytes.lastIndexOf(',', cut - 1)) {
    const QJsonDocument prefix = QJsonDocument::fromJson(bytes.left(cut) + '}');
    if (prefix.isObject()) return prefix.object();
  }
  return {};
}

}  // namespace

const QStringList& ZKDeployment::keys() {
  // Built once, at the first call. The last four names have no constant because the settings built
  // below do not use them; they reach the program through the table overrides that install() sets.
  static const QStringList list = [] {
    QStringList out{kTrunkURL, kTrunkServiceURL2, kPortalLoginURL, kServiceKey, kBookDataKey};
    for (const LinkKey& key : kLinkKeys) out << linkKeyName(key.code);
    out << kSecondScheme << kStoreHosts << QStringLiteral("shop URL") << QStringLiteral("shop cart URL")
        << QStringLiteral("shop sites access code") << QStringLiteral("zkn content host");
    return out;
  }();
  return list;
}

ZKDeployment ZKDeployment::read(const QString& resourceTablePath, const QStringList& overridePaths) {
  ZKDeployment deployment;
  // Seeding each key with an empty value makes the map complete and lets it serve below as the
  // list of known names.
  for (const QString& key : keys()) deployment.values.insert(key, QString());
  QStringList paths{resourceTablePath};
  paths << overridePaths;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const QString& path = paths.at(i);
    // The first path is the resource table. Its unknown keys are skipped without a message, and a
    // CA file named there is ignored.
    const bool resource = i == 0;
    QFile file(path);
    if (path.isEmpty() || !file.exists()) continue;
    if (!file.open(QIODevice::ReadOnly)) {
      deployment.problems << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
      continue;
    }
    // Checked before readAll so that an oversized file is not loaded into memory. Exactly 1048576
    // bytes still passes.
    if (file.size() > kMaxFileSize) {
      deployment.problems << QStringLiteral("%1: larger than %2 bytes, not read").arg(path).arg(kMaxFileSize);
      continue;
    }
    QString fault;
    const QJsonObject object = readObject(file.readAll(), &fault);
    if (!fault.isEmpty()) {
      deployment.problems
          << QStringLiteral("%1: %2; read the %3 entries before it").arg(path, fault).arg(object.size());
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
      // The resources' table also holds the store's error texts.
      const bool extra = !resource && it.key() == CAFileKey;
      if (!deployment.values.contains(it.key()) && !extra) {
        if (!resource) deployment.problems << QStringLiteral("%1: unknown key \"%2\"").arg(path, it.key());
        continue;
      }
      if (!it.value().isString()) {
        deployment.problems << QStringLiteral("%1: \"%2\" is not a text").arg(path, it.key());
        continue;
      }
      // Trimmed before the length checks, so a stray blank or newline around a key does not count.
      // Inserting replaces what an earlier file set, even with an empty text.
      deployment.values.insert(it.key(), it.value().toString().trimmed());
    }
  }
  // Keys of the wrong length could never match the store's: they are told
  // and left out rather than sent.
  auto checkLength = [&](const QString& key, qsizetype length) {
    const QString text = deployment.values.value(key);
    if (text.isEmpty() || (text.size() == length && isPrintableASCII(text))) return;
    deployment.problems
        << QStringLiteral("\"%1\" must be %2 ASCII characters; it is not used").arg(key).arg(length);
    deployment.values.insert(key, QString());
  };
  // A missing file and a file without certificates both give an empty list here. Removing the
  // entry keeps install() from touching the TLS configuration.
  if (const QString ca = deployment.values.value(CAFileKey);
      !ca.isEmpty() && QSslCertificate::fromPath(ca).isEmpty()) {
    deployment.problems
        << QStringLiteral("\"%1\" %2 holds no PEM certificate; it is not trusted").arg(CAFileKey, ca);
    deployment.values.remove(CAFileKey);
  }
  checkLength(kServiceKey, ZKNTrunkSettings::ServiceKeyLength);
  checkLength(kBookDataKey, ZKNTrunkSettings::BookDataKeyLength);
  for (const LinkKey& key : kLinkKeys) checkLength(linkKeyName(key.code), key.length);
  return deployment;
}

QStringList ZKDeployment::overridePaths() {
  QStringList paths;
  QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/etc/xdg");
  QStringList system = dirs.split(u':', Qt::SkipEmptyParts);
  // The first directory listed is the most important: it is read last.
  for (auto it = system.crbegin(); it != system.crend(); ++it)
    if (QDir::isAbsolutePath(*it)) paths << QDir(*it).filePath(FileName);
  QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An unset variable reads as an empty text, which is not absolute, so unset and relative values
  // both fall back to ~/.config.
  if (!QDir::isAbsolutePath(home)) home = QDir::home().filePath(QStringLiteral(".config"));
  paths << QDir(home).filePath(FileName);
  return paths;
}

ZKDeployment ZKDeployment::load() {
  const QString table = platform::Bundle::mainBundle().resourcePath() + QStringLiteral("/strings/en/") +
                        TableName + QStringLiteral(".json");
  ZKDeployment deployment = read(table, overridePaths());
  // Installed before the warning and regardless of problems, since read() has already emptied or
  // dropped the values it rejected.
  deployment.install();
  if (const QString text = deployment.message(); !text.isEmpty()) qWarning().noquote() << text;
  return deployment;
}

ZKNTrunkSettings ZKDeployment::trunkSettings() const {
  ZKNTrunkSettings settings;
  settings.trunkURL = withoutTrailingSlashes(value(kTrunkURL));
  settings.trunkServiceURL2 = withoutTrailingSlashes(value(kTrunkServiceURL2));
  settings.portalLoginURL = value(kPortalLoginURL);
  settings.serviceKeyText = value(kServiceKey);
  settings.bookDataKeyText = value(kBookDataKey);
  return settings;
}

QString ZKDeployment::secondScheme() const {
  QString scheme = value(kSecondScheme);
  if (scheme.endsWith(QStringLiteral("://"))) scheme.chop(3);
  return scheme;
}

ZKNZkdlSettings ZKDeployment::zkdlSettings() const {
  ZKNZkdlSettings settings;
  // Filled by row: code 1 goes to slot 0 and code 23 to slot 8. The settings' array needs a slot
  // for each row of kLinkKeys.
  for (size_t i = 0; i < std::size(kLinkKeys); ++i) settings.keys[i] = value(linkKeyName(kLinkKeys[i].code));
  if (const QString scheme = secondScheme(); !scheme.isEmpty())
    settings.secondSchemePrefix = scheme + QStringLiteral("://");
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  // Hosts may be parted by commas, blanks or both: "a.example, b.example" gives two entries and no
  // empty one.
  settings.storeHosts = value(kStoreHosts).split(separators, Qt::SkipEmptyParts);
  return settings;
}

QString ZKDeployment::message() const {
  if (problems.isEmpty()) return {};
  return QStringLiteral("deployment settings: ") + problems.join(QStringLiteral("; ")) +
         QStringLiteral(". The application starts with the values it could read.");
}

void ZKDeployment::install() const {
  if (const QString ca = value(CAFileKey); !ca.isEmpty()) {
    // Works on a copy of Qt's default configuration, adds the authorities to those already there
    // and sets it back. Connections already open keep their old configuration, so this should run
    // before the first network request.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(ca));
    QSslConfiguration::setDefaultConfiguration(configuration);
  }
  platform::Bundle::mainBundle().setTableOverrides(TableName, values);
  ZKNTrunkSettings::setShared(trunkSettings());
  ZKNZkdlSettings::setShared(zkdlSettings());
}

#include "foundation/ZKPreferences.h"

#include "foundation/ZKWaveFile.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>

#include "foundation/ZKNCredentialStore.h"
#include "foundation/ZKNEncodings.h"
#include "platform/core/Bundle.h"
#include "platform/core/FileManager.h"
#include "platform/core/GeometryStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "platform/core/UserDefaults.h"

namespace {
const QString kBookmarkName = QStringLiteral("ZK bookmark name");
const QString kTooltip = QStringLiteral("ZK tooltip");
const QString kLanguage = QStringLiteral("ZK language");
const QString kLoupeSize = QStringLiteral("ZK loupe size");
const QString kScaleAmount = QStringLiteral("ZK scale amount");
const QString kAutoDuration = QStringLiteral("ZK auto duration");
const QString kAutoLoop = QStringLiteral("ZK auto loop");
const QString kAutoPlaySound = QStringLiteral("ZK auto play sound");
const QString kAutoSoundFilePath = QStringLiteral("ZK auto sound file path");
const QString kImagePreview = QStringLiteral("ZK image preview");
const QString kParam1 = QStringLiteral("ZK param1");
const QString kParam2 = QStringLiteral("ZK param2");
const QString kPlainMail = QStringLiteral("ZK mailaddress");
const QString kPlainPassword = QStringLiteral("ZK password");
const QString kRegisteredDeviceName = QStringLiteral("ZK registered device name");
const QString kRecentDocuments = QStringLiteral("ZK application recent documents");

const QString kMailAccount = QStringLiteral("mail address");
const QString kPasswordAccount = QStringLiteral("password");

const QString kBookmarkPrefix = QStringLiteral("bookmark_");
const QString kCustom = QStringLiteral("custom");

QString join(const QString& dir, const QString& name) { return platform::stringByAppendingPathComponent(dir, name); }

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}
}  // namespace

ZKPreferences& ZKPreferences::sharedPreferences() {
  static ZKPreferences* shared = [] {
    const QString custom = join(join(platform::FileManager::applicationSupportDirectory(), QStringLiteral("zknReader")),
                                QStringLiteral("Bookmarks"));
    return new ZKPreferences(platform::UserDefaults::standardUserDefaults(), platform::Bundle::mainBundle().resourcePath(), custom,
                             ZKNCredentialStore::defaultStore());
  }();
  return *shared;
}

ZKPreferences::ZKPreferences(platform::UserDefaults& defaults, QString resourceDirectory,
                             QString customBookmarkDirectory, std::shared_ptr<ZKNCredentialStore> credentials)
    : defaults_(defaults),
      resourceDirectory_(std::move(resourceDirectory)),
      customBookmarkDirectory_(std::move(customBookmarkDirectory)),
      credentials_(std::move(credentials)) {
  setIntegerIfNotExist(5, kScaleAmount);
  setIntegerIfNotExist(1, kAutoDuration);
  setBoolIfNotExist(true, kImagePreview);
  if (!containsObjectForKey(kAutoSoundFilePath)) {
    const QStringList sounds = builtinAutoPlaySoundFiles();
    if (!sounds.isEmpty()) setString(sounds.first(), kAutoSoundFilePath);
  }
}

ZKPreferences::~ZKPreferences() = default;

void ZKPreferences::synchronize() { defaults_.synchronize(); }

// --- typed access ---------------------------------------------------------------

bool ZKPreferences::containsObjectForKey(const QString& key) const { return defaults_.containsObjectForKey(key); }
QVariant ZKPreferences::objectForKey(const QString& key) const { return defaults_.objectForKey(key); }
QVariant ZKPreferences::stringForKey(const QString& key) const { return defaults_.objectForKey(key); }
bool ZKPreferences::boolForKey(const QString& key) const { return defaults_.boolForKey(key); }
qint64 ZKPreferences::integerForKey(const QString& key) const { return defaults_.integerForKey(key); }
float ZKPreferences::floatForKey(const QString& key) const { return defaults_.floatForKey(key); }

platform::Rect ZKPreferences::rectForKey(const QString& key) const {
  const QVariant v = defaults_.objectForKey(key);
  if (v.typeId() != QMetaType::QString) return {};
  return platform::rectFromString(v.toString());
}

void ZKPreferences::setObject(const QVariant& value, const QString& key) {
  if (value.isValid())
    defaults_.setObject(value, key);
  else
    defaults_.removeObjectForKey(key);
  synchronize();
}

bool ZKPreferences::setBool(bool value, const QString& key) {
  const bool before = boolForKey(key);
  defaults_.setBool(value, key);
  synchronize();
  return before != value;
}

bool ZKPreferences::setInteger(qint64 value, const QString& key) {
  if (integerForKey(key) == value) return false;
  defaults_.setInteger(value, key);
  synchronize();
  return true;
}

bool ZKPreferences::setFloat(float value, const QString& key) {
  const QVariant current = defaults_.objectForKey(key);
  if (current.isValid() && isNumber(current) && floatForKey(key) == value) return false;
  defaults_.setFloat(value, key);
  synchronize();
  return true;
}

bool ZKPreferences::setString(const QString& value, const QString& key) {
  const QVariant before = defaults_.objectForKey(key);
  if (value.isNull())
    defaults_.removeObjectForKey(key);
  else
    defaults_.setString(value, key);
  synchronize();
  if (value.isNull()) return before.isValid();
  return !(before.typeId() == QMetaType::QString && before.toString() == value);
}

void ZKPreferences::setRect(const platform::Rect& rect, const QString& key) {
  defaults_.setString(platform::stringFromRect(rect), key);
  synchronize();
}

bool ZKPreferences::setBoolIfNotExist(bool value, const QString& key) {
  if (containsObjectForKey(key)) return false;
  setBool(value, key);
  return true;
}

bool ZKPreferences::setIntegerIfNotExist(qint64 value, const QString& key) {
  if (containsObjectForKey(key)) return false;
  setInteger(value, key);
  return true;
}

bool ZKPreferences::setFloatIfNotExist(float value, const QString& key) {
  if (containsObjectForKey(key)) return false;
  setFloat(value, key);
  return true;
}

bool ZKPreferences::setStringIfNotExist(const QString& value, const QString& key) {
  if (containsObjectForKey(key)) return false;
  setString(value, key);
  return true;
}

// --- named preferences ----------------------------------------------------------

QStringList ZKPreferences::resourceEntries() const {
  return platform::FileManager::defaultManager().contentsOfDirectoryAtPath(resourceDirectory_);
}

QString ZKPreferences::firstBuiltinBookmarkName() const {
  for (const QString& entry : resourceEntries()) {
    if (entry.startsWith(kBookmarkPrefix)) return platform::stringByDeletingPathExtension(entry).mid(9);
  }
  return {};
}

QString ZKPreferences::bookmarkName() {
  const QVariant v = defaults_.objectForKey(kBookmarkName);
  if (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("v11")) {
    setBookmarkName(QStringLiteral("11"));
    return QStringLiteral("11");
  }
  if (!v.isValid()) {
    const QString first = firstBuiltinBookmarkName();
    if (first.isNull()) return {};
    setString(first, kBookmarkName);
    return first;
  }
  return v.toString();
}

void ZKPreferences::setBookmarkName(const QString& name) {
  QString value = name;
  if (value.isEmpty()) {
    const QString first = firstBuiltinBookmarkName();
    if (!first.isNull()) value = first;
  }
  if (setString(value, kBookmarkName))
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKPreferencesBookmarkNameChangedNotification,
                                                                      this);
}

bool ZKPreferences::tooltip() const { return containsObjectForKey(kTooltip) ? boolForKey(kTooltip) : true; }
void ZKPreferences::setTooltip(bool v) { setBool(v, kTooltip); }
qint64 ZKPreferences::language() const { return integerForKey(kLanguage); }
void ZKPreferences::setLanguage(qint64 v) { setInteger(v, kLanguage); }
qint64 ZKPreferences::loupeSize() const { return integerForKey(kLoupeSize); }
void ZKPreferences::setLoupeSize(qint64 v) {
  if (setInteger(v, kLoupeSize))
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKPreferencesLoupeSizeChangedNotification, this);
}
qint64 ZKPreferences::scaleAmount() const { return integerForKey(kScaleAmount); }
void ZKPreferences::setScaleAmount(qint64 v) {
  if (setInteger(v, kScaleAmount))
    platform::NotificationCenter::defaultCenter().postNotificationName(ZKPreferencesScaleAmountChangedNotification,
                                                                      this);
}
qint64 ZKPreferences::autoDuration() const { return integerForKey(kAutoDuration); }
void ZKPreferences::setAutoDuration(qint64 v) { setInteger(v, kAutoDuration); }
bool ZKPreferences::autoLoop() const { return boolForKey(kAutoLoop); }
void ZKPreferences::setAutoLoop(bool v) { setBool(v, kAutoLoop); }
bool ZKPreferences::autoPlaySound() const { return boolForKey(kAutoPlaySound); }
void ZKPreferences::setAutoPlaySound(bool v) { setBool(v, kAutoPlaySound); }
QString ZKPreferences::autoSoundFilePath() const {
  const QVariant v = stringForKey(kAutoSoundFilePath);
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}
void ZKPreferences::setAutoSoundFilePath(const QString& v) { setString(v, kAutoSoundFilePath); }
bool ZKPreferences::imagePreview() const { return boolForKey(kImagePreview); }
void ZKPreferences::setImagePreview(bool v) { setBool(v, kImagePreview); }
QString ZKPreferences::registeredDeviceName() const { return defaults_.stringForKey(kRegisteredDeviceName); }
void ZKPreferences::setRegisteredDeviceName(const QString& v) { setString(v, kRegisteredDeviceName); }
QVariant ZKPreferences::recentDocuments() const { return objectForKey(kRecentDocuments); }
void ZKPreferences::setRecentDocuments(const QVariant& v) { setObject(v, kRecentDocuments); }

// --- credentials ----------------------------------------------------------------

QString ZKPreferences::credentialKeyString() const {
  const QString key = defaults_.stringForKey(ZKPreferencesCredentialKey);
  return key.isEmpty() ? ZKPreferencesCredentialKeyDefault : key;
}

QString ZKPreferences::credential(const QString& account, const QString& encipheredKey, const QString& plainKey) {
  bool ok = false;
  if (auto held = credentials_->read(account, &ok)) return held->isEmpty() ? QString() : *held;
  if (!ok) return {};  // the store did not answer: leave any old values where they are

  // Values of earlier versions: enciphered data first, then plain text.
  QString text;
  const QVariant data = defaults_.objectForKey(encipheredKey);
  if (data.typeId() == QMetaType::QByteArray) {
    const QByteArray plain = ZKNCryptAdditions::DESDecriptWithKey(data.toByteArray(), credentialKeyString());
    if (!plain.isEmpty()) text = QString::fromUtf8(plain);
  }
  const QVariant legacy = defaults_.objectForKey(plainKey);
  if (text.isEmpty() && legacy.typeId() == QMetaType::QString) text = legacy.toString();
  if (text.isEmpty()) return {};

  if (credentials_->write(account, text)) {
    bool changed = false;
    if (data.isValid()) defaults_.removeObjectForKey(encipheredKey), changed = true;
    if (legacy.isValid()) defaults_.removeObjectForKey(plainKey), changed = true;
    if (changed) synchronize();
  }
  return text;
}

void ZKPreferences::setCredential(const QString& account, const QString& encipheredKey, const QString& plainKey,
                                  const QString& value) {
  const bool stored = value.isNull() ? credentials_->remove(account) : credentials_->write(account, value);
  if (!stored) return;
  // The store holds the truth now; old copies would only come back.
  bool changed = false;
  if (defaults_.containsObjectForKey(encipheredKey)) defaults_.removeObjectForKey(encipheredKey), changed = true;
  if (defaults_.containsObjectForKey(plainKey)) defaults_.removeObjectForKey(plainKey), changed = true;
  if (changed) synchronize();
}

QString ZKPreferences::mailAddress() { return credential(kMailAccount, kParam1, kPlainMail); }
void ZKPreferences::setMailAddress(const QString& v) { setCredential(kMailAccount, kParam1, kPlainMail, v); }
QString ZKPreferences::password() { return credential(kPasswordAccount, kParam2, kPlainPassword); }
void ZKPreferences::setPassword(const QString& v) { setCredential(kPasswordAccount, kParam2, kPlainPassword, v); }

// --- bookmark pictures ----------------------------------------------------------

QString ZKPreferences::customBookmarkDirectoryPath() const {
  // Made on first use, as the library makes its own directories: a fresh
  // install has none, and a picture added then must not vanish.
  if (customBookmarkDirectory_.isEmpty()) return QString();
  auto& fm = platform::FileManager::defaultManager();
  if (!fm.isDirectoryAtPath(customBookmarkDirectory_) && !fm.createDirectoryAtPath(customBookmarkDirectory_, true))
    return QString();
  return fm.isDirectoryAtPath(customBookmarkDirectory_) ? customBookmarkDirectory_ : QString();
}

QString ZKPreferences::bookmarkPath() {
  const QString name = bookmarkName();
  if (name.isEmpty()) return {};
  const QString file = kBookmarkPrefix + name + QStringLiteral(".png");
  if (isBookmarkNameCustom(name)) {
    // Only a plain "custom" number may name a file of ours.
    if (!QRegularExpression(QStringLiteral("^custom\\d{4,}$")).match(name).hasMatch()) return {};
    return join(customBookmarkDirectory_, file);
  }
  if (file.contains(u'/') || name == QLatin1String("..")) return {};
  return join(resourceDirectory_, file);
}

platform::Image ZKPreferences::newBookmarkImage() {
  const QString path = bookmarkPath();
  if (path.isEmpty()) return {};
  return platform::Image::fromFile(path);
}

QStringList ZKPreferences::bookmarkPaths() const {
  QStringList paths;
  for (const QString& entry : resourceEntries())
    if (entry.startsWith(kBookmarkPrefix)) paths.append(join(resourceDirectory_, entry));
  const QString custom = customBookmarkDirectoryPath();
  if (!custom.isEmpty()) {
    for (const QString& entry : platform::FileManager::defaultManager().contentsOfDirectoryAtPath(custom))
      paths.append(join(custom, entry));
  }
  return paths;
}

platform::Image ZKPreferences::newMaskCustomBookmakWithImage(const platform::Image& image) const {
  if (image.isNull() || image.pixelsWide() == 0 || image.pixelsHigh() == 0) return {};
  QImage bitmap = image.rgbaPremultiplied();
  if (bitmap.isNull()) return {};
  uint32_t key;
  std::memcpy(&key, bitmap.constScanLine(0), 4);
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x)
      if (row[x] == key) row[x] = 0;
  }
  return platform::Image(std::move(bitmap));
}

bool ZKPreferences::addCustomBookmarkWithImage(const platform::Image& image) {
  const QString dir = customBookmarkDirectoryPath();
  if (dir.isEmpty()) return false;
  const platform::Image masked = newMaskCustomBookmakWithImage(image);
  if (masked.isNull()) return false;
  auto& fm = platform::FileManager::defaultManager();
  for (quint64 n = 0;; ++n) {
    const QString path = join(dir, QString::asprintf("bookmark_custom%04llu.png", static_cast<unsigned long long>(n)));
    if (fm.fileExistsAtPath(path)) continue;
    return masked.writePNG(path);
  }
}

bool ZKPreferences::isBookmarkNameCustom(const QString& name) { return !name.isEmpty() && name.startsWith(kCustom); }

void ZKPreferences::deleteCustomBookmark(const QString& name) {
  if (!isBookmarkNameCustom(name)) return;
  if (!QRegularExpression(QStringLiteral("^custom\\d{4,}$")).match(name).hasMatch()) return;
  if (name == bookmarkName()) setBookmarkName(QString());
  platform::FileManager::defaultManager().removeItemAtPath(
      join(customBookmarkDirectory_, kBookmarkPrefix + name + QStringLiteral(".png")));
}

// --- page-turn sounds -----------------------------------------------------------

QStringList ZKPreferences::builtinAutoPlaySoundFiles() const {
  QStringList paths;
  for (const QString& entry : resourceEntries()) {
    if (platform::pathExtension(entry).compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0) continue;
    const QString path = join(resourceDirectory_, entry);
    if (isAcceptableAutoPlayFile(path)) paths.append(path);
  }
  return paths;
}

ZKWaveInfo ZKPreferences::waveInfoOfFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Only the chunk headers matter; they lie at the front.
  const QByteArray head = f.read(1 << 16);
  return ZKReadWaveInfo(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()), f.size());
}

bool ZKPreferences::isAcceptableAutoPlayFile(const QString& path) {
  const ZKWaveInfo info = waveInfoOfFile(path);
  // A sound without a rate has no length to judge: refuse it.
  return info.valid && info.byteRate != 0 && info.hasData && info.dataSize / info.byteRate == 0;
}

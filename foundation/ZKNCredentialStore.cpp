#include "foundation/ZKNCredentialStore.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <QVariantMap>
#include <QWaitCondition>
#include <qt6keychain/keychain.h>

#include "platform/core/FileManager.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Strings.h"

// --- file ---------------------------------------------------------------------

ZKNFileCredentialStore::ZKNFileCredentialStore(QString path) : path_(std::move(path)) {}

QString ZKNFileCredentialStore::defaultPath() {
  return platform::stringByAppendingPathComponent(
      platform::stringByAppendingPathComponent(platform::FileManager::configDirectory(), QStringLiteral("zkreader")),
      QStringLiteral("credentials.plist"));
}

namespace {
// Missing file: empty map and true; unreadable file: false.
bool readMap(const QString& path, QVariantMap& map) {
  map.clear();
  auto& fm = platform::FileManager::defaultManager();
  if (!fm.fileExistsAtPath(path)) return true;
  QVariant v = platform::PropertyList::readFile(path);
  if (v.typeId() != QMetaType::QVariantMap) return false;
  map = v.toMap();
  return true;
}

bool writeMap(const QString& path, const QVariantMap& map) {
  auto& fm = platform::FileManager::defaultManager();
  const QString dir = platform::stringByDeletingLastPathComponent(path);
  if (!fm.isDirectoryAtPath(dir) && !fm.createDirectoryAtPath(dir, true)) return false;
  return platform::PropertyList::writeFile(map, path, platform::PropertyList::Format::Binary, nullptr, 0600);
}
}  // namespace

std::optional<QString> ZKNFileCredentialStore::read(const QString& account, bool* ok) {
  QVariantMap map;
  const bool good = readMap(path_, map);
  if (ok) *ok = good;
  auto it = map.constFind(account);
  if (it == map.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
  return it->toString();
}

bool ZKNFileCredentialStore::write(const QString& account, const QString& secret) {
  QVariantMap map;
  if (!readMap(path_, map)) return false;
  map.insert(account, secret);
  return writeMap(path_, map);
}

bool ZKNFileCredentialStore::remove(const QString& account) {
  QVariantMap map;
  if (!readMap(path_, map)) return false;
  if (!map.contains(account)) return true;
  map.remove(account);
  return writeMap(path_, map);
}

// --- keyring ------------------------------------------------------------------

namespace {

// QtKeychain runs its jobs through a per-thread executor; one long-lived
// thread keeps that executor alive and lets the caller wait without spinning
// the main loop.
class KeyringThread {
public:
  static KeyringThread& shared() {
    static KeyringThread* t = new KeyringThread();  // lives until the process ends
    return *t;
  }
  QObject* context() { return context_; }

private:
  KeyringThread() {
    thread_.setObjectName(QStringLiteral("keyring"));
    thread_.start();
    context_ = new QObject();
    context_->moveToThread(&thread_);
  }
  QThread thread_;
  QObject* context_;
};

struct JobResult {
  QMutex mutex;
  QWaitCondition done;
  bool finished = false;
  QKeychain::Error error = QKeychain::NoError;
  QString text;
};

enum class Kind { Read, Write, Remove };

std::shared_ptr<JobResult> runJob(Kind kind, const QString& service, const QString& account, const QString& secret,
                                  int timeoutMs) {
  auto result = std::make_shared<JobResult>();
  QMetaObject::invokeMethod(KeyringThread::shared().context(), [=] {
    QKeychain::Job* job = nullptr;
    if (kind == Kind::Read) {
      job = new QKeychain::ReadPasswordJob(service);
    } else if (kind == Kind::Write) {
      auto* w = new QKeychain::WritePasswordJob(service);
      w->setTextData(secret);
      job = w;
    } else {
      job = new QKeychain::DeletePasswordJob(service);
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    QObject::connect(job, &QKeychain::Job::finished, [result](QKeychain::Job* j) {
      QMutexLocker lock(&result->mutex);
      result->error = j->error();
      if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) result->text = r->textData();
      result->finished = true;
      result->done.wakeAll();
    });
    job->start();
  });
  QMutexLocker lock(&result->mutex);
  if (!result->finished) result->done.wait(&result->mutex, timeoutMs);
  return result;
}

bool meansNoKeyring(QKeychain::Error e) {
  return e == QKeychain::NoBackendAvailable || e == QKeychain::NotImplemented || e == QKeychain::OtherError;
}

}  // namespace

ZKNKeyringCredentialStore::ZKNKeyringCredentialStore(QString service, int timeoutMs)
    : service_(std::move(service)), timeoutMs_(timeoutMs) {}

std::optional<QString> ZKNKeyringCredentialStore::read(const QString& account, bool* ok) {
  if (ok) *ok = false;
  if (!available_) return std::nullopt;
  auto r = runJob(Kind::Read, service_, account, {}, timeoutMs_);
  QMutexLocker lock(&r->mutex);
  if (!r->finished) return std::nullopt;  // a locked keyring waiting for the user: not an answer
  if (r->error == QKeychain::NoError) {
    if (ok) *ok = true;
    return r->text;
  }
  if (r->error == QKeychain::EntryNotFound) {
    if (ok) *ok = true;
    return std::nullopt;
  }
  if (meansNoKeyring(r->error)) available_ = false;
  return std::nullopt;
}

bool ZKNKeyringCredentialStore::write(const QString& account, const QString& secret) {
  if (!available_) return false;
  auto r = runJob(Kind::Write, service_, account, secret, timeoutMs_);
  QMutexLocker lock(&r->mutex);
  if (!r->finished) return false;
  if (meansNoKeyring(r->error)) available_ = false;
  return r->error == QKeychain::NoError;
}

bool ZKNKeyringCredentialStore::remove(const QString& account) {
  if (!available_) return false;
  auto r = runJob(Kind::Remove, service_, account, {}, timeoutMs_);
  QMutexLocker lock(&r->mutex);
  if (!r->finished) return false;
  if (meansNoKeyring(r->error)) available_ = false;
  return r->error == QKeychain::NoError || r->error == QKeychain::EntryNotFound;
}

// --- fallback -----------------------------------------------------------------

ZKNFallbackCredentialStore::ZKNFallbackCredentialStore(std::shared_ptr<ZKNCredentialStore> primary,
                                                       std::shared_ptr<ZKNCredentialStore> fallback,
                                                       std::function<bool()> primaryAvailable)
    : primary_(std::move(primary)), fallback_(std::move(fallback)), primaryAvailable_(std::move(primaryAvailable)) {}

ZKNCredentialStore& ZKNFallbackCredentialStore::current() {
  return primaryAvailable_() ? *primary_ : *fallback_;
}

std::optional<QString> ZKNFallbackCredentialStore::read(const QString& account, bool* ok) {
  if (primaryAvailable_()) {
    bool good = false;
    auto v = primary_->read(account, &good);
    if (good) {
      if (v) {
        if (ok) *ok = true;
        return v;
      }
      // Held in the file from a time without a keyring: move it over.
      bool fileGood = false;
      auto old = fallback_->read(account, &fileGood);
      if (old && primary_->write(account, *old)) fallback_->remove(account);
      if (ok) *ok = true;
      return old;
    }
    if (primaryAvailable_()) {
      if (ok) *ok = false;
      return std::nullopt;
    }
  }
  return fallback_->read(account, ok);
}

bool ZKNFallbackCredentialStore::write(const QString& account, const QString& secret) {
  if (primaryAvailable_()) {
    if (primary_->write(account, secret)) {
      fallback_->remove(account);
      return true;
    }
    if (primaryAvailable_()) return false;
  }
  return fallback_->write(account, secret);
}

bool ZKNFallbackCredentialStore::remove(const QString& account) {
  bool good = fallback_->remove(account);
  if (primaryAvailable_()) {
    const bool p = primary_->remove(account);
    if (primaryAvailable_()) good = good && p;
  }
  return good;
}

std::shared_ptr<ZKNCredentialStore> ZKNCredentialStore::defaultStore() {
  static std::shared_ptr<ZKNCredentialStore> store = [] {
    auto keyring = std::make_shared<ZKNKeyringCredentialStore>();
    auto file = std::make_shared<ZKNFileCredentialStore>();
    // Without a session bus there is no keyring to ask.
    const bool bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    return std::shared_ptr<ZKNCredentialStore>(std::make_shared<ZKNFallbackCredentialStore>(
        keyring, file, [keyring, bus] { return bus && keyring->isAvailable(); }));
  }();
  return store;
}

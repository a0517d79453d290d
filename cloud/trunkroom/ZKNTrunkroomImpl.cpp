#include "cloud/trunkroom/ZKNTrunkroomImpl.h"

#include <algorithm>

#include "cloud/ZKNTrunkErrors.h"
#include "cloud/account/ZKNTrunkManagerImpl.h"
#include "cloud/trunkroom/ZKNBookDataCipher.h"
#include "foundation/ZKNEncodings.h"
#include "library/ZKNLibraryEnvironment.h"
#include "platform/core/RunLoop.h"

using platform::Error;

const QString ZKNTrunkroomImpl::BookListPage = ZKNTrunkBookListInterface;

ZKNTrunkroomImpl::ZKNTrunkroomImpl(QString sessionID, QString baseURL, std::weak_ptr<ZKNTrunkManagerImpl> manager)
    : manager_(std::move(manager)), sessionID_(std::move(sessionID)), baseURL_(std::move(baseURL)) {}

// ---- Users ----

void ZKNTrunkroomImpl::addTrunkroomObserver(const void* user) {
  if (!containsTrunkroomObserver(user)) observers_.push_back(user);
}

void ZKNTrunkroomImpl::removeTrunkroomObserver(const void* user) {
  std::erase(observers_, user);
  if (!observers_.empty()) return;
  if (auto manager = manager_.lock(); manager && manager->session().get() == this) manager->disconnect(nullptr);
}

bool ZKNTrunkroomImpl::containsTrunkroomObserver(const void* user) const {
  return std::find(observers_.begin(), observers_.end(), user) != observers_.end();
}

// ---- Transport ----

std::shared_ptr<ZKNTrunkConnection> ZKNTrunkroomImpl::makeConnection(const QString& page, qint64 priority,
                                                                     bool withSession) const {
  auto c = std::make_shared<ZKNTrunkConnection>(baseURL_, page);
  c->setPriority(priority);
  if (withSession) c->addParameterValue(sessionID_, QStringLiteral("sessionid"));
  return c;
}

void ZKNTrunkroomImpl::sendConnection(std::shared_ptr<ZKNTrunkConnection> connection, Reply reply) {
  auto manager = manager_.lock();
  lastSentDate_ = ZKNLibraryEnvironment::current().now();
  if (!manager) {
    platform::RunLoop::mainQueueAsync([connection, reply] { reply(*connection, QString(), ZKNTrunkParameterError()); });
    return;
  }
  manager->sendConnection(connection, [connection, reply](const QString& message, const Error& error) {
    reply(*connection, message, error);
  });
}

void ZKNTrunkroomImpl::dispatch(std::shared_ptr<ZKNTrunkConnection> connection, bool synchronous, Reply reply) {
  if (!synchronous || platform::RunLoop::isMainThread()) return sendConnection(std::move(connection), std::move(reply));
  lastSentDate_ = ZKNLibraryEnvironment::current().now();
  Error error;
  if (connection->sendSynchronous(&error) && connection->receivedStatus() >= 1000)
    error = ZKNTrunkServerStatusError(connection->interface(), connection->receivedStatus(),
                                      connection->receivedMessage());
  reply(*connection, connection->receivedMessage(), error);
}

void ZKNTrunkroomImpl::updateSession(MessageCompletion completion) {
  sendConnection(makeConnection(QStringLiteral("update_session.asp")),
                 [completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
                   if (completion) completion(message, error);
                 });
}

// ---- Uploads and downloads ----

void ZKNTrunkroomImpl::prepareUpload(const QString& bookID, const QString& title, const QString& fileName,
                                     const QString& buyDate, const QString& condition, qint32 folderID,
                                     const QString& dlType, ProcessCompletion completion) {
  auto c = makeConnection(QStringLiteral("upload_book.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(title, QStringLiteral("title"));
  c->addParameterValue(fileName, QStringLiteral("zkn"));
  c->addParameterValue(buyDate, QStringLiteral("bbdate"));
  c->addParameterValue(QStringLiteral("XX"), QStringLiteral("langid"));
  c->addParameterValue(ZKNBookDataEncryptString(condition), QStringLiteral("condition"));
  c->addParameterValue(QString::number(folderID), QStringLiteral("folderid"));
  c->addParameterValue(dlType, QStringLiteral("dltype"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    const QString procID = !error && !r.receivedValues().isEmpty() ? r.receivedValues().first() : QString();
    if (completion) completion(procID, message, error);
  });
}

void ZKNTrunkroomImpl::commitUpload(const QString& procID, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("upload_book_notify.asp"));
  c->addParameterValue(procID, QStringLiteral("procid"));
  sendConnection(c, [completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::prepareDownload(const QString& bookID, PrepareBookDownloadCompletion completion) {
  auto c = makeConnection(QStringLiteral("download_book.asp"));
  c->addParameterValue(bookID, QStringLiteral("bookid"));
  c->addParameterValue(QStringLiteral("XX"), QStringLiteral("langid"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    QString procID, condition, date;
    const QStringList& v = r.receivedValues();
    if (!error) {
      if (v.size() > 0) procID = v.at(0);
      if (v.size() > 1) condition = ZKNBookDataDecryptString(v.at(1));
      if (v.size() > 2) date = v.at(2);
    }
    if (completion) completion(procID, condition, date, message, error);
  });
}

void ZKNTrunkroomImpl::describeBookFile(const QString& page, const QString& field, const QString& value,
                                        bool readXError, PrepareDownloadCompletion completion) {
  auto c = makeConnection(page);
  c->addParameterValue(value, field);
  sendConnection(c, [readXError, completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    if (!completion) return;
    QString text;
    // An error reply fails on the wire already (status 1000 or more); its
    // own text is the better message.
    if (readXError && r.isXError(&text))
      return completion(QString(), QByteArray(), QString(), text,
                        ZKNTrunkServerStatusError(r.interface(), r.receivedStatus(), text));
    if (error) return completion(QString(), QByteArray(), QString(), message, error);
    const QStringList& v = r.receivedValues();
    if (v.size() > 2)
      return completion(v.at(0), ZKNBinHexAdditions::BinHexData(v.at(1)), v.at(2), readXError ? QString() : message,
                        Error());
    completion(QString(), QByteArray(), QString(), readXError ? QString() : message, Error());
  });
}

void ZKNTrunkroomImpl::prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) {
  describeBookFile(QStringLiteral("download_zknx.asp"), QStringLiteral("procid"), procID, true, std::move(completion));
}

void ZKNTrunkroomImpl::prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) {
  describeBookFile(QStringLiteral("download_zknpre.asp"), QStringLiteral("procid"), procID, true,
                   std::move(completion));
}

void ZKNTrunkroomImpl::publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) {
  describeBookFile(QStringLiteral("photobook/download_zknx.asp"), QStringLiteral("bookid"), bookID, false,
                   std::move(completion));
}

void ZKNTrunkroomImpl::notifyDownload(const QString& procID, const QString& mode, MessageCompletion completion) {
  auto c = makeConnection(QStringLiteral("download_book_notify.asp"));
  c->addParameterValue(procID, QStringLiteral("procID"));
  c->addParameterValue(mode, QStringLiteral("mode"));
  sendConnection(c, [completion](const ZKNTrunkConnection&, const QString& message, const Error& error) {
    if (completion) completion(message, error);
  });
}

void ZKNTrunkroomImpl::commitDownload(const QString& procID, const QString& bookID, MessageCompletion completion) {
  (void)bookID;  // not part of the request
  notifyDownload(procID, QStringLiteral("commit"), std::move(completion));
}

void ZKNTrunkroomImpl::rollbackDownload(const QString& procID, MessageCompletion completion) {
  notifyDownload(procID, QStringLiteral("rollback"), std::move(completion));
}

void ZKNTrunkroomImpl::downloadZkdl(const QString& sku, LinkCompletion completion) {
  auto c = makeConnection(QStringLiteral("download_zkdl.asp"));
  c->addParameterValue(sku, QStringLiteral("sku"));
  sendConnection(c, [completion](const ZKNTrunkConnection& r, const QString& message, const Error& error) {
    const QString link = !error && !r.receivedValues().isEmpty() ? r.receivedValues().first() : QString();
    if (completion) completion(link, message, error);
  });
}

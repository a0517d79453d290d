/*
 * Stands in for the trunk connection in download tests. While connected, FakeTrunkManager hands
 * out its FakeTrunkroom, which builds each answer from its public fields at the moment of the
 * request and posts it to the main queue, so a completion doesn't run inside the call that asked.
 * With a hold flag set, a preparation's answer waits in `held` until the test calls it. Tests set
 * the fields before a request and read the recorded calls, connects and cancelled pages
 * afterwards.
 */
#pragma once

// A trunk room that answers the download phases as the test says, on the
// main loop, and records what it was asked.

#include <functional>
#include <map>
#include <memory>
#include <set>

#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/RunLoop.h"

namespace downloadtest {

class FakeTrunkroom : public ZKNTrunkroom {
 public:
  std::shared_ptr<ZKNTrunkFolder> folderWithIdentifier(qint32) const override { return nullptr; }
  // The folder and book-moving operations drop their completions, so code that waits for one of
  // them would wait forever.
  void createFolderWithName(const QString&,
                            std::function<void(qint32, qint64, const QString&, const platform::Error&)>) override {}
  void renameFolder(qint32, const QString&, MessageCompletion) override {}
  void removeFolder(qint32, MessageCompletion) override {}
  void moveFolder(qint32, qint64, MessageCompletion) override {}
  void moveBooks(const QStringList&, qint32, FoldersCompletion) override {}
  void removeBooks(const QStringList&, FoldersCompletion) override {}

  void prepareDownloadZknx(const QString& procID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare zknx ") + procID;
    answer(std::move(completion), urls.count(procID) ? urls.at(procID) : bookURL);
  }
  void publishPrepareDownloadZknx(const QString& bookID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare photo book ") + bookID;
    answer(std::move(completion), urls.count(bookID) ? urls.at(bookID) : bookURL);
  }
  void prepareDownloadZknpre(const QString& procID, PrepareDownloadCompletion completion) override {
    calls << QStringLiteral("prepare zknpre ") + procID;
    answer(std::move(completion), urls.count(procID) ? urls.at(procID) : bookURL);
  }
  void commitDownload(const QString& procID, const QString& bookID, MessageCompletion completion) override {
    calls << QStringLiteral("commit %1 %2").arg(procID, bookID);
    // Copied at the time of the call: a test that changes commitError afterwards affects later
    // commits, not the one already on its way.
    const platform::Error error = commitError;
    platform::RunLoop::mainQueueAsync([completion, error] { completion(QString(), error); });
  }

  // The book preparation ("download_book.asp"): process ID "proc-<book ID>",
  // the reading state and date below; with `holdBookPreparation` it waits in `held`.
  void prepareDownload(const QString& bookID, PrepareBookDownloadCompletion completion) override {
    calls << QStringLiteral("prepare book ") + bookID;
    // An error empties the process ID, but the condition and date are still passed along with it.
    auto reply = [completion, proc = QStringLiteral("proc-") + bookID, c = downloadCondition, d = downloadDate,
                  e = bookPrepareError] { completion(e ? QString() : proc, c, d, QString(), e); };
    // `held` has room for one answer and is shared with answer(), so a second held request
    // replaces the first.
    if (holdBookPreparation)
      held = reply;
    else
      platform::RunLoop::mainQueueAsync(reply);
  }
  void rollbackDownload(const QString& procID, MessageCompletion completion) override {
    calls << QStringLiteral("rollback ") + procID;
    platform::RunLoop::mainQueueAsync([completion] { completion(QString(), platform::Error()); });
  }
  void getBookInfo(const QString& bookID, BookInfoCompletion completion) override {
    calls << QStringLiteral("info ") + bookID;
    platform::RunLoop::mainQueueAsync([completion, text = bookInfo] { completion(text, QString(), platform::Error()); });
  }
  QString getStorageFolder(const QStringList& bookIDs, FieldsCompletion completion) override {
    calls << QStringLiteral("storage ") + bookIDs.join(u',');
    platform::RunLoop::mainQueueAsync([completion, f = storageFolders] { completion(f, QString(), platform::Error()); });
    // Returned at once, before the completion posted above can run.
    return QStringLiteral("storage");
  }
  void getBooksInfoJson(const QStringList& bookIDs, FieldsCompletion completion) override {
    calls << QStringLiteral("books info ") + bookIDs.join(u',');
    // Noted at the moment of asking, since the observer may be gone by the time the test looks.
    observedWhileAsked = observers.size();
    platform::RunLoop::mainQueueAsync([completion, e = booksInfoError] { completion({}, QString(), e); });
  }
  // Leaves no entry in `calls`, so exact comparisons of that list need not allow for the
  // registration check.
  void isSelfDeviceRegistered(std::function<void(bool)> completion) override {
    platform::RunLoop::mainQueueAsync([completion, r = registered] { completion(r); });
  }
  // A set, so adding the same user twice counts once and a single removal ends it. The pointers
  // are only compared, never dereferenced.
  void addTrunkroomObserver(const void* user) override { observers.insert(user); }
  void removeTrunkroomObserver(const void* user) override { observers.erase(user); }
  bool containsTrunkroomObserver(const void* user) const override { return observers.count(user) != 0; }
  qint64 numberOfTrunkObservers() const override { return qint64(observers.size()); }

  QString downloadCondition;
  QString downloadDate;
  platform::Error bookPrepareError;
  bool holdBookPreparation = false;
  bool registered = true;
  QString bookInfo;
  QStringList storageFolders;
  platform::Error booksInfoError;
  size_t observedWhileAsked = 0;
  std::set<const void*> observers;
  // File addresses by process ID (or photo-book ID); others get `bookURL`.
  std::map<QString, QString> urls;

  // The preparation's answer; with `holdPreparation` it waits in `held`.
  QString bookName = QStringLiteral("Prepared");
  QString bookURL;
  platform::Error prepareError;
  platform::Error commitError;
  bool holdPreparation = false;
  std::function<void()> held;
  QStringList calls;

 private:
  void answer(PrepareDownloadCompletion completion, const QString& address) {
    // Captures copies and not the room itself, so a queued or held reply keeps its values when the
    // fields change and stays valid after the room is destroyed.
    auto reply = [completion, name = bookName, url = address, error = prepareError] {
      completion(name, QByteArray(), url, QString(), error);
    };
    if (holdPreparation)
      held = reply;
    else
      platform::RunLoop::mainQueueAsync(reply);
  }
};

class FakeTrunkManager : public ZKNTrunkManager {
 public:
  // Clearing `connected` hides the room but keeps it, and hasLoginParameters() stays true; that is
  // how a test forces a connection attempt.
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return connected ? room : nullptr; }
  bool hasLoginParameters() const override { return room != nullptr; }
  // Records the synchronous flag; connects (or fails with `connectError`) on the next turn.
  void connect(bool, qint64 priority, bool synchronous, MessageCompletion completion) override {
    connects << QStringLiteral("connect %1 %2").arg(priority).arg(synchronous);
    // connectError is read when this runs, not when connect() is called, and the manager must
    // still exist then. `connected` is set before the completion, so the completion can already
    // fetch the room.
    platform::RunLoop::mainQueueAsync([this, completion] {
      if (!connectError) connected = true;
      completion(QString(), connectError);
    });
  }
  void cancelConnectionsWithInterface(const QString& interface) override { cancelled << interface; }

  bool connected = true;
  platform::Error connectError;
  QStringList connects;
  QStringList cancelled;
  std::shared_ptr<FakeTrunkroom> room = std::make_shared<FakeTrunkroom>();
};

}  // namespace downloadtest

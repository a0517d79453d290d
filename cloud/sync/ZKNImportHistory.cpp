/*
 * Keeps the list of imported pages in memory and mirrors it to a property list through one
 * background thread shared by all histories. The constructor waits for the jobs already queued
 * before it reads, so it sees the result of an earlier record or remove. Recording updates the
 * list and the lookup set together and queues the whole list, so each write replaces the file
 * instead of adding to it.
 */
#include "cloud/sync/ZKNImportHistory.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/PropertyList.h"

namespace {

// One thread that writes or removes files in the order asked.
class FileWorker {
 public:
  static FileWorker& shared() {
    static FileWorker worker;
    return worker;
  }
  // Data none removes the file.
  void enqueue(QString path, std::optional<QByteArray> data) {
    std::unique_lock lock(mutex_);
    // The thread starts with the first job, under the lock, so two callers cannot start it twice.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    jobs_.push_back({std::move(path), std::move(data)});
    ++queued_;
    wake_.notify_all();
  }
  void flush() {
    std::unique_lock lock(mutex_);
    // Only jobs queued before this call are waited for; later ones do not prolong the wait.
    const quint64 target = queued_;
    idle_.wait(lock, [&] { return done_ >= target; });
  }
  ~FileWorker() {
    {
      std::unique_lock lock(mutex_);
      stopping_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Job {
    QString path;
    std::optional<QByteArray> data;
  };
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Jobs left at shutdown are still performed: the loop ends only once the queue is empty.
      if (jobs_.empty()) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      // A newer write of the same file makes this one moot.
      const bool superseded = job.data && !jobs_.empty() && jobs_.front().path == job.path;
      lock.unlock();
      if (!superseded) perform(job);
      lock.lock();
      // A skipped job counts as well, otherwise flush would wait forever for its target.
      ++done_;
      idle_.notify_all();
    }
  }
  static void perform(const Job& job) {
    if (!job.data) {
      if (QFile::exists(job.path)) QFile::remove(job.path);
      return;
    }
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // history intact.
    QSaveFile file(job.path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*job.data) != job.data->size() || !file.commit())
      qWarning() << "cloud: the import history could not be written";
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  quint64 queued_ = 0, done_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

QString ZKNImportHistory::key(qint32 folderID, qint64 paging, qint64 from, qint64 to) {
  // Folder 7, paging 50, entries 1 to 50 give "7-50-1-50"; another page size gives different keys.
  return QStringLiteral("%1-%2-%3-%4").arg(folderID).arg(paging).arg(from).arg(to);
}

QStringList ZKNImportHistory::parse(const QByteArray& data) {
  QStringList out;
  const QVariant value = platform::PropertyList::fromData(data);
  if (value.typeId() != QMetaType::QVariantList) return out;
  for (const QVariant& item : value.toList())
    if (item.typeId() == QMetaType::QString) out.push_back(item.toString());
  return out;
}

QByteArray ZKNImportHistory::serialize(const QStringList& entries) {
  QVariantList list;
  list.reserve(entries.size());
  for (const QString& entry : entries) list.push_back(entry);
  return platform::PropertyList::toData(list, platform::PropertyList::Format::XML);
}

ZKNImportHistory::ZKNImportHistory(QString path) : path_(std::move(path)) {
  if (path_.isEmpty()) return;
  FileWorker::shared().flush();
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  entries_ = parse(file.readAll());
  for (const QString& entry : entries_) set_.insert(entry);
}

void ZKNImportHistory::record(const QString& key) {
  entries_.push_back(key);
  set_.insert(key);
  if (!path_.isEmpty()) FileWorker::shared().enqueue(path_, serialize(entries_));
}

void ZKNImportHistory::remove(const QString& path) {
  if (!path.isEmpty()) FileWorker::shared().enqueue(path, std::nullopt);
}

void ZKNImportHistory::flush() { FileWorker::shared().flush(); }

/*
 * Runs a single download to its end and records what its delegate was told. runToEnd() installs a
 * Recorder, starts the downloader and spins the event loop until a finish or a fail is recorded.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <functional>

#include "downloads/ZKNDownloader.h"
#include "foundation/ZKNReachability.h"
#include "platform/core/Error.h"
#include "tests/support/EventLoopWaits.h"

namespace downloadtest {

constexpr int kWaitMs = zktest::kLoopWaitMs;
using zktest::drainEvents;
using zktest::spinPast;
using zktest::spinUntil;

// A missing file and an empty one both give an empty array.
inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a downloader told, in order.
struct Recorder : ZKNDownloaderDelegate {
  void downloaderDidFinish(ZKNDownloader*) override { events << QStringLiteral("finish"); }
  void downloaderDidFail(ZKNDownloader*, const platform::Error& e) override {
    events << QStringLiteral("fail");
    error = e;
  }
  void downloaderDidReceiveResponse(ZKNDownloader*, const platform::UrlResponse&) override {
    events << QStringLiteral("response");
  }
  // Counted apart from `events`, so tests can compare that list exactly however many pieces the
  // data arrives in.
  void downloaderDidReceiveData(ZKNDownloader*) override { ++progressCalls; }
  bool ended() const { return events.contains(QStringLiteral("finish")) || events.contains(QStringLiteral("fail")); }

  QStringList events;
  platform::Error error;
  int progressCalls = 0;
};

// Starts the download and waits for its end.
inline bool runToEnd(ZKNDownloader& downloader, Recorder& recorder) {
  // The downloader gets the recorder's address, so the recorder must outlive its callbacks.
  downloader.setDelegate(&recorder);
  downloader.start();
  return spinUntil([&] { return recorder.ended(); });
}

inline void setReachable(bool reachable) { ZKNReachability::sharedReachability().setReachable(reachable); }

}  // namespace downloadtest

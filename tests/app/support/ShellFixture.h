/*
 * Puts the fakes in place as the shared managers, then builds the delegate, so whatever the
 * delegate asks for goes to them. A test sets its scripts and defaults first, calls launch(), and
 * checks the log, often through count(). The managers, settings and responders are shared by the
 * whole program, so TearDown has to hand them back, and its order matters because several are
 * plain pointers into this fixture.
 */
#pragma once

// One application delegate over the fakes, with the copyright window and
// alerts answered as the test scripts them.

#include <gtest/gtest.h>

#include "app/ZKAppShelf.h"
#include "app/ZKApplicationDelegate.h"
#include "app/ZKCopyrightsWindowController.h"
#include "app/support/AppFakes.h"
#include "cloud/connection/ZKNTrunkSettings.h"
#include "foundation/ZKNReachability.h"
#include "imagereader/ZKDocumentController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

namespace apptest {

struct ShellFixture : ::testing::Test {
  std::shared_ptr<FakeTrunkManager> trunk = std::make_shared<FakeTrunkManager>();
  std::shared_ptr<FakeSyncManager> sync = std::make_shared<FakeSyncManager>();
  std::shared_ptr<FakeDownloadManager> downloads = std::make_shared<FakeDownloadManager>();
  ZKDocumentController documents;
  AlertUser user;
  std::unique_ptr<ZKApplicationDelegate> delegate;
  // Borrowed: the shelf belongs to whoever called the maker. Null until one is made, and not to be
  // used once its owner has let it go.
  FakeShelf* shelf = nullptr;
  // Ticks the copyright window's check box before pressing OK.
  bool stopCopyrights = false;
  int terminations = 0;
  bool terminated = false;
  std::vector<platform::NotificationObserver> observers;
  // Taken while the fixture is constructed, before SetUp changes the address, so TearDown can put
  // the earlier settings back.
  ZKNTrunkSettings savedTrunkSettings = ZKNTrunkSettings::shared();

  // The fakes stand for a store whose address is set.
  static void setStoreAddress(const QString& address) {
    // Changes a copy of the current settings, so values other than the two addresses stay as they
    // were.
    ZKNTrunkSettings settings = ZKNTrunkSettings::shared();
    settings.trunkURL = settings.trunkServiceURL2 = address;
    ZKNTrunkSettings::setShared(settings);
  }

  void SetUp() override {
    setStoreAddress(QStringLiteral("https://store.test"));
    // The defaults and the log outlive a test; leftovers would change which notices appear and
    // what count() finds.
    clearDefaults();
    eventLog().clear();
    ZKNTrunkManager::setSharedManager(trunk);
    ZKNSyncManager::setSharedManager(sync);
    ZKNDownloadManager::setSharedManager(downloads);
    platform::DocumentController::setSharedDocumentController(&documents);
    ZKNReachability::sharedReachability().setReachable(true);
    // The maker holds this fixture's address, which is why TearDown has to clear it.
    ZKAppShelf::maker() = [this] {
      logEvent(QStringLiteral("shelf.make"));
      auto made = std::make_unique<FakeShelf>();
      shelf = made.get();
      return made;
    };
    // Built after the managers, the document controller and the shelf maker are set, so it finds
    // them from its first call.
    delegate = std::make_unique<ZKApplicationDelegate>();
    platform::Application::shared().setDelegate(delegate.get());
    platform::setApplicationResponder(delegate.get());
    platform::Application::shared().setMainMenu(ZKApplicationDelegate::buildMainMenu());
    auto& center = platform::NotificationCenter::defaultCenter();
    // Observes windows in general; windowBecameKey() picks out the one it has to answer.
    observers.push_back(center.addObserverForName(platform::WindowDidBecomeKeyNotification, nullptr,
                                                  [this](const platform::Notification& n) { windowBecameKey(n); }));
    observers.push_back(center.addObserverForName(platform::ApplicationWillTerminateNotification, nullptr,
                                                  [this](const platform::Notification&) {
                                                    ++terminations;
                                                    terminated = true;
                                                  }));
  }

  void TearDown() override {
    // A termination asked the (not running) event loop to quit, which would
    // end the next test's modal runs at once; one turn of the application
    // loop takes the request back.
    if (terminated) {
      // Queued before exec(), which would otherwise have nothing to end it and would block the
      // test.
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
      QCoreApplication::exec();
    }
    // Goes first, so that closing windows below does not call back into a fixture that is being
    // taken down.
    observers.clear();
    ZKNTrunkSettings::setShared(savedTrunkSettings);
    documents.closeAllBookDocuments();
    // Queued answers run while the delegate still exists; the second drain takes care of what its
    // destruction queues.
    drainLoop();
    // The application and the responder chain hold plain pointers, so they let go of the delegate
    // before it is destroyed.
    platform::Application::shared().setDelegate(nullptr);
    platform::setApplicationResponder(nullptr);
    delegate.reset();
    drainLoop();
    platform::DocumentController::setSharedDocumentController(nullptr);
    ZKNTrunkManager::setSharedManager(nullptr);
    ZKNSyncManager::setSharedManager(nullptr);
    ZKNDownloadManager::setSharedManager(nullptr);
    ZKAppShelf::maker() = nullptr;
  }

  void windowBecameKey(const platform::Notification& n) {
    ZKCopyrightsWindowController* copyrights = delegate ? delegate->copyrightWindowController() : nullptr;
    if (!copyrights || n.object != copyrights->window() || copyrights->isSheet()) return;
    logEvent(QStringLiteral("copyright window check box %1").arg(copyrights->displayWindowCheck()->isHidden() ? "hidden" : "shown"));
    const bool stop = stopCopyrights;
    QTimer::singleShot(0, [copyrights, stop] {
      // Only while its own modal run lasts: a late press would stop another run.
      if (platform::Application::shared().modalWindow() != copyrights->window()) return;
      // The box has to be ticked before OK, which ends the modal run.
      if (stop) copyrights->displayWindowCheck()->performClick();
      copyrights->okButton()->performClick();
    });
  }

  // The notices seen once: they stay away at this launch.
  void noticesSeen() {
    // To be called before launch(), and after SetUp, which empties the defaults.
    auto& d = platform::UserDefaults::standardUserDefaults();
    d.setBool(false, QStringLiteral("visibleDownloadFileHelp"));
    d.setBool(false, QStringLiteral("visibleCopyright"));
    d.setBool(false, QStringLiteral("visibleBookshelfMessage"));
  }

  void launch() {
    delegate->applicationDidFinishLaunching();
    // Lets the queued answers arrive. Completions the fakes hold back, such as that of an
    // automatic sync, are still open afterwards.
    drainLoop();
  }

  // Compares whole entries, so a logged argument belongs to the name: "downloads.start 0" is
  // counted, "downloads.start" alone is not.
  int count(const QString& event) const { return int(eventLog().count(event)); }
};

}  // namespace apptest

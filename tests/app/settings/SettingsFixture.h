#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ZKDesktopIntegration.h"
#include "app/ZKShopsOrganizer.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/OpenPanel.h"
#include "support/TestEnvironment.h"

namespace settingstest {

// Every test starts from empty user defaults and a collapsed, empty shops
// list; alerts are recorded and answered with their first button, and the
// open panel answers `chosen`.
class SettingsTest : public ::testing::Test {
 protected:
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static ZKShopsOrganizer& shops() { return ZKShopsOrganizer::sharedOrganizer(); }

  void SetUp() override {
    clear();
    // No desktop tool runs: the real user's associations stay as they are.
    ZKDesktopIntegration::setToolRunner(
        [](const QString&, const QStringList&) { return ZKDesktopIntegration::ToolRun(); });
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      alerts << alert.messageText();
      platform::Alert* a = &alert;
      QTimer::singleShot(0, [a] {
        if (a->isShown() && !a->buttons().empty()) a->buttons()[0]->performClick();
      });
    });
    platform::OpenPanel::setChooser([this](const platform::OpenPanel&) { return chosen; });
  }
  static bool& installedTrunk() {
    static bool installed = false;
    return installed;
  }
  void TearDown() override {
    if (installedTrunk()) ZKNTrunkManager::setSharedManager(nullptr);
    installedTrunk() = false;
    ZKDesktopIntegration::setToolRunner(nullptr);
    platform::Alert::setPresenter(nullptr);
    platform::OpenPanel::setChooser(nullptr);
    clear();
  }

  static void clear() {
    for (const QString& key : defaults().dictionaryRepresentation().keys()) defaults().removeObjectForKey(key);
    shops().setShouldExpandOtherShops(false);
    shops().setOriginalShopInfos(QVariant());
  }

  // An account that is logged in whose session never opens: the account's
  // shops are kept, as a logout would clear them.
  class LoggedInTrunkManager : public ZKNTrunkManager {
   public:
    std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return nullptr; }
    bool hasLoginParameters() const override { return true; }
    void connect(bool, qint64, bool, MessageCompletion) override {}
  };

  // Shops 1 to n named "Shop 1" ... of a logged-in account; the first is selected.
  static void logIn() {
    if (ZKNTrunkManager::sharedManager()) return;
    ZKNTrunkManager::setSharedManager(std::make_shared<LoggedInTrunkManager>());
    installedTrunk() = true;
  }
  static void giveShops(int n) {
    logIn();
    QVariantList list;
    for (int i = 1; i <= n; ++i) list << ZKShopsOrganizer::shopInfo(i, QStringLiteral("Shop %1").arg(i));
    shops().setOriginalShopInfos(list);
  }

  // Records the notifications of one name.
  struct Recorder {
    std::vector<platform::Notification> seen;
    explicit Recorder(const QString& name) {
      platform::NotificationCenter::defaultCenter().addObserver(
          this, name, nullptr, [this](const platform::Notification& n) { seen.push_back(n); });
    }
    ~Recorder() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
  };

  // A PCM WAV file: `rate` bytes a second, `dataBytes` of silence, or no
  // data chunk at all when negative.
  static QString writeWave(const std::string& name, uint32_t rate, int64_t dataBytes) {
    QByteArray b("RIFF\0\0\0\0WAVEfmt ", 16);
    auto le = [&](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b.append(char((v >> (8 * i)) & 0xFF));
    };
    le(16, 4);
    le(1, 2);       // PCM
    le(1, 2);       // mono
    le(rate, 4);    // sample rate, 8-bit: also the byte rate
    le(rate, 4);
    le(1, 2);       // block align
    le(8, 2);
    if (dataBytes >= 0) {
      b.append("data", 4);
      le(uint32_t(dataBytes), 4);
      b.append(QByteArray(dataBytes, '\x80'));
    }
    return writeFile(name, b);
  }

  static QString writeFile(const std::string& name, const QByteArray& bytes) {
    const std::filesystem::path dir = zktest::makeTempDir("settings");
    const QString path = QString::fromStdString((dir / name).string());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  static QString writePng(const std::string& name, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const std::filesystem::path dir = zktest::makeTempDir("png");
    const QString path = QString::fromStdString((dir / name).string());
    image.save(path, "PNG");
    return path;
  }

  QStringList alerts;
  QStringList chosen;
};

}  // namespace settingstest

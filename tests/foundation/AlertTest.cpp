#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "cloud/ZKNTrunkErrors.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Stands in for the user: records what shows and presses a button when told.
struct User {
  std::vector<Alert*> shown;
  int pressOnShow = -1;  // index of the button to press, -1 for none
  User() {
    Alert::setPresenter([this](Alert& alert, bool show) {
      if (!show) return;
      shown.push_back(&alert);
      if (pressOnShow >= 0) {
        const int index = pressOnShow;
        QTimer::singleShot(0, [&alert, index] { alert.buttons()[size_t(index)]->performClick(); });
      }
    });
  }
  ~User() { Alert::setPresenter(nullptr); }
};

struct VisibleWindow {
  Window window{Rect{0, 0, 400, 300}};
  VisibleWindow() { window.orderFront(); }
};

Error trunk(qint64 code, QVariantMap info = {}) { return Error(ZKNTrunkErrorDomain, code, std::move(info)); }
QString text(const char* key) { return ZKLocalizedString(QString::fromUtf8(key)); }

}  // namespace

TEST(ZKAlert, WithoutAVisibleWindowItRunsModalWithOneOKButton) {
  User user;
  user.pressOnShow = 0;
  ZKAlert::alertWithMessage("Saved.");
  ASSERT_EQ(user.shown.size(), 1u);

  auto alert = ZKAlert::alertWithMessage("Not found", nullptr);
  ASSERT_EQ(user.shown.size(), 2u);  // shown and dismissed before the call returned
  EXPECT_FALSE(alert->isShown());
  ASSERT_EQ(alert->buttons().size(), 1u);
  EXPECT_EQ(alert->buttons()[0]->title(), text("OK"));
  EXPECT_EQ(alert->messageText(), "Not found");
  EXPECT_EQ(alert->informativeText(), "");

  // A window that is not ordered in counts as none, whatever its views say.
  Window hidden(Rect{0, 0, 100, 100});
  hidden.contentView()->show();
  EXPECT_FALSE(ZKAlert::isWindowVisible(&hidden));
  hidden.orderFront();
  EXPECT_TRUE(ZKAlert::isWindowVisible(&hidden));
  hidden.orderOut();
  EXPECT_FALSE(ZKAlert::isWindowVisible(&hidden));
  std::vector<qint64> codes;
  ZKAlert::alertWithMessage("Gone", &hidden, [&](qint64 code, bool) { codes.push_back(code); });
  EXPECT_EQ(codes, std::vector<qint64>{AlertFirstButtonReturn});
}

TEST(ZKAlert, ExtraButtonsAndTheCheckBoxNeedACompletion) {
  User user;
  user.pressOnShow = 0;
  auto alert = ZKAlert::alertWithMessage("Delete?", nullptr, "Info", "Other", "Alternate", "Default", nullptr, true,
                                         "Never ask", true, nullptr);
  ASSERT_EQ(alert->buttons().size(), 1u);
  EXPECT_EQ(alert->buttons()[0]->title(), "Default");
  EXPECT_TRUE(alert->showsSuppressionButton());
  EXPECT_NE(alert->suppressionButton()->title(), "Never ask");
  EXPECT_EQ(alert->suppressionButton()->state(), ControlState::Off);
}

TEST(ZKAlert, SheetCompletionGetsTheButtonAndTheCheckBoxAtThatMoment) {
  User user;
  VisibleWindow w;
  std::vector<std::pair<qint64, bool>> ends;
  auto accessory = std::make_unique<View>(Rect{0, 0, 100, 40});
  View* accessoryView = accessory.get();
  std::weak_ptr<ZKAlert> weak;
  {
    auto alert = ZKAlert::alertWithMessage(
        "Remove the folder?", &w.window, "Its books stay.", "Other", "Alternate", "Remove", std::move(accessory), true,
        "Do not ask again", true, [&](qint64 code, bool suppressed) { ends.emplace_back(code, suppressed); });
    weak = alert;
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_TRUE(alert->isShown());  // a sheet returns at once
    EXPECT_EQ(w.window.attachedSheet(), alert->window());
    EXPECT_TRUE(ends.empty());
    ASSERT_EQ(alert->buttons().size(), 3u);
    EXPECT_EQ(alert->buttons()[0]->title(), "Remove");
    EXPECT_EQ(alert->buttons()[1]->title(), "Alternate");
    EXPECT_EQ(alert->buttons()[2]->title(), "Other");
    EXPECT_EQ(alert->accessoryView(), accessoryView);
    EXPECT_EQ(alert->suppressionButton()->title(), "Do not ask again");
    EXPECT_EQ(alert->suppressionButton()->state(), ControlState::On);
    alert->suppressionButton()->setState(ControlState::Off);
  }
  // The caller let go; the sheet keeps the alert until it ends.
  ASSERT_FALSE(weak.expired());
  weak.lock()->buttons()[1]->performClick();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], (std::pair<qint64, bool>{AlertSecondButtonReturn, false}));
  EXPECT_EQ(w.window.attachedSheet(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(weak.expired());
}

TEST(ZKAlert, ErrorTexts) {
  struct Row {
    const char* what;
    Error error;
    QString expected;
  };
  const QString network = text("Network Error");
  const Row rows[] = {
      {"no error", Error(), QString()},
      {"other domain", Error("NSURLErrorDomain", -1001), network},
      {"not reachable", trunk(1), text("Not reachable")},
      {"network", trunk(2), network},
      {"HTTP 403", trunk(3, {{ZKNTrunkHTTPStatusCodeKey, 403}}), text("Trunk server forbidden")},
      {"HTTP 503", trunk(3, {{ZKNTrunkHTTPStatusCodeKey, 503}}), text("Trunk server forbidden")},
      {"HTTP 500", trunk(3, {{ZKNTrunkHTTPStatusCodeKey, 500}}), network + ":500"},
      {"not HTTP", trunk(3, {{ZKNTrunkHTTPStatusCodeKey, -1}}), network + ":-1"},
      {"no page", trunk(4, {{ZKNTrunkStatusKey, 1004}}), text("HTTP Status Code Error") + ":1004"},
      {"cancelled", trunk(4, {{ZKNTrunkInterfaceKey, "get_folderlist.asp"}, {ZKNTrunkStatusKey, 9999}}), QString()},
      {"connect 1003", trunk(4, {{ZKNTrunkInterfaceKey, "trunk_connect.asp"}, {ZKNTrunkStatusKey, 1003}}), QString()},
      {"1003 elsewhere", trunk(4, {{ZKNTrunkInterfaceKey, "get_devicelist.asp"}, {ZKNTrunkStatusKey, 1003}}),
       "get_devicelist.asp_1003"},
      {"status 7", trunk(4, {{ZKNTrunkInterfaceKey, "rename_folder.asp"}, {ZKNTrunkStatusKey, 7}}),
       "rename_folder.asp_0007"},
      {"five digits", trunk(4, {{ZKNTrunkInterfaceKey, "get_folderlist.asp"}, {ZKNTrunkStatusKey, 12345}}),
       "get_folderlist.asp_12345"},
      {"no status", trunk(4, {{ZKNTrunkInterfaceKey, "get_folderlist.asp"}}), "get_folderlist.asp_0000"},
      {"in the table", trunk(4, {{ZKNTrunkInterfaceKey, "trunk_connect.asp"}, {ZKNTrunkStatusKey, 1001}}),
       Bundle::mainBundle().localizedStringForKey("trunk_connect.asp_1001", "", "Trunkroom")},
      {"parameter", trunk(5), text("Parameter Error")},
      {"unregistered", trunk(6), QString()},
      {"code 0", trunk(0), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QString got = ZKAlert::localizedDescriptionForError(row.error);
    EXPECT_EQ(got, row.expected);
    EXPECT_EQ(got.isNull(), row.expected.isNull());
  }
  // The texts are resources, not their keys.
  EXPECT_NE(network, "Network Error");
  EXPECT_NE(ZKAlert::localizedDescriptionForError(rows[15].error), "trunk_connect.asp_1001");
}

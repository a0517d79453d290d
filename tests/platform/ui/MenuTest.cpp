#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A responder that takes some actions and answers validateMenuItem for
// them from a table (absent: does not implement it).
class Taker : public View {
public:
  explicit Taker(std::optional<bool> answer = std::nullopt) : View(Rect{0, 0, 10, 10}), answer_(answer) {}
  QStringList performed;
  int validations = 0;
  void take(const Selector& s) {
    registerAction(s, [this, s](QObject*) { performed << QString::fromLatin1(s); });
  }
  bool acceptsFirstResponder() const override { return true; }
  std::optional<bool> validateMenuItem(MenuItem* item) override {
    if (!answer_) return std::nullopt;
    ++validations;
    item->setState(*answer_ ? MenuItem::On : MenuItem::Off);
    return answer_;
  }
  std::optional<bool> answer_;
};

class AppResponder : public Responder {
public:
  QStringList performed;
  AppResponder() {
    registerAction("showPreferences:", [this](QObject*) { performed << "showPreferences:"; });
  }
};

struct Recorder : MenuDelegate {
  QStringList calls;
  int rebuilds = 0;
  void menuNeedsUpdate(Menu* m) override {
    calls << "needsUpdate";
    // Rebuilt on demand, as the chapter menu is.
    m->removeAllItems();
    m->addItem(QString("Chapter %1").arg(++rebuilds), Selector("jump:"));
  }
  void menuWillOpen(Menu*) override { calls << "willOpen"; }
  void menuDidClose(Menu*) override { calls << "didClose"; }
};

class MenuFixture : public ::testing::Test {
protected:
  void SetUp() override {
    window.contentView()->addSubview(outer);
    outer->addSubview(inner);
    window.makeFirstResponder(inner);
    window.makeKeyWindow();
    setApplicationResponder(&app);
  }
  void TearDown() override {
    setApplicationResponder(nullptr);
    Application::shared().setMainMenu(nullptr);
    Menu::setContextMenuPresenter({});
  }
  Window window{Rect{0, 0, 200, 200}};
  Taker* outer = new Taker(true);
  Taker* inner = new Taker(false);
  AppResponder app;
};

Event key(const QString& c, uint64_t flags) { return Event::keyEvent(EventType::KeyDown, KeyCode::Unknown, c, c.toLower(), flags); }

}  // namespace

TEST_F(MenuFixture, ValidationAsksTheFirstResponderThatTakesTheAction) {
  inner->take("copy:");
  outer->take("copy:");
  outer->take("paste:");
  struct Case {
    const char* action;
    bool enabled;
    int state;
  } cases[] = {
      {"copy:", false, MenuItem::Off},           // the first responder takes it and refuses
      {"paste:", true, MenuItem::On},            // further up the chain
      {"showPreferences:", true, MenuItem::Off}, // the application, which does not validate
      {"cut:", false, MenuItem::Off},            // nobody
  };
  for (const Case& c : cases) {
    // Probe items: in no menu, never shown.
    MenuItem probe("probe", Selector(c.action));
    EXPECT_EQ(probe.validate(), c.enabled) << c.action;
    EXPECT_EQ(probe.isEnabled(), c.enabled) << c.action;
    EXPECT_EQ(probe.state(), c.state) << c.action;
  }
  EXPECT_EQ(inner->validations, 1);
  EXPECT_EQ(outer->validations, 1);

  // A target that does not take the action disables the item; an item
  // without an action keeps what it was given.
  MenuItem targeted("t", Selector("paste:"));
  targeted.setTarget(inner);
  EXPECT_FALSE(targeted.validate());
  targeted.setTarget(outer);
  EXPECT_TRUE(targeted.validate());
  MenuItem plain("header");
  plain.setEnabled(false);
  EXPECT_FALSE(plain.validate());

  // Menus validate on update unless they do not auto-enable.
  Menu menu("Edit");
  auto copy = menu.addItem("Copy", Selector("copy:"));
  menu.update();
  EXPECT_FALSE(copy->isEnabled());
  copy->setEnabled(true);
  menu.setAutoenablesItems(false);
  menu.update();
  EXPECT_TRUE(copy->isEnabled());
}

TEST_F(MenuFixture, KeyEquivalentsOfTheMainMenuArePerformedAsActions) {
  outer->take("closeBook:");
  outer->take("jumpBack:");
  inner->take("copy:");  // refused by validation
  auto main = std::make_shared<Menu>("main");
  auto file = std::make_shared<Menu>("File");
  auto close = std::make_shared<MenuItem>("Close", Selector("closeBook:"), "w");
  file->addItem(close);
  auto back = std::make_shared<MenuItem>("Back", Selector("jumpBack:"), "B");  // Shift-Command-B
  file->addItem(back);
  auto copy = std::make_shared<MenuItem>("Copy", Selector("copy:"), "c");
  file->addItem(copy);
  auto prefs = std::make_shared<MenuItem>("Preferences", Selector("showPreferences:"), ",");
  prefs->setKeyEquivalentModifierMask(ModifierFlag::Command | ModifierFlag::Option);
  file->addItem(prefs);
  auto fileItem = main->addItem("File", std::nullopt);
  fileItem->setTag(3);
  fileItem->setSubmenu(file);
  Application::shared().setMainMenu(main);
  EXPECT_EQ(Application::shared().mainMenu()->submenuWithTag(3), file);
  EXPECT_EQ(close->menu(), file.get());

  struct Case {
    const char* chars;
    uint64_t flags;
    QStringList outer, app;
  } cases[] = {
      {"w", ModifierFlag::Command, {"closeBook:"}, {}},
      {"W", ModifierFlag::Command | ModifierFlag::Shift, {}, {}},  // not Shift-Command-W
      {"b", ModifierFlag::Command, {}, {}},                        // Back wants Shift
      {"B", ModifierFlag::Command | ModifierFlag::Shift, {"jumpBack:"}, {}},
      {",", ModifierFlag::Command | ModifierFlag::Option, {}, {"showPreferences:"}},
      {",", ModifierFlag::Command, {}, {}},
  };
  for (const Case& c : cases) {
    outer->performed.clear();
    app.performed.clear();
    window.sendEvent(key(c.chars, c.flags));
    EXPECT_EQ(outer->performed, c.outer) << c.chars << ' ' << c.flags;
    EXPECT_EQ(app.performed, c.app) << c.chars << ' ' << c.flags;
  }

  // A disabled match is swallowed; plain typing never reaches the menu.
  struct Keys : Taker {
    QStringList typed;
    void keyDown(const Event& e) override { typed << e.characters(); }
  };
  auto* typist = window.contentView()->addSubview(std::make_unique<Keys>());
  typist->take("copy:");
  typist->answer_ = false;
  window.makeFirstResponder(typist);
  window.sendEvent(key("c", ModifierFlag::Command));
  window.sendEvent(key("w", 0));
  EXPECT_TRUE(typist->performed.isEmpty());
  EXPECT_EQ(typist->typed, QStringList{"w"});
  EXPECT_FALSE(copy->isEnabled());
}

TEST_F(MenuFixture, DelegateRebuildsBeforeShowingAndHearsTheClose) {
  inner->take("jump:");
  inner->answer_ = std::nullopt;
  Recorder recorder;
  auto menu = std::make_shared<Menu>("Chapters");
  menu->setDelegate(&recorder);
  QStringList seenTitles;
  Menu::setContextMenuPresenter([&](const std::shared_ptr<Menu>& m, const Event&, View*) {
    recorder.calls << "shown";
    seenTitles << m->itemAtIndex(0)->title();
    EXPECT_TRUE(m->itemAtIndex(0)->isEnabled());
  });
  inner->setMenu(menu);
  window.sendEvent(Event::mouseEvent(EventType::RightMouseDown, {5, 5}));
  EXPECT_EQ(recorder.calls, (QStringList{"needsUpdate", "willOpen", "shown", "didClose"}));
  EXPECT_EQ(seenTitles, QStringList{"Chapter 1"});

  // Key equivalents are searched in the rebuilt menu too.
  recorder.calls.clear();
  EXPECT_FALSE(menu->performKeyEquivalent(key("j", ModifierFlag::Command)));
  EXPECT_EQ(recorder.calls, QStringList{"needsUpdate"});
}

TEST_F(MenuFixture, QtMenusMirrorTheItemsAndPerformAfterClosing) {
  outer->take("zoomIn:");
  auto menu = std::make_shared<Menu>("View");
  auto zoom = std::make_shared<MenuItem>("Zoom In", Selector("zoomIn:"), "+");
  zoom->setState(MenuItem::On);
  menu->addItem(zoom);
  menu->addItem(MenuItem::separatorItem());
  menu->addItem("Nothing", Selector("nobody:"));
  auto sub = std::make_shared<Menu>("More");
  menu->addItem("More", std::nullopt)->setSubmenu(sub);
  menu->update();
  QMenu qmenu;
  fillQMenu(qmenu, menu);
  const auto actions = qmenu.actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Zoom In"));
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  EXPECT_EQ(actions[0]->shortcutContext(), Qt::WidgetShortcut);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  ASSERT_NE(actions[3]->menu(), nullptr);
  actions[0]->trigger();
  EXPECT_TRUE(outer->performed.isEmpty());  // after the menu has closed
  QCoreApplication::processEvents();
  EXPECT_EQ(outer->performed, QStringList{"zoomIn:"});
}

TEST(ButtonKeyEquivalent, ReturnPressesTheDefaultButtonOfTheKeyWindow) {
  Window w(Rect{0, 0, 300, 100});
  auto* ok = w.contentView()->addSubview(std::make_unique<Button>(Rect{200, 10, 80, 24}));
  ok->setKeyEquivalent("\r");
  int clicks = 0;
  ok->setActionHandler([&](Control*) { ++clicks; });
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return));
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::KeypadEnter));
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return, ModifierFlag::Command));
  EXPECT_EQ(clicks, 2);
  ok->setEnabled(false);
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return));
  ok->setEnabled(true);
  ok->setHidden(true);
  w.sendEvent(Event::keyEvent(EventType::KeyDown, KeyCode::Return));
  EXPECT_EQ(clicks, 2);
}

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Text.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/TestEnvironment.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

struct Target : Responder {
  QStringList log;
  Target() {
    registerAction("clicked:", [this](QObject*) { log << "clicked"; });
  }
};

}  // namespace

TEST(Button, StatesFollowTheTypeAndActionsGoToTheTarget) {
  Target target;
  Button push(Rect{0, 0, 80, 24});
  push.setTarget(&target);
  push.setAction(Selector("clicked:"));
  push.performClick();
  EXPECT_EQ(push.state(), ControlState::Off);
  EXPECT_EQ(target.log, QStringList{"clicked"});

  Button check(Rect{0, 0, 80, 18}, ButtonType::Switch);
  check.performClick();
  EXPECT_EQ(check.state(), ControlState::On);
  check.setAllowsMixedState(true);
  check.performClick();
  EXPECT_EQ(check.state(), ControlState::Mixed);
  check.performClick();
  EXPECT_EQ(check.state(), ControlState::Off);
  check.setAllowsMixedState(false);
  check.setState(ControlState::Mixed);  // counts as on without mixed
  EXPECT_EQ(check.state(), ControlState::On);

  // A disabled button neither changes nor sends.
  push.setEnabled(false);
  push.performClick();
  EXPECT_EQ(target.log.size(), 1);

  // A Qt click reaches the same path.
  int handled = 0;
  check.setActionHandler([&](Control*) { ++handled; });
  check.show();
  check.qtButton()->click();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(check.state(), ControlState::Off);
}

TEST(Button, RadioButtonsOfOneActionAndSuperviewFormAGroup) {
  View box(Rect{0, 0, 200, 100});
  auto* a = box.addSubview(std::make_unique<Button>(Rect{0, 0, 80, 18}, ButtonType::Radio));
  auto* b = box.addSubview(std::make_unique<Button>(Rect{0, 20, 80, 18}, ButtonType::Radio));
  auto* other = box.addSubview(std::make_unique<Button>(Rect{0, 40, 80, 18}, ButtonType::Radio));
  a->setAction(Selector("choose:"));
  b->setAction(Selector("choose:"));
  other->setAction(Selector("elsewhere:"));
  a->performClick();
  other->performClick();
  b->performClick();
  EXPECT_EQ(a->state(), ControlState::Off);
  EXPECT_EQ(b->state(), ControlState::On);
  EXPECT_EQ(other->state(), ControlState::On);
  b->performClick();  // a radio button stays on
  EXPECT_EQ(b->state(), ControlState::On);
}

TEST(TextField, EditingIsReportedOnceAndCommandsGoToTheDelegateFirst) {
  struct Delegate : TextFieldDelegate {
    QStringList log;
    bool takeNewline = false;
    void controlTextDidBeginEditing(TextField*) override { log << "begin"; }
    void controlTextDidChange(TextField* f) override { log << "change " + f->stringValue(); }
    void controlTextDidEndEditing(TextField*) override { log << "end"; }
    bool doCommandBySelector(TextField*, const Selector& s) override {
      log << QString::fromLatin1(s);
      return s == "insertNewline:" && takeNewline;
    }
  } delegate;
  TextField field(Rect{0, 0, 120, 22});
  field.setDelegate(&delegate);
  int actions = 0, changes = 0;
  field.setActionHandler([&](Control*) { ++actions; });
  auto token = NotificationCenter::defaultCenter().addObserverForName(ControlTextDidChangeNotification, &field,
                                                                      [&](const Notification&) { ++changes; });
  field.setStringValue("set by code");  // not an edit
  EXPECT_TRUE(delegate.log.isEmpty());
  field.typeText("本を");
  field.typeText("本を読む");
  EXPECT_EQ(delegate.log, (QStringList{"begin", "change 本を", "change 本を読む"}));
  EXPECT_EQ(changes, 2);

  delegate.takeNewline = true;
  field.performCommand("insertNewline:");
  EXPECT_EQ(actions, 0);  // the delegate took it
  delegate.takeNewline = false;
  field.performCommand("insertNewline:");
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(delegate.log.mid(3), (QStringList{"insertNewline:", "insertNewline:", "end"}));

  // Real key presses on the line edit travel the same way.
  delegate.log.clear();
  QTest::keyClicks(field.lineEdit(), "x");
  QTest::keyClick(field.lineEdit(), Qt::Key_Escape);
  EXPECT_EQ(delegate.log, (QStringList{"begin", "change 本を読むx", "cancelOperation:", "end"}));

  // A label takes no edits.
  auto label = TextField::labelWithString("Title");
  label->typeText("changed");
  EXPECT_EQ(label->stringValue(), QStringLiteral("Title"));
  EXPECT_FALSE(label->acceptsFirstResponder());
}

// The Edit menu's commands: enabled as the field can do them, and an edit
// made by them is reported as the user's.
TEST(TextField, EditMenuCommandsWorkOnTheFieldAndAreValidated) {
  struct Delegate : TextFieldDelegate {
    QStringList changes;
    void controlTextDidChange(TextField* f) override { changes << f->stringValue(); }
  } delegate;
  TextField field(Rect{0, 0, 120, 22});
  field.setDelegate(&delegate);
  auto enabled = [&](const char* action) {
    MenuItem item(QStringLiteral("x"), Selector(action));
    return field.validateMenuItem(&item).value_or(true);
  };
  EXPECT_FALSE(enabled("copy:"));
  EXPECT_FALSE(enabled("undo:"));
  EXPECT_TRUE(enabled("paste:"));
  field.typeText(QStringLiteral("海の本"));
  ASSERT_TRUE(field.tryToPerform("selectAll:", nullptr));
  EXPECT_TRUE(enabled("copy:"));
  EXPECT_TRUE(enabled("cut:"));
  ASSERT_TRUE(field.tryToPerform("cut:", nullptr));
  EXPECT_EQ(field.stringValue(), QString());
  EXPECT_TRUE(enabled("undo:"));
  ASSERT_TRUE(field.tryToPerform("paste:", nullptr));
  ASSERT_TRUE(field.tryToPerform("paste:", nullptr));
  EXPECT_EQ(field.stringValue(), QStringLiteral("海の本海の本"));
  EXPECT_EQ(delegate.changes.last(), QStringLiteral("海の本海の本"));
  ASSERT_TRUE(field.tryToPerform("undo:", nullptr));
  EXPECT_NE(field.stringValue(), QStringLiteral("海の本海の本"));

  // A label can be neither cut nor pasted into.
  auto label = TextField::labelWithString("Title");
  MenuItem paste(QStringLiteral("Paste"), Selector("paste:"));
  EXPECT_EQ(label->validateMenuItem(&paste), std::optional<bool>(false));
  label->tryToPerform("paste:", nullptr);
  EXPECT_EQ(label->stringValue(), QStringLiteral("Title"));
}

TEST(TextField, SecureAndSearchFields) {
  SecureTextField secret(Rect{0, 0, 120, 22});
  secret.setStringValue("pass");
  EXPECT_EQ(secret.lineEdit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(secret.stringValue(), QStringLiteral("pass"));

  SearchField search(Rect{0, 0, 200, 22});
  QStringList sent;
  search.setActionHandler([&](Control* c) { sent << c->stringValue(); });
  search.typeText("ab");
  EXPECT_TRUE(sent.isEmpty());  // only on Return
  search.performCommand("insertNewline:");
  search.setSendsSearchStringImmediately(true);
  search.typeText("abc");
  search.performCommand("cancelOperation:");  // clears
  EXPECT_EQ(sent, (QStringList{"ab", "abc", ""}));
  EXPECT_TRUE(search.stringValue().isEmpty());
}

TEST(Slider, ContinuousSendsWhileMovingOthersOnRelease) {
  Slider slider(Rect{0, 0, 100, 21});
  slider.setMinValue(0.75);
  slider.setMaxValue(double(1.2f));
  slider.setDoubleValue(5);
  EXPECT_EQ(slider.doubleValue(), double(1.2f));
  std::vector<double> sent;
  slider.setActionHandler([&](Control* c) { sent.push_back(c->doubleValue()); });
  slider.dragTo(0.9, false);
  slider.dragTo(1.0, true);
  EXPECT_EQ(sent, std::vector<double>{1.0});
  slider.setContinuous(true);
  slider.dragTo(0.8, false);
  slider.dragTo(0.85, true);
  EXPECT_EQ(sent.size(), 3u);
  slider.setDoubleValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(slider.doubleValue(), 0.85);
}

TEST(Stepper, StepsClampOrWrapAndSendOnlyOnChange) {
  Stepper stepper(Rect{0, 0, 19, 27});
  stepper.setMinValue(1);
  stepper.setMaxValue(3);
  stepper.setDoubleValue(1);
  int sent = 0;
  stepper.setActionHandler([&](Control*) { ++sent; });
  stepper.stepDown();
  EXPECT_EQ(sent, 0);
  // The upper half steps up.
  stepper.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {9, 20}));
  stepper.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {9, 20}));
  stepper.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {9, 20}));
  EXPECT_EQ(stepper.doubleValue(), 3);
  EXPECT_EQ(sent, 2);
  stepper.setValueWraps(true);
  stepper.stepUp();
  EXPECT_EQ(stepper.doubleValue(), 1);
  stepper.mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {9, 5}));
  EXPECT_EQ(stepper.doubleValue(), 3);
}

TEST(PopUpButton, ItemsSelectionAndActions) {
  PopUpButton popup(Rect{0, 0, 96, 24});
  popup.addItemsWithTitles({"Title", "Author", "Date"});
  popup.itemAtIndex(1)->setTag(7);
  EXPECT_EQ(popup.indexOfSelectedItem(), 0);
  EXPECT_TRUE(popup.selectItemWithTag(7));
  EXPECT_EQ(popup.titleOfSelectedItem(), QStringLiteral("Author"));
  EXPECT_FALSE(popup.selectItemWithTag(99));
  popup.addItemWithTitle("Title");  // moves to the end
  EXPECT_EQ(popup.itemTitles(), (QStringList{"Author", "Date", "Title"}));
  EXPECT_EQ(popup.comboBox()->count(), 3);

  int sent = 0;
  popup.setActionHandler([&](Control*) { ++sent; });
  popup.itemAtIndex(1)->setEnabled(false);
  popup.chooseItemAtIndex(1);
  EXPECT_EQ(sent, 0);
  popup.chooseItemAtIndex(2);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(popup.indexOfSelectedItem(), 2);
  popup.selectItemAtIndex(9);
  EXPECT_EQ(popup.indexOfSelectedItem(), -1);
  EXPECT_TRUE(popup.selectedItem() == nullptr);
}

TEST(ImageView, ScalingAndAlignmentPlaceTheImage) {
  QImage pixels(40, 20, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::red);
  ImageView view(Rect{0, 0, 100, 100});
  view.setImage(Image(pixels));
  const struct {
    ImageScaling scaling;
    ImageAlignment alignment;
    Rect expected;
  } cases[] = {
      {ImageScaling::None, ImageAlignment::Center, {30, 40, 40, 20}},
      {ImageScaling::ProportionallyDown, ImageAlignment::Center, {30, 40, 40, 20}},
      {ImageScaling::ProportionallyUpOrDown, ImageAlignment::Center, {0, 25, 100, 50}},
      {ImageScaling::AxesIndependently, ImageAlignment::Center, {0, 0, 100, 100}},
      {ImageScaling::None, ImageAlignment::TopLeft, {0, 80, 40, 20}},
      {ImageScaling::None, ImageAlignment::BottomRight, {60, 0, 40, 20}},
  };
  for (const auto& c : cases) {
    view.setImageScaling(c.scaling);
    view.setImageAlignment(c.alignment);
    EXPECT_EQ(view.imageRect(), c.expected) << int(c.scaling) << "/" << int(c.alignment);
  }
  view.setFrameSize({20, 20});
  view.setImageScaling(ImageScaling::ProportionallyDown);
  view.setImageAlignment(ImageAlignment::Center);
  EXPECT_EQ(view.imageRect(), (Rect{0, 5, 20, 10}));
  // The drawing lands where imageRect says: red in the middle, clear above.
  const QImage shot = view.imageForBounds();
  EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(10, 2).alpha(), 0);
}

TEST(SmallViews, SpinnerBoxAndTextView) {
  ProgressIndicator spinner(Rect{0, 0, 16, 16});
  EXPECT_FALSE(spinner.isAnimating());
  spinner.startAnimation();
  EXPECT_TRUE(spinner.isAnimating());
  EXPECT_TRUE(zktest::spinUntil([&] { return spinner.phase() != 0; }));
  spinner.stopAnimation();
  EXPECT_FALSE(spinner.isAnimating());

  Box box(Rect{0, 0, 100, 60});
  EXPECT_EQ(box.contentView()->frame(), (Rect{5, 5, 90, 50}));
  box.setBoxType(BoxType::Custom);
  box.setFrameSize({120, 80});
  EXPECT_EQ(box.contentView()->frame(), (Rect{0, 0, 120, 80}));

  TextView text(Rect{0, 0, 200, 100});
  text.setRichText("<p>利用規約 <a href='https://example.com/x'>link</a></p>");
  EXPECT_TRUE(text.string().startsWith(QStringLiteral("利用規約")));
  EXPECT_FALSE(text.isEditable());
}

TEST(OpenPanel, KeepsOnlyFilesOfTheAllowedTypes) {
  const auto dir = zktest::makeTempDir("panel");
  const QString book = QString::fromStdString((dir / "a.ZKNX").string());
  const QString text = QString::fromStdString((dir / "notes.txt").string());
  for (const QString& p : {book, text}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  OpenPanel::setChooser([&](const OpenPanel&) { return QStringList{text, book, "/no/such.zknx"}; });
  OpenPanel panel;
  panel.setAllowedFileTypes({"zknx", "zknpre"});
  panel.setAllowsMultipleSelection(true);
  EXPECT_EQ(panel.runModal(), OpenPanel::ModalResponseOK);
  EXPECT_EQ(panel.URLs(), QStringList{book});
  OpenPanel::setChooser([&](const OpenPanel&) { return QStringList{text}; });
  EXPECT_EQ(panel.runModal(), OpenPanel::ModalResponseCancel);
  EXPECT_TRUE(panel.URLs().isEmpty());
  OpenPanel::setChooser(nullptr);
}

TEST(Alert, EndsOnceWithTheButtonsCode) {
  std::vector<bool> shows;
  Alert::setPresenter([&](Alert& alert, bool show) {
    shows.push_back(show);
    // The user presses the second button as soon as it shows.
    if (show && alert.buttons().size() == 2) QTimer::singleShot(10, [&alert] { alert.buttons()[1]->performClick(); });
  });
  {
    Alert alert;
    alert.setMessageText("Delete the book?");
    alert.setInformativeText("It stays in the trunk room.");
    ASSERT_TRUE(alert.addButtonWithTitle("Delete"));
    alert.addButtonWithTitle("Cancel");
    EXPECT_EQ(alert.buttons()[0]->keyEquivalent(), QStringLiteral("\r"));
    EXPECT_EQ(alert.buttons()[1]->keyEquivalent(), QStringLiteral("\x1b"));
    EXPECT_EQ(alert.runModal(), AlertSecondButtonReturn);
    EXPECT_FALSE(alert.isShown());
  }
  EXPECT_EQ(shows, (std::vector<bool>{true, false}));

  // As a sheet: the completion runs once, also when ended from outside, and
  // an alert without buttons gets "OK".
  Alert sheet;
  sheet.setShowsSuppressionButton(true);
  sheet.suppressionButton()->setState(ControlState::On);
  std::vector<int> responses;
  sheet.beginSheetModalForWindow(nullptr, [&](int r) { responses.push_back(r); });
  ASSERT_EQ(sheet.buttons().size(), 1u);
  EXPECT_EQ(sheet.buttons()[0]->title(), QStringLiteral("OK"));
  sheet.endWithResponse(AlertThirdButtonReturn);
  sheet.endWithResponse(AlertFirstButtonReturn);
  sheet.buttons()[0]->performClick();
  EXPECT_EQ(responses, std::vector<int>{AlertThirdButtonReturn});
  EXPECT_EQ(sheet.suppressionButton()->state(), ControlState::On);
  EXPECT_FALSE(sheet.addButtonWithTitle("2") == nullptr);
  EXPECT_FALSE(sheet.addButtonWithTitle("3") == nullptr);
  EXPECT_EQ(sheet.addButtonWithTitle("4"), nullptr);
  Alert::setPresenter(nullptr);
}

// A long message or informative text wraps at the alert's width and the
// alert grows to show it whole, rather than cutting it at the edge.
TEST(Alert, LongTextsWrapAndTheAlertGrowsToShowThem) {
  const QString sentence = QStringLiteral("The trunk room is not available at the moment. Please try again later.");
  auto heightWith = [](const QString& message, const QString& informative) {
    Alert alert;
    alert.setMessageText(message);
    alert.setInformativeText(informative);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.layout();
    EXPECT_EQ(alert.contentView()->frame().width(), Alert::kWidth);
    for (QLabel* label : alert.contentView()->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      EXPECT_LE(label->mapTo(alert.contentView(), QPoint(label->width(), 0)).x(), int(Alert::kWidth));
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
    return alert.contentView()->frame().height();
  };
  const double oneLine = heightWith(QStringLiteral("Done."), QString());
  const double wrapped = heightWith(sentence, QString());
  EXPECT_GT(wrapped, oneLine + 10);
  EXPECT_GT(heightWith(sentence, sentence + QStringLiteral(" ") + sentence), wrapped + 20);
}

TEST(Popover, PointsAtTheAnchorAndClosesOnce) {
  Screen::setFrameOverride(Rect{0, 0, 1440, 900});
  View root(Rect{100, 100, 400, 300});
  auto* button = root.addSubview(std::make_unique<View>(Rect{300, 250, 37, 24}));
  struct Content : ViewController {
    int appeared = 0, disappeared = 0;
    void loadView() override { setView(std::make_unique<View>(Rect{0, 0, 240, 160})); }
    void viewWillAppear() override { ++appeared; }
    void viewDidDisappear() override { ++disappeared; }
  };
  auto content = std::make_shared<Content>();
  Popover popover;
  popover.setBehavior(PopoverBehavior::Transient);
  popover.setContentViewController(content);
  EXPECT_EQ(popover.contentSize(), (Size{240, 160}));
  int closes = 0;
  popover.setDidClose([&] { ++closes; });
  popover.showRelativeToRect(button->bounds(), button, RectEdge::MinY);
  EXPECT_TRUE(popover.isShown());
  // Below the button: the anchor is the button in screen coordinates
  // (without a window, those of the root's frame).
  EXPECT_EQ(popover.positioningRect(), (Rect{400, 350, 37, 24}));
  EXPECT_EQ(popover.frame(), (Rect{418.5 - 120, 350 - 11 - 160, 240, 160}));
  // Above it when there is room; below when the top of the screen is near.
  popover.showRelativeToRect({0, 0, 1, 1}, button, RectEdge::MaxY);
  EXPECT_EQ(popover.frame().origin.y, 350 + 1 + 11);
  Screen::setFrameOverride(Rect{0, 0, 1440, 400});
  popover.showRelativeToRect({0, 0, 1, 1}, button, RectEdge::MaxY);
  EXPECT_EQ(popover.frame().origin.y, 350 - 11 - 160);
  EXPECT_EQ(content->appeared, 1);
  popover.close();
  popover.close();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(content->disappeared, 1);
  Screen::setFrameOverride(std::nullopt);
}

TEST(TextField, LabelsMeasureTheirText) {
  struct Fixed : TextMeasurer {
    double width(const QString& text, const Font&) const override { return 7.5 * double(text.size()); }
    double ascent(const Font&) const override { return 12; }
    double descent(const Font&) const override { return 3.2; }
    double leading(const Font&) const override { return 0; }
  } fixed;
  ScopedTextMeasurer guard(fixed);
  auto label = TextField::labelWithString("Books");
  EXPECT_EQ(label->intrinsicContentSize(), (Size{38 + 4, 16}));
  label->setStringValue("");
  EXPECT_EQ(label->intrinsicContentSize(), (Size{4, 16}));
  TextField field;
  EXPECT_EQ(field.intrinsicContentSize(), (Size{ViewNoIntrinsicMetric, 22}));
}

/*
 * Checks the shelf and viewer pages of the settings window, plus title widths on all four pages.
 * Each test builds its own controller, and both it and the test read and write the same store of
 * defaults. Tests of opening state must therefore write the store before they build the
 * controller. Tests of actions build it first, click or type, then compare the control, the stored
 * value and the notification that was posted. Two tests read the store from inside an observer,
 * because there the order of writing and announcing is what matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsWindowController.h"
#include "app/settings/SettingsFixture.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "library/ZKNBookManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextField.h"
#include "platform/graphics/Text.h"
#include "textreader/ZKLiteralBookView.h"

using platform::Rect;

namespace {

class SettingsPages : public settingstest::SettingsTest {};

TEST_F(SettingsPages, ShelfAndViewerFramesAsBuilt) {
  ZKSettingsWindowController s;
  // Turns a control's present frame into the coordinates of a page 503 high, so the expected
  // numbers don't depend on the height the page ended up with. On a page 505 high, top is 2, and a
  // control now at y 20 is reported at 18.
  auto built = [&](qint64 page, platform::View* v) {
    const Rect r = v->frame();
    const double top = s.tabView()->viewOfItem(page)->frame().height() - 503;
    return Rect{r.minX(), r.minY() - top, r.width(), r.height()};
  };
  // The boxes run downward in steps of 20: type 1 sits at 464, type 2 at 444 and type 8 at 324.
  for (qint64 type = 1; type <= 8; ++type)
    EXPECT_EQ(built(1, s.filterCheckButton(type)), (Rect{222, 464 - 20.0 * double(type - 1), 277, 18}));
  EXPECT_EQ(built(1, s.stackCheckButton()), (Rect{222, 294, 277, 18}));
  const std::pair<platform::View*, Rect> viewer[] = {
      {s.loupeSizesMatrix(), {160, 465, 248, 18}},       {s.scaleField(), {160, 435, 41, 22}},
      {s.scaleStepper(), {222, 432, 19, 27}},            {s.autoDurationField(), {160, 381, 41, 22}},
      {s.autoDurationStepper(), {230, 378, 19, 27}},     {s.autoPlaySoundButton(), {277, 330, 122, 19}},
      {s.markerColorsMatrix(), {277, 239, 230, 18}},     {s.markerColorsImageView(2), {447, 238, 40, 20}},
      {s.bookmarkView(), {160, 131, 76, 76}},            {s.brightnessSlider(), {189, 84, 233, 21}},
      {s.visibleThumbnailCheckButton(), {158, 52, 341, 18}}, {s.conditionSyncCheckButton(), {158, 18, 341, 18}}};
  for (const auto& [view, frame] : viewer) EXPECT_EQ(built(2, view), frame);
}

// With this platform's fonts every label, check box and radio title fits
// its frame on every page: nothing is cut ("Midiun", "se", "…on t").
TEST_F(SettingsPages, NoTitleIsCutOnAnyPage) {
  ZKSettingsWindowController s;
  const platform::TextMeasurer& m = platform::TextMeasurer::current();
  // A std::function is used because the lambda calls itself by name to go down into subviews,
  // which a lambda held in a plain auto variable cannot do.
  std::function<void(platform::View*, const char*)> walk = [&](platform::View* v, const char* page) {
    // Only fixed labels are measured. Editable or bezeled fields hold values, whose text may be
    // longer than the field. The half point allowed below absorbs fractions in the measured width.
    if (auto* field = dynamic_cast<platform::TextField*>(v); field && !field->isEditable() && !field->isBezeled()) {
      EXPECT_LE(field->intrinsicContentSize().width, field->frame().width() + 0.5)
          << page << ": \"" << field->stringValue().toStdString() << "\"";
    }
    // Push buttons and untitled boxes are passed over. For the rest the title width is rounded up
    // and 22 is added for the space beside it: a title 100.2 wide counts as 101 + 22 = 123 and
    // needs a frame of at least 122.5.
    if (auto* button = dynamic_cast<platform::Button*>(v);
        button && (button->buttonType() == platform::ButtonType::Switch ||
                   button->buttonType() == platform::ButtonType::Radio) && !button->title().isEmpty()) {
      EXPECT_LE(std::ceil(m.width(button->title(), button->font())) + 22, button->frame().width() + 0.5)
          << page << ": \"" << button->title().toStdString() << "\"";
    }
    for (platform::View* sub : v->subviews()) walk(sub, page);
  };
  const char* names[] = {"general", "shelf", "viewer", "cloud"};
  for (qint64 page = 0; page < 4; ++page) walk(s.tabView()->viewOfItem(page), names[page]);
}

// The values go into the store before the controller exists, so what the controls show below is
// what construction read from it. A value written later would not test that.
TEST_F(SettingsPages, InitialStatesFollowTheStore) {
  defaults().setInteger(2, QStringLiteral("ZK loupe size"));
  defaults().setInteger(7, ZKMarkerColorKey);  // outside 0 to 2
  defaults().setBool(false, QStringLiteral("ZK auto play sound"));
  defaults().setBool(false, ZKDisplayMarkerKey);
  // This key holds the opposite of its box: true means hidden, so box 3 must come up off while box
  // 2, whose key is left alone, stays on.
  defaults().setBool(true, QStringLiteral("zkn unread folder invisible"));
  defaults().setInteger(5, QStringLiteral("ZK scale amount"));
  ZKSettingsWindowController s;
  EXPECT_EQ(s.loupeSizesMatrix()->selectedColumn(), 2);
  // The stored 7 has no column, so the matrix falls back to column 0. The fallback is for display
  // only: the next line makes sure that opening the window does not overwrite the stored number.
  EXPECT_EQ(s.markerColorsMatrix()->selectedColumn(), 0);
  EXPECT_EQ(defaults().integerForKey(ZKMarkerColorKey), 7);  // written nothing
  EXPECT_FALSE(s.autoPlaySoundButton()->isEnabled());
  // This test stores no brightness, so the slider must come up at its full value of 1.0.
  EXPECT_EQ(s.brightnessSlider()->doubleValue(), 1.0);
  EXPECT_EQ(s.visibleThumbnailCheckButton()->state(), 0);
  EXPECT_FALSE(s.markerColorsMatrix()->isEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.markerColorsImageView(i)->isEnabled());
  EXPECT_EQ(s.filterCheckButton(3)->state(), 0);
  EXPECT_EQ(s.filterCheckButton(2)->state(), 1);
  EXPECT_EQ(s.scaleField()->stringValue(), QStringLiteral("5"));
  EXPECT_EQ(s.scaleStepper()->integerValue(), 5);
}

TEST_F(SettingsPages, FilterBoxesWriteTheLibraryAndAnnounce) {
  ZKSettingsWindowController s;
  Recorder filter(ZKSettingsWindowControllerDidChangeFilterVisibilityNotification);
  for (qint64 type = 1; type <= 8; ++type) {
    SCOPED_TRACE(type);
    // The state before the click is read rather than assumed, so the test only demands that a
    // click flips it, whichever way the folder started.
    const bool was = ZKNBookManager::isFilterFolderVisible(type);
    s.filterCheckButton(type)->performClick();
    EXPECT_EQ(ZKNBookManager::isFilterFolderVisible(type), !was);
    // One click must post exactly one notification, so after the box for type 3 the count is 3. It
    // is an ASSERT because the lines below call back(), which is undefined on an empty list.
    ASSERT_EQ(filter.seen.size(), size_t(type));
    const QVariantMap info = filter.seen.back().userInfo;
    EXPECT_EQ(filter.seen.back().object, &s);
    EXPECT_EQ(info.value(QStringLiteral("filterFolderType")).toLongLong(), type);
    EXPECT_FALSE(info.value(QStringLiteral("isPublish")).toBool());
    EXPECT_EQ(info.value(QStringLiteral("visible")).toBool(), !was);
  }
  EXPECT_TRUE(defaults().boolForKey(QStringLiteral("zkn unread folder invisible")));
}

TEST_F(SettingsPages, StackingIsWrittenBeforeItIsAnnouncedAndFollowsTheShelf) {
  ZKSettingsWindowController s;
  std::vector<bool> seenValue;
  Recorder stack(ZKSettingsWindowControllerDidChangeStackBrowseNotification);
  // The observer reads the store while the notification is being delivered. Had the controller
  // announced first and written afterwards, the first click would record the old value and the
  // list would not be true, false.
  platform::NotificationCenter::defaultCenter().addObserver(
      &seenValue, ZKSettingsWindowControllerDidChangeStackBrowseNotification, nullptr,
      [&](const platform::Notification&) { seenValue.push_back(defaults().boolForKey(ZKBrowseStackingKey)); });
  s.stackCheckButton()->performClick();
  s.stackCheckButton()->performClick();
  // The observer is registered under the address of seenValue and captures it by reference, so it
  // has to be removed before that local goes away.
  platform::NotificationCenter::defaultCenter().removeObserver(&seenValue);
  EXPECT_EQ(seenValue, (std::vector<bool>{true, false}));
  // The key is changed behind the controller's back, as the shelf could do. Once the window is
  // shown and made main, the box must have caught up with the store.
  defaults().setBool(true, ZKBrowseStackingKey);
  s.settingsWindow()->orderFront();
  s.settingsWindow()->makeMainWindow();
  EXPECT_EQ(s.stackCheckButton()->state(), 1);
  s.settingsWindow()->orderOut();
}

TEST_F(SettingsPages, ViewerActionsWriteTheirKeysAndAnnounce) {
  ZKSettingsWindowController s;
  Recorder loupe(ZKPreferencesLoupeSizeChangedNotification);
  s.loupeSizesMatrix()->clickCellAtRow(0, 2);
  EXPECT_EQ(defaults().integerForKey(QStringLiteral("ZK loupe size")), 2);
  // A second click on the column already chosen changes nothing, so the count below stays at 1.
  s.loupeSizesMatrix()->clickCellAtRow(0, 2);
  EXPECT_EQ(loupe.seen.size(), 1u);

  Recorder marker(ZKSettingsWindowControllerDidChangeDisplayMarkerNotification);
  // Setting the state first makes the click's result certain: on becomes off. The count of 1
  // further down also shows that setState by itself announces nothing.
  s.markerCheckButton()->setState(1);
  s.markerCheckButton()->performClick();
  EXPECT_FALSE(defaults().boolForKey(ZKDisplayMarkerKey));
  ASSERT_EQ(marker.seen.size(), 1u);
  // This notification carries no sender, unlike the filter one, which carries the controller. An
  // observer that filters on the controller would miss it.
  EXPECT_EQ(marker.seen[0].object, nullptr);
  // Switching the marker off disables the colour matrix and dims its label to 0.5. Switching it on
  // again must undo both, down to the colour images.
  EXPECT_FALSE(s.markerColorsMatrix()->isEnabled());
  EXPECT_EQ(s.markerColorsField()->alphaValue(), 0.5);
  s.markerCheckButton()->performClick();
  EXPECT_TRUE(s.markerColorsImageView(1)->isEnabled());
  EXPECT_EQ(s.markerColorsField()->alphaValue(), 1.0);

  Recorder color(ZKLiteralMarkerColorChangedNotification);
  s.markerColorsMatrix()->clickCellAtRow(0, 1);
  EXPECT_EQ(defaults().integerForKey(ZKMarkerColorKey), 1);
  EXPECT_EQ(color.seen.size(), 1u);

  s.autoPlaySoundCheckButton()->setState(1);
  s.autoPlaySoundCheckButton()->performClick();
  EXPECT_FALSE(s.autoPlaySoundButton()->isEnabled());
  s.autoPlaySoundCheckButton()->performClick();
  EXPECT_TRUE(s.autoPlaySoundButton()->isEnabled());
  EXPECT_TRUE(ZKPreferences::sharedPreferences().autoPlaySound());

  s.visibleThumbnailCheckButton()->performClick();
  EXPECT_TRUE(defaults().boolForKey(ZKViewerThumbnailbarVisibleKey));
  const bool loop = ZKPreferences::sharedPreferences().autoLoop();
  s.autoLoopCheckButton()->performClick();
  EXPECT_EQ(ZKPreferences::sharedPreferences().autoLoop(), !loop);
}

TEST_F(SettingsPages, TypedNumbersAreClampedAndTheSteppersFollow) {
  ZKSettingsWindowController s;
  struct Case {
    platform::TextField* field;
    platform::Stepper* stepper;
    const char* typed;
    const char* shown;
    // The scale is held to 1 to 20 and the duration to 1 to 999. Order matters: "x" follows a
    // stored 20 and "-4" a stored 999, so ending at 1 proves that bad input goes to the lower
    // bound and does not keep the previous number.
    qint64 stored;
  } cases[] = {{s.scaleField(), s.scaleStepper(), "0", "1", 1},
               {s.scaleField(), s.scaleStepper(), "25", "20", 20},
               {s.scaleField(), s.scaleStepper(), "x", "1", 1},
               {s.autoDurationField(), s.autoDurationStepper(), "1000", "999", 999},
               {s.autoDurationField(), s.autoDurationStepper(), "-4", "1", 1},
               {s.autoDurationField(), s.autoDurationStepper(), "15", "15", 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    c.field->setStringValue(QString::fromLatin1(c.typed));
    // The test delivers the text change itself. This call must correct the field, move the stepper
    // and store the number, all before it returns.
    s.controlTextDidChange(c.field);
    EXPECT_EQ(c.field->stringValue(), QString::fromLatin1(c.shown));
    EXPECT_EQ(c.stepper->integerValue(), c.stored);
    const qint64 stored = c.field == s.scaleField() ? ZKPreferences::sharedPreferences().scaleAmount()
                                                    : ZKPreferences::sharedPreferences().autoDuration();
    EXPECT_EQ(stored, c.stored);
  }
  // Now the other direction: the stepper is moved and its action called by hand, and the field
  // must follow. A further step up from 20 stays at 20, so the stepper keeps the same upper bound
  // as the field.
  s.scaleStepper()->setIntegerValue(20);
  s.scaleStepped(nullptr);
  EXPECT_EQ(s.scaleField()->stringValue(), QStringLiteral("20"));
  s.scaleStepper()->stepUp();
  EXPECT_EQ(s.scaleStepper()->integerValue(), 20);
}

TEST_F(SettingsPages, BrightnessButtonsStoreTheBoundsBeforeAnnouncing) {
  ZKSettingsWindowController s;
  std::vector<std::pair<float, float>> seen;  // stored, "value"
  platform::NotificationCenter::defaultCenter().addObserver(
      &seen, ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification, nullptr,
      [&](const platform::Notification& n) {
        // Each pair holds the stored brightness as it stands during delivery and the value sent
        // along. They agree only if the store was written before the notification went out: 0.3
        // for the minimum button, 1.0 for the maximum.
        seen.emplace_back(defaults().floatForKey(ZKBrightnessValueKey), n.userInfo.value(QStringLiteral("value")).toFloat());
      });
  s.brightnessMinButtonSelected(nullptr);
  s.brightnessMaxButtonSelected(nullptr);
  platform::NotificationCenter::defaultCenter().removeObserver(&seen);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(0.3f, 0.3f));
  EXPECT_EQ(seen[1], std::make_pair(1.0f, 1.0f));
}

}  // namespace

// The Shelf and Viewer pages of the preferences window and their actions.
#include "app/ZKSettingsWindowController.h"

#include "app/ZKPrefAutoPlaySoundSelectWindowController.h"
#include "app/ZKPrefSelectBookmarkWindowController.h"
#include "app/ZKSettingsControls.h"
#include "cloud/ZKNSyncManager.h"
#include "cloud/sync/ZKNSyncManagerImpl.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderDefaults.h"
#include "library/ZKNBookManager.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/TextView.h"
#include "shelf/ZKImageButton.h"
#include "shelf/ZKShelfText.h"
#include "textreader/ZKLiteralBookView.h"

using platform::Rect;
namespace C = ZKSettingsControls;

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
int stateOf(bool on) { return on ? platform::ControlState::On : platform::ControlState::Off; }
bool isOn(const platform::Button* button) { return button->state() == platform::ControlState::On; }

// With no trunk manager the answer is false, so folder editing is told there are no login
// parameters.
bool hasLoginParameters() {
  auto trunk = ZKNTrunkManager::sharedManager();
  return trunk && trunk->hasLoginParameters();
}

// The lower bound is fixed at 1, the same floor typedNumber applies to the text field beside the
// stepper. Wrapping is off, so a click at the upper bound does not jump back to 1.
std::unique_ptr<platform::Stepper> stepper(const Rect& frame, double upper, double value, platform::Responder* target,
                                           const char* action) {
  auto s = std::make_unique<platform::Stepper>(frame);
  s->setMinValue(1);
  s->setMaxValue(upper);
  s->setIncrement(1);
  s->setValueWraps(false);
  s->setContinuous(true);
  s->setDoubleValue(value);
  s->setTarget(target);
  s->setAction(platform::Selector(action));
  s->setAutoresizingMask(C::kTopLeft);
  return s;
}

// A stored column outside 0 to 2 selects column 0.
qint64 column(qint64 stored) { return stored >= 0 && stored <= 2 ? stored : 0; }

}  // namespace

// ---- Shelf page -------------------------------------------------------------------------------

void ZKSettingsWindowController::buildShelfPage(platform::View* page) {
  // The row order is a contract: row i stands for filter type i + 1, and the handler named in the
  // row passes that same number. The unread row is at index 2, and unreadCheckButtonSelected
  // passes 3. Moving a row without changing its handler would show one folder's visibility and
  // edit another's.
  static const struct {
    const char* title;
    const char* action;
  } filters[] = {{"folder name recent download", "recentDownloadCheckButtonSelected:"},
                 {"folder name recent", "recentCheckButtonSelected:"},
                 {"folder name unread", "unreadCheckButtonSelected:"},
                 {"folder name readend", "readEndCheckButtonSelected:"},
                 {"folder name trial", "trialCheckButtonSelected:"},
                 {"folder name download", "downloadCheckButtonSelected:"},
                 {"folder name recent buy", "recentBuyCheckButtonSelected:"},
                 {"folder name local", "localCheckButtonSelected:"}};
  page->addSubview(C::label(Rect{18, 466, 200, 17}, C::text("Filters:"), 13, true));
  // Each box sits 20 below the one before, so the eighth is at 464 - 140 = 324, just above the
  // separator at 315. A ninth would land at 304, under that line.
  for (qint64 i = 0; i < 8; ++i) {
    auto box = C::checkBox(Rect{222, 464 - 20.0 * double(i), 277, 18},
                           C::text(QString::fromLatin1(filters[i].title), QStringLiteral("BookManager")), this,
                           filters[i].action);
    box->setState(stateOf(ZKNBookManager::isFilterFolderVisible(i + 1)));
    // The page takes ownership of the box; the member only refers to it, so that
    // filterCheckButtonSelected can read its state later.
    filterCheckButtons_[i] = page->addSubview(std::move(box));
  }
  page->addSubview(C::separator(315));
  page->addSubview(C::label(Rect{18, 295, 200, 17}, C::text("Visibility:"), 13, true));
  auto stack = C::checkBox(Rect{222, 294, 277, 18}, C::text("Stack"), this, "stackCheckButtonSelected:");
  stack->setState(stateOf(defaults().boolForKey(ZKBrowseStackingKey)));
  stackCheckButton_ = page->addSubview(std::move(stack));
  auto note = C::wrappingLabel(Rect{222, 236, 277, 56}, C::text("Stack Message"), 11);
  note->setTextColor(platform::Color::darkGray());
  page->addSubview(std::move(note));
}

// Types 1 to 8 map to slots 0 to 7; 0, 9 or a negative type gives null.
platform::Button* ZKSettingsWindowController::filterCheckButton(qint64 type) const {
  return type >= 1 && type <= 8 ? filterCheckButtons_[type - 1] : nullptr;
}

// The new visibility is taken from the box, which has already changed state when its action
// arrives. isOn needs a real box, so type has to be within 1 to 8, as it is in the eight handlers
// below.
void ZKSettingsWindowController::filterCheckButtonSelected(qint64 type) {
  editFilterFolderType(type, false, isOn(filterCheckButton(type)));
}

void ZKSettingsWindowController::recentDownloadCheckButtonSelected(QObject*) { filterCheckButtonSelected(1); }
void ZKSettingsWindowController::recentCheckButtonSelected(QObject*) { filterCheckButtonSelected(2); }
void ZKSettingsWindowController::unreadCheckButtonSelected(QObject*) { filterCheckButtonSelected(3); }
void ZKSettingsWindowController::readEndCheckButtonSelected(QObject*) { filterCheckButtonSelected(4); }
void ZKSettingsWindowController::trialCheckButtonSelected(QObject*) { filterCheckButtonSelected(5); }
void ZKSettingsWindowController::downloadCheckButtonSelected(QObject*) { filterCheckButtonSelected(6); }
void ZKSettingsWindowController::recentBuyCheckButtonSelected(QObject*) { filterCheckButtonSelected(7); }
void ZKSettingsWindowController::localCheckButtonSelected(QObject*) { filterCheckButtonSelected(8); }

// The change is made between startFolderEditing and endFolderEditing. With no shared manager those
// two calls are skipped, yet the visibility is still set, because the setters are static. When
// isPublish is true, type plays no part in choosing the folder but still travels in the
// notification.
void ZKSettingsWindowController::editFilterFolderType(qint64 type, bool isPublish, bool visible) {
  auto manager = ZKNBookManager::sharedManager();
  if (manager) manager->startFolderEditing(hasLoginParameters());
  if (isPublish) ZKNBookManager::setPublishFolderVisible(visible);
  else ZKNBookManager::setFilterFolder(type, visible);
  if (manager) manager->endFolderEditing(hasLoginParameters());
  // Posted after the editing has ended, so an observer that asks ZKNBookManager gets the new
  // visibility.
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidChangeFilterVisibilityNotification, this,
      {{QStringLiteral("filterFolderType"), type},
       {QStringLiteral("isPublish"), isPublish},
       {QStringLiteral("visible"), visible}});
}

void ZKSettingsWindowController::stackCheckButtonSelected(QObject*) {
  // The shelf reads the key when told, so it is written first.
  defaults().setBool(isOn(stackCheckButton_), ZKBrowseStackingKey);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidChangeStackBrowseNotification, this);
}

// ---- Viewer page ------------------------------------------------------------------------------------

void ZKSettingsWindowController::buildViewerPage(platform::View* page) {
  // Controls start from two stores: ZKPreferences for loupe, scale, auto play, preview and
  // bookmark, and the user defaults for marker, brightness and thumbnails. The handlers further
  // down write to the same store their control was read from, so the two sides have to be changed
  // together.
  ZKPreferences& prefs = preferences();
  auto label = [&](const Rect& frame, const QString& text) { page->addSubview(C::label(frame, text, 13, true)); };

  label(Rect{18, 466, 136, 17}, C::text("Scale of Loupe:"));
  // Cells share the matrix's width so that their titles show.
  auto loupe = std::make_unique<ZKRadioMatrix>(Rect{160, 465, 248, 18}, 1, 3, platform::Size{80, 18},
                                               platform::Size{4, 2});
  const char* loupeTitles[] = {"Large", "Midium", "Small"};
  for (qint64 c = 0; c < 3; ++c) loupe->cellAt(0, c)->setTitle(C::text(loupeTitles[c]));
  // The stored loupe size is the column number itself, so the order of the titles and the stored
  // values belong together. A stored 5 would select column 0.
  loupe->selectCellAtRow(0, column(prefs.loupeSize()));
  loupe->setTarget(this);
  loupe->setAction(platform::Selector("loupeSizesMatrixSelected:"));
  loupeSizesMatrix_ = page->addSubview(std::move(loupe));

  label(Rect{18, 438, 136, 17}, C::text("Step of Scale Factor:"));
  auto scale = C::numberField(Rect{160, 435, 41, 22});
  scale->setStringValue(QString::number(quint64(prefs.scaleAmount())));
  // Typed edits come back through controlTextDidChange, which tells fields apart by pointer, so
  // scaleField_ has to refer to this very field.
  scale->setDelegate(this);
  scaleField_ = page->addSubview(std::move(scale));
  page->addSubview(C::label(Rect{203, 437, 18, 17}, QStringLiteral("%")));
  // The limit 20 has to stay equal here, in the 1~20 hint and in the typedNumber call of
  // controlTextDidChange; otherwise typing and stepping would allow different ranges. The same
  // goes for 999 in the duration controls.
  scaleStepper_ = page->addSubview(stepper(Rect{222, 432, 19, 27}, 20, double(prefs.scaleAmount()), this, "scaleStepped:"));
  page->addSubview(C::label(Rect{244, 438, 37, 14}, QStringLiteral("1~20"), 9));
  page->addSubview(C::separator(414));

  label(Rect{18, 383, 136, 17}, C::text("Auto Play:"));
  auto duration = C::numberField(Rect{160, 381, 41, 22});
  duration->setStringValue(QString::number(quint64(prefs.autoDuration())));
  duration->setDelegate(this);
  autoDurationField_ = page->addSubview(std::move(duration));
  page->addSubview(C::label(Rect{203, 383, 28, 17}, C::text("sec")));
  autoDurationStepper_ = page->addSubview(
      stepper(Rect{230, 378, 19, 27}, 999, double(prefs.autoDuration()), this, "autoDurationStepped:"));
  page->addSubview(C::label(Rect{252, 384, 44, 14}, QStringLiteral("1~999"), 9));
  auto loop = C::checkBox(Rect{158, 351, 100, 18}, C::text("Looping"), this, "autoLoopCheckButtonSelected:");
  loop->setState(stateOf(prefs.autoLoop()));
  autoLoopCheckButton_ = page->addSubview(std::move(loop));
  auto sound = C::checkBox(Rect{158, 331, 118, 18}, C::text("Play Sounds"), this, "autoPlaySoundCheckButtonSelected:");
  sound->setState(stateOf(prefs.autoPlaySound()));
  autoPlaySoundCheckButton_ = page->addSubview(std::move(sound));
  auto soundButton = C::pushButton(Rect{277, 330, 122, 19}, C::text("Setting for Sounds"), this,
                                   "autoPlaySoundButtonSelected:");
  soundButton->setEnabled(prefs.autoPlaySound());
  autoPlaySoundButton_ = page->addSubview(std::move(soundButton));
  page->addSubview(C::separator(315));

  auto preview = C::checkBox(Rect{158, 284, 341, 18}, C::text("Show Large Image"), this,
                             "imagePreviewCheckButtonSelected:");
  preview->setState(stateOf(prefs.imagePreview()));
  imagePreviewCheckButton_ = page->addSubview(std::move(preview));
  auto marker = C::checkBox(Rect{158, 264, 341, 18}, C::text("Marker"), this, "markerCheckButtonSelected:");
  marker->setState(stateOf(defaults().boolForKey(ZKDisplayMarkerKey)));
  markerCheckButton_ = page->addSubview(std::move(marker));
  markerColorsField_ = page->addSubview(C::label(Rect{18, 240, 253, 17}, C::text("Color of Markers:"), 13, true));
  auto colors = std::make_unique<ZKRadioMatrix>(Rect{277, 239, 230, 18}, 1, 3, platform::Size{70, 18},
                                                platform::Size{4, 2});
  colors->selectCellAtRow(0, column(defaults().integerForKey(ZKMarkerColorKey)));
  colors->setTarget(this);
  colors->setAction(platform::Selector("markerColorsMatrixSelected:"));
  markerColorsMatrix_ = page->addSubview(std::move(colors));
  const char* swatchNames[] = {"textmarker_r", "textmarker_b", "textmarker_y"};
  // The matrix cells get no titles here; the swatches mark the columns instead, so their order has
  // to follow the column numbers stored under ZKMarkerColorKey. They are separate views at fixed
  // positions, from 302 to 447 + 40 = 487, inside the matrix's span of 277 to 507, so moving the
  // matrix means moving them too.
  const double swatchX[] = {302, 373, 447};
  for (int i = 0; i < 3; ++i) {
    auto swatch = std::make_unique<platform::ImageView>(Rect{swatchX[i], 238, 40, 20});
    swatch->setImage(zkShelfImage(QString::fromLatin1(swatchNames[i])));
    swatch->setAutoresizingMask(C::kTopLeft);
    swatches_[i] = page->addSubview(std::move(swatch));
  }
  // Has to wait until the check box, matrix, heading and all three swatches exist, because it
  // reads the first and changes the others through their members.
  updateMarkerCheckButtton();
  page->addSubview(C::separator(220));

  label(Rect{18, 190, 130, 17}, C::text("Bookmark:"));
  auto bookmarkView = std::make_unique<platform::View>(Rect{160, 131, 76, 76});
  bookmarkView->setAutoresizingMask(C::kTopLeft);
  auto imageButton = std::make_unique<ZKImageButton>(bookmarkView->bounds());
  imageButton->setTarget(this);
  imageButton->setAction(platform::Selector("bookmarkImageButtonSelected:"));
  // The button is added while bookmarkView is still held here; after the std::move below, that
  // pointer is empty. showBookmarkImage also needs this member to be set.
  bookmarkImageButton_ = bookmarkView->addSubview(std::move(imageButton));
  bookmarkView_ = page->addSubview(std::move(bookmarkView));
  showBookmarkImage();
  // Sends the same action as a click on the picture, so both open the same sheet.
  page->addSubview(C::pushButton(Rect{244, 188, 122, 19}, C::text("Select Bookmark..."), this,
                                 "bookmarkImageButtonSelected:"));
  page->addSubview(C::separator(114));

  label(Rect{18, 87, 130, 17}, C::text("Brightness:"));
  auto imageButtonOf = [&](const Rect& frame, const char* image, const char* action) {
    auto b = std::make_unique<platform::Button>(frame);
    b->setImage(zkShelfImage(QString::fromLatin1(image)));
    b->setTarget(this);
    b->setAction(platform::Selector(action));
    b->setAutoresizingMask(C::kTopLeft);
    page->addSubview(std::move(b));
  };
  imageButtonOf(Rect{160, 78, 23, 32}, "icon_brightness_min", "brightnessMinButtonSelected:");
  imageButtonOf(Rect{428, 78, 23, 32}, "icon_brightness_max", "brightnessMaxButtonSelected:");
  auto slider = std::make_unique<platform::Slider>(Rect{189, 84, 233, 21});
  // The lower bound is the float 0.3 widened to double, about 0.30000001. brightnessSliderChanged
  // stores a float, and a stored minimum widens back to exactly this bound; a double 0.3 would
  // leave the two slightly apart.
  slider->setMinValue(double(0.3f));
  slider->setMaxValue(1.0);
  slider->setContinuous(true);
  // A missing key means full brightness, so its presence is tested before it is read: no key gives
  // 1.0, a stored 0.5 gives 0.5.
  slider->setDoubleValue(defaults().containsObjectForKey(ZKBrightnessValueKey)
                             ? double(defaults().floatForKey(ZKBrightnessValueKey))
                             : 1.0);
  slider->setTarget(this);
  slider->setAction(platform::Selector("brightnessSliderChanged:"));
  slider->setAutoresizingMask(C::kTopLeft);
  brightnessSlider_ = page->addSubview(std::move(slider));

  label(Rect{18, 53, 130, 17}, C::text("Visibility:"));
  auto thumbnails = C::checkBox(Rect{158, 52, 341, 18}, C::text("Show Thumbnail of Page Slider"), this,
                                "visibleThumbnailCheckButtonSelected:");
  thumbnails->setState(stateOf(defaults().boolForKey(ZKViewerThumbnailbarVisibleKey)));
  visibleThumbnailCheckButton_ = page->addSubview(std::move(thumbnails));
  label(Rect{18, 19, 130, 17}, C::text("Condition Sync Title") + QStringLiteral(":"));
  auto sync = C::checkBox(Rect{158, 18, 341, 18}, C::text("Condition Sync"), this, nullptr);
  // Through the sync manager, which stores the default on its first read.
  const auto syncManager = ZKNSyncManager::sharedManager();
  const QString& key = ZKNSyncManagerImpl::ConditionSyncKey;
  // Without a sync manager the defaults are read directly and a missing key counts as on: no key
  // gives on, a stored false gives off, a stored true gives on.
  sync->setState(stateOf(syncManager ? syncManager->isConditionSync()
                                     : !defaults().containsObjectForKey(key) || defaults().boolForKey(key)));
  conditionSyncCheckButton_ = page->addSubview(std::move(sync));
}

void ZKSettingsWindowController::loupeSizesMatrixSelected(QObject*) {
  preferences().setLoupeSize(loupeSizesMatrix_->selectedColumn());
}

// The field shows the value read back from the preferences, not the stepper's own number, so it is
// right even if the setter adjusts what it is given. typedNumber does the same in the other
// direction.
void ZKSettingsWindowController::scaleStepped(QObject*) {
  preferences().setScaleAmount(scaleStepper_->integerValue());
  scaleField_->setStringValue(QString::number(quint64(preferences().scaleAmount())));
}

void ZKSettingsWindowController::autoDurationStepped(QObject*) {
  preferences().setAutoDuration(autoDurationStepper_->integerValue());
  autoDurationField_->setStringValue(QString::number(quint64(preferences().autoDuration())));
}

// Pulls the typed number into 1 to upper, stores it and brings the stepper in line. In the scale
// field 0 becomes 1 and 25 becomes 20, in the visible text as well as in the preference. The scale
// flag picks the preference, so it has to match the field and stepper passed with it.
void ZKSettingsWindowController::typedNumber(platform::TextField* field, platform::Stepper* stepper, qint64 upper,
                                             bool scale) {
  if (field->integerValue() <= 0) field->setIntegerValue(1);
  if (field->integerValue() > upper) field->setIntegerValue(upper);
  // Read again from the field, so the value used is the one on display. If the field did not take
  // the correction, the next test returns before the preference or stepper is touched.
  const qint64 value = field->integerValue();
  if (value < 1 || value > upper) return;
  if (scale) {
    preferences().setScaleAmount(value);
    stepper->setIntegerValue(preferences().scaleAmount());
  } else {
    preferences().setAutoDuration(value);
    stepper->setIntegerValue(preferences().autoDuration());
  }
}

// Serves the login fields as well as the two number fields of the Viewer page. A field that
// matches no member is ignored.
void ZKSettingsWindowController::controlTextDidChange(platform::TextField* field) {
  if (field == scaleField_) typedNumber(field, scaleStepper_, 20, true);
  else if (field == autoDurationField_) typedNumber(field, autoDurationStepper_, 999, false);
  else if (field == mailAddressField_) updateLoginButtons();
  else if (field == passwordSecureField_ || field == passwordField_) {
    // Both password fields always hold the same text.
    platform::TextField* other = field == passwordField_ ? passwordSecureField_ : passwordField_;
    // Copied before the buttons are updated, so updateLoginButtons finds the same password
    // whichever field it reads.
    other->setStringValue(field->stringValue());
    updateLoginButtons();
  }
}

void ZKSettingsWindowController::autoLoopCheckButtonSelected(QObject*) {
  preferences().setAutoLoop(isOn(autoLoopCheckButton_));
}

void ZKSettingsWindowController::autoPlaySoundCheckButtonSelected(QObject*) {
  preferences().setAutoPlaySound(isOn(autoPlaySoundCheckButton_));
  autoPlaySoundButton_->setEnabled(preferences().autoPlaySound());
}

void ZKSettingsWindowController::autoPlaySoundButtonSelected(QObject*) {
  // The sheet's controller is kept in a member because it has to live while the sheet is open, and
  // beginSheet is given only its window. The completion releases it, so the next click builds a
  // new one. The closure captures this, so the settings controller has to outlive the sheet.
  if (!prefAutoPlaySoundSelectWindowController_)
    prefAutoPlaySoundSelectWindowController_ = std::make_shared<ZKPrefAutoPlaySoundSelectWindowController>();
  window_->beginSheet(prefAutoPlaySoundSelectWindowController_->window(),
                      [this](qint64) { prefAutoPlaySoundSelectWindowController_.reset(); });
}

void ZKSettingsWindowController::imagePreviewCheckButtonSelected(QObject*) {
  preferences().setImagePreview(isOn(imagePreviewCheckButton_));
}

void ZKSettingsWindowController::markerCheckButtonSelected(QObject*) {
  // Written before the notification, so an observer that reads the key finds the new state.
  defaults().setBool(isOn(markerCheckButton_), ZKDisplayMarkerKey);
  updateMarkerCheckButtton();
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidChangeDisplayMarkerNotification, nullptr);
}

// Reads the check box, not the stored key, so the box must have its state first. When it is off,
// the matrix and swatches are disabled and the heading fades to half opacity, but the chosen
// colour stays stored.
void ZKSettingsWindowController::updateMarkerCheckButtton() {
  const bool on = isOn(markerCheckButton_);
  markerColorsMatrix_->setEnabled(on);
  for (platform::ImageView* swatch : swatches_) swatch->setEnabled(on);
  markerColorsField_->setAlphaValue(on ? 1.0 : 0.5);
}

void ZKSettingsWindowController::markerColorsMatrixSelected(QObject*) {
  // The notification carries no colour, so receivers have to look it up; it is stored first so
  // that they find the new column.
  defaults().setInteger(markerColorsMatrix_->selectedColumn(), ZKMarkerColorKey);
  defaults().synchronize();
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKLiteralMarkerColorChangedNotification, this);
}

// With no path stored, an empty image replaces whatever picture the button had.
void ZKSettingsWindowController::showBookmarkImage() {
  const QString path = preferences().bookmarkPath();
  bookmarkImageButton_->setImage(path.isNull() ? platform::Image() : platform::Image::fromFile(path));
}

void ZKSettingsWindowController::bookmarkImageButtonSelected(QObject*) {
  if (!prefSelectBookmarkWindowController_)
    prefSelectBookmarkWindowController_ = std::make_shared<ZKPrefSelectBookmarkWindowController>();
  window_->beginSheet(prefSelectBookmarkWindowController_->window(), [this](qint64 response) {
    // Response 1 together with a stored path redraws the picture; otherwise the old one stays. The
    // path comes from the preferences, so the sheet has to store it before it ends.
    if (response == 1 && !preferences().bookmarkPath().isNull()) showBookmarkImage();
    prefSelectBookmarkWindowController_.reset();
  });
}

// Setting the slider is followed by a direct call of its handler, so a click stores and announces
// the value just as a drag does.
void ZKSettingsWindowController::brightnessMinButtonSelected(QObject*) {
  brightnessSlider_->setDoubleValue(brightnessSlider_->minValue());
  brightnessSliderChanged(brightnessSlider_);
}

void ZKSettingsWindowController::brightnessMaxButtonSelected(QObject*) {
  brightnessSlider_->setDoubleValue(brightnessSlider_->maxValue());
  brightnessSliderChanged(brightnessSlider_);
}

// The value comes from the slider member and the argument is ignored. The slider is continuous, so
// a drag runs this repeatedly, and each run writes the default and posts a notification; observers
// should do little work.
void ZKSettingsWindowController::brightnessSliderChanged(QObject*) {
  const float value = float(brightnessSlider_->doubleValue());
  // The readers read the stored value, so it is written first.
  defaults().setFloat(value, ZKBrightnessValueKey);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKSettingsWindowControllerDidChangeViewerBrightnessValueNotification, this, {{QStringLiteral("value"), value}});
}

void ZKSettingsWindowController::visibleThumbnailCheckButtonSelected(QObject*) {
  // No notification is posted here, unlike for the stack and marker boxes; the new value is to be
  // read from the key.
  defaults().setBool(isOn(visibleThumbnailCheckButton_), ZKViewerThumbnailbarVisibleKey);
  defaults().synchronize();
}

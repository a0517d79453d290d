/*
 * Lays out a sheet of text settings and passes changes on to a delegate as they are made. The
 * constructor builds the controls and registers the handlers by selector name. setDelegate pulls
 * the current values into the controls; after that a handler reads its control and pushes the new
 * value out. Progress and the two flags got from the delegate meet in updateEnabledStates, which
 * decides what can be clicked. OK reports nothing to the delegate and just ends the sheet.
 */
#include "textreader/ZKPageSettingsWindowController.h"

#include <cmath>

#include <QAbstractButton>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookSegmentedControl.h"
#include "imagereader/ZKSegmentDrawing.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "textreader/ZKTextReaderStrings.h"

using namespace platform;

namespace {

QString text(const char* key) {
  return ZKTextReaderLocalizedString(QString::fromLatin1(key));
}

std::unique_ptr<TextField> caption(const Rect& frame, const char* key) {
  auto label = TextField::labelWithString(text(key));
  label->setFrame(frame);
  label->setDrawsBackground(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setFont(Font::systemFont(13));
  label->setTextColor(Color::black());
  label->setAlignment(TextAlignment::Left);
  return label;
}

struct Swatch {
  const char* key;
  Color title;
  Color fill;
};

// The order is the colour index the delegate gives and gets: 0 White, 1 Black, 2 Brown. The loops
// over radios and swatches and the check in textColorImageButtonSelected count on three entries.
const Swatch kSwatches[3] = {
    {"White", Color::black(), Color::white()},
    {"Black", Color::white(), Color::black()},
    {"Brown", Color::rgb(0.6, 0.4, 0.2), Color::calibratedRGB(0.91, 0.73, 0.49, 1)},
};

// The swatch with its name drawn on it, in the largest size up to 12 points
// that fits this platform's font into the swatch.
Image swatchImage(const Swatch& s, const QString& name, int width, int height) {
  const Image fill = ZKColorSwatchImageMake(s.fill, width, height);
  if (fill.isNull()) return fill;
  BitmapContext context(width, height);
  context.drawImage(Rect{0, 0, double(width), double(height)}, fill);
  TextAttributes attributes;
  attributes.foregroundColor = s.title;
  Size size;
  // Tries 12, 11.5 and so on down to 7 until the name is at most 33 wide in a swatch of 37. If
  // even 7 is too wide, the loop ends with that size and the name is drawn with it.
  for (double points = 12; points >= 7; points -= 0.5) {
    attributes.font = Font::systemFont(points);
    size = sizeWithAttributes(name, attributes);
    if (size.width <= width - 4) break;
  }
  // Centred on whole numbers: a name 28 wide in 37 starts at floor(4.5) = 4. A name wider than the
  // swatch gets a negative start and runs over both sides.
  drawText(context, name,
           Rect{std::floor((width - size.width) / 2), std::floor((height - size.height) / 2), size.width, size.height},
           attributes);
  return context.makeImage();
}

}  // namespace

ZKPageSettingsWindowController::ZKPageSettingsWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 480, 466}, WindowStyleMask::Titled);
  View* content = window->contentView();
  label_ = content->addSubview(caption({18, 429, 444, 17}, "Page Settings"));

  // addSubview takes over the view and returns a pointer to it, which is what the members keep;
  // the view itself belongs to its parent.
  auto box = [&](int i, const Rect& frame) {
    auto b = std::make_unique<Box>(frame);
    b->setBoxType(BoxType::Primary);
    boxes_[size_t(i)] = content->addSubview(std::move(b));
    return boxes_[size_t(i)];
  };
  // Segments report through the controller's actions, so a click on the
  // selected segment (which the control does not send) reports nothing.
  auto segments = [this](Box* in, const Rect& frame, qint64 count, const char* action,
                         std::initializer_list<const char*> keys) {
    auto control = std::make_unique<ZKBookSegmentedControl>(frame);
    control->setNumberOfSegments(count);
    // The keys fill the segments from 0, so their order sets the numbers that setDelegate and the
    // handlers use: "ON" is 0 and "OFF" 1, vertical text is 0 and horizontal 1.
    qint64 i = 0;
    for (const char* key : keys) control->setText(text(key), i++);
    control->setTarget(this);
    control->setAction(Selector(action));
    return in->addSubview(std::move(control));
  };

  Box* b0 = box(0, {17, 328, 446, 95});
  fontSizeLabel_ = b0->addSubview(caption({16, 57, 86, 17}, "Font Size"));
  fontSize_ = segments(b0, {117, 54, 309, 23}, 7, "fontSizeChanged:", {});
  // One character in growing sizes, 6 points for segment 0 up to 12 for segment 6. The delegate
  // gets the segment number, not the points.
  for (qint64 i = 0; i < 7; ++i) {
    fontSize_->setText(QStringLiteral("あ"), i);
    fontSize_->setFont(Font::systemFont(double(6 + i)), i);
  }
  textDirectionLabel_ = b0->addSubview(caption({16, 26, 144, 17}, "Text Direction"));
  textDirection_ =
      segments(b0, {306, 23, 120, 23}, 2,
               "textDirectionChanged:", {"Text Direction Vertical", "Text Direction Horizontal"});

  Box* b1 = box(1, {17, 267, 446, 59});
  textColorLabel_ = b1->addSubview(caption({16, 21, 144, 17}, "Text Background Color"));
  for (int i = 0; i < 3; ++i) {
    // The matrix's cells: 61 x 25 with 4 points between them.
    auto radio = std::make_unique<Button>(Rect{235.0 + 65.0 * i, 17, 61, 25}, ButtonType::Radio);
    radio->setTarget(this);
    radio->setAction(Selector("textColorSelected:"));
    radios_[size_t(i)] = b1->addSubview(std::move(radio));
  }
  // The picture lies within its radio button's frame: the first takes x 257 to 294 inside 235 to
  // 296, the last 389 to 426 inside 365 to 426. Keep both rows in step when moving one.
  for (int i = 0; i < 3; ++i) {
    const Swatch& s = kSwatches[i];
    auto swatch = std::make_unique<Button>(Rect{257.0 + 66.0 * i, 17, 37, 25});
    // The picture is the whole button: a title beside it would be cut.
    swatch->setImage(swatchImage(s, text(s.key), 37, 25));
    // Qt scales an icon down to the icon size, so this must match the picture for it to fill the
    // button.
    swatch->qtButton()->setIconSize(QSize(37, 25));
    swatch->qtButton()->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    swatch->setActionHandler([this, i](Control*) { textColorImageButtonSelected(i); });
    swatches_[size_t(i)] = b1->addSubview(std::move(swatch));
  }

  Box* b2 = box(2, {17, 179, 446, 86});
  b2->addSubview(caption({16, 50, 144, 17}, "Show Hashira"));
  hashira_ = segments(b2, {306, 46, 120, 23}, 2, "hashiraDisplayChanged:", {"ON", "OFF"});
  b2->addSubview(caption({16, 19, 144, 17}, "Show Page Number"));
  number_ = segments(b2, {306, 16, 120, 23}, 2, "numberDisplayChanged:", {"ON", "OFF"});

  Box* b3 = box(3, {17, 57, 446, 120});
  const std::initializer_list<const char*> widths = {"Narrow Margin", "Normal Margin", "Wide Margin"};
  b3->addSubview(caption({16, 83, 144, 17}, "Margin"));
  margin_ = segments(b3, {246, 80, 180, 23}, 3, "marginChanged:", widths);
  b3->addSubview(caption({16, 52, 144, 17}, "Line Space"));
  lineSpace_ = segments(b3, {246, 49, 180, 23}, 3, "lineSpaceChanged:", widths);
  b3->addSubview(caption({16, 21, 144, 17}, "Character Space"));
  characterSpace_ = segments(b3, {246, 18, 180, 23}, 3, "characterSpaceChanged:", widths);

  auto indicator = std::make_unique<ProgressIndicator>(Rect{20, 22, 16, 16});
  // The indicator stays visible when stopped, so setHidden, not the animation, is what takes it
  // off the sheet.
  indicator->setDisplayedWhenStopped(true);
  indicator->setHidden(true);
  progressIndicator_ = content->addSubview(std::move(indicator));
  progressLabel_ = content->addSubview(caption({48, 22, 302, 17}, "Wait for minutes"));
  progressLabel_->setHidden(true);

  auto ok = std::make_unique<Button>(Rect{353, 13, 113, 32});
  ok->setTitle(text("OK"));
  ok->setKeyEquivalent(QStringLiteral("\r"));
  ok->setActionHandler([this](Control*) { okButtonSelected(); });
  okButton_ = content->addSubview(std::move(ok));
  // The local window pointer is empty after this move; content and the views live on in the window
  // the controller now has.
  setWindow(std::move(window));

  using Self = ZKPageSettingsWindowController;
  // These names must equal the selector strings set on the controls above. The swatches and OK use
  // direct handlers and need no entry.
  registerAction("fontSizeChanged:", &Self::fontSizeChanged);
  registerAction("textDirectionChanged:", &Self::textDirectionChanged);
  registerAction("hashiraDisplayChanged:", &Self::hashiraDisplayChanged);
  registerAction("numberDisplayChanged:", &Self::numberDisplayChanged);
  registerAction("marginChanged:", &Self::marginChanged);
  registerAction("lineSpaceChanged:", &Self::lineSpaceChanged);
  registerAction("characterSpaceChanged:", &Self::characterSpaceChanged);
  registerAction("textColorSelected:", &Self::textColorSelected);
}

ZKPageSettingsWindowController::~ZKPageSettingsWindowController() = default;

void ZKPageSettingsWindowController::setDelegate(ZKPageSettingsWindowControllerDelegate* delegate) {
  // Setting the same delegate again does not read its values anew. Null only detaches: the
  // controls keep what they show, and the handlers then report nothing.
  if (delegate == delegate_) return;
  delegate_ = delegate;
  if (!delegate_) return;
  // The flags are stored before updateEnabledStates runs at the end, since it works from them. A
  // direction or colour the delegate does not enable is not asked for.
  directionEnabled_ = delegate_->isEnabledDirectionForPageSettingsWindowController(this);
  if (directionEnabled_)
    textDirection_->setSelectedSegment(
        delegate_->isDirectionHorizontalForPageSettingsWindowController(this) ? 1 : 0);
  textDirectionLabel_->setHidden(!directionEnabled_);
  fontSize_->setSelectedSegment(delegate_->fontSizeIndexForPageSettingsWindowController(this));
  colorEnabled_ = delegate_->isEnabledTextColorForPageSettingsWindowController(this);
  if (colorEnabled_) {
    const qint64 column = delegate_->textColorIndexForPageSettingsWindowController(this);
    for (qint64 i = 0; i < 3; ++i)
      radios_[size_t(i)]->setState(i == column ? ControlState::On : ControlState::Off);
  }
  hashira_->setSelectedSegment(delegate_->displayHashiraForPageSettingsWindowController(this) ? 0 : 1);
  number_->setSelectedSegment(delegate_->displayNumberForPageSettingsWindowController(this) ? 0 : 1);
  margin_->setSelectedSegment(delegate_->marginIndexForPageSettingsWindowController(this));
  lineSpace_->setSelectedSegment(delegate_->lineSpaceIndexForPageSettingsWindowController(this));
  characterSpace_->setSelectedSegment(delegate_->characterSpaceIndexForPageSettingsWindowController(this));
  updateEnabledStates();
}

void ZKPageSettingsWindowController::updateEnabledStates() {
  for (ZKBookSegmentedControl* c : {fontSize_, hashira_, number_, margin_, lineSpace_, characterSpace_})
    c->setDisabled(progress_);
  // Progress and the delegate's permission are combined afresh here, so the end of progress does
  // not enable a direction or colour choice that the delegate ruled out.
  textDirection_->setDisabled(progress_ || !directionEnabled_);
  for (int i = 0; i < 3; ++i) {
    radios_[size_t(i)]->setEnabled(!progress_ && colorEnabled_);
    swatches_[size_t(i)]->setEnabled(!progress_ && colorEnabled_);
  }
}

void ZKPageSettingsWindowController::setProgress(bool progress) {
  if (progress == progress_) return;
  progress_ = progress;
  updateEnabledStates();
  progressIndicator_->setHidden(!progress_);
  progressLabel_->setHidden(!progress_);
  if (progress_)
    progressIndicator_->startAnimation();
  else
    progressIndicator_->stopAnimation();
}

// With no radio on the result is -1, and textColorSelected passes that on to the delegate as it
// is.
qint64 ZKPageSettingsWindowController::selectedTextColorColumn() const {
  for (qint64 i = 0; i < 3; ++i)
    if (radios_[size_t(i)]->state() == ControlState::On) return i;
  return -1;
}

void ZKPageSettingsWindowController::fontSizeChanged(QObject*) {
  if (delegate_) delegate_->pageSettingsWindowControllerFontSizeIndex(this, fontSize_->selectedSegment());
}

void ZKPageSettingsWindowController::textDirectionChanged(QObject*) {
  if (delegate_)
    delegate_->pageSettingsWindowControllerDirectionHorizontal(this, textDirection_->selectedSegment() == 1);
}

void ZKPageSettingsWindowController::hashiraDisplayChanged(QObject*) {
  if (delegate_)
    delegate_->pageSettingsWindowControllerDisplayHashira(this, hashira_->selectedSegment() == 0);
}

void ZKPageSettingsWindowController::numberDisplayChanged(QObject*) {
  if (delegate_) delegate_->pageSettingsWindowControllerDisplayNumber(this, number_->selectedSegment() == 0);
}

void ZKPageSettingsWindowController::marginChanged(QObject*) {
  if (delegate_) delegate_->pageSettingsWindowControllerMarginIndex(this, margin_->selectedSegment());
}

void ZKPageSettingsWindowController::lineSpaceChanged(QObject*) {
  if (delegate_) delegate_->pageSettingsWindowControllerLineSpaceIndex(this, lineSpace_->selectedSegment());
}

void ZKPageSettingsWindowController::characterSpaceChanged(QObject*) {
  if (delegate_)
    delegate_->pageSettingsWindowControllerCharacterSpaceIndex(this, characterSpace_->selectedSegment());
}

void ZKPageSettingsWindowController::textColorSelected(QObject*) {
  if (delegate_) delegate_->pageSettingsWindowControllerTextColorIndex(this, selectedTextColorColumn());
}

void ZKPageSettingsWindowController::textColorImageButtonSelected(qint64 column) {
  // A column outside 0 to 2 would turn the three radios off and report -1, so it is dropped first.
  if (column < 0 || column > 2) return;
  for (qint64 i = 0; i < 3; ++i)
    radios_[size_t(i)]->setState(i == column ? ControlState::On : ControlState::Off);
  // Must follow the loop, because textColorSelected reads the column from the radios. A click on
  // the swatch already chosen is reported again.
  textColorSelected();
}

void ZKPageSettingsWindowController::okButtonSelected(QObject*) {
  // The cast gives null for no window or one of another class, and then nothing happens.
  if (auto* own = dynamic_cast<ZKWindow*>(window())) own->endSheetWithResponse(1);
}

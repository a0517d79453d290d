#include "imagereader/ZKPageWindowController.h"

#include <algorithm>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

std::unique_ptr<TextField> staticLabel(const Rect& frame) {
  auto label = TextField::labelWithString(QString());
  label->setFrame(frame);
  label->setFont(Font::systemFont(13));
  label->setTextColor(Color::black());
  label->setAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

ZKPageWindowController::ZKPageWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 360, 97}, WindowStyleMask::Titled);
  View* content = window->contentView();

  auto label = staticLabel({17, 60, 81, 17});
  label->setStringValue(ZKImageReaderLocalizedString(QStringLiteral("page")));
  label_ = content->addSubview(std::move(label));

  auto field = std::make_unique<TextField>(Rect{103, 57, 96, 22});
  field->setEditable(true);
  field->setSelectable(true);
  field->setFont(Font::systemFont(13));
  field->setTextColor(Color::black());
  field->setAlignment(TextAlignment::Left);
  field->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MinYMargin);
  field_ = content->addSubview(std::move(field));

  numberOfPagesLabel_ = content->addSubview(staticLabel({204, 60, 139, 17}));

  auto button = [&](const Rect& frame, const QString& key, const QString& equivalent,
                    void (ZKPageWindowController::*action)(QObject*)) {
    auto b = std::make_unique<Button>(frame);
    b->setTitle(ZKImageReaderLocalizedString(key));
    b->setKeyEquivalent(equivalent);
    b->setAutoresizingMask(AutoresizingMask::MinXMargin | AutoresizingMask::MaxYMargin);
    b->setActionHandler([this, action](Control*) { (this->*action)(nullptr); });
    return content->addSubview(std::move(b));
  };
  cancelButton_ = button({145, 12, 105, 32}, QStringLiteral("Cancel"), QStringLiteral("\x1b"),
                         &ZKPageWindowController::cancelButtonSelected);
  okButton_ = button({250, 12, 96, 32}, QStringLiteral("OK"), QStringLiteral("\r"),
                     &ZKPageWindowController::okButtonSelected);
  setWindow(std::move(window));
}

ZKPageWindowController::~ZKPageWindowController() = default;

void ZKPageWindowController::setPage(quint64 page) {
  if (page == page_) return;
  page_ = page;
  field_->setStringValue(QString::number(page));
}

void ZKPageWindowController::setNumberOfPages(quint64 count) {
  if (count == numberOfPages_) return;
  numberOfPages_ = count;
  numberOfPagesLabel_->setStringValue(
      ZKImageReaderLocalizedString(QStringLiteral("(1~%lu)")).replace(QStringLiteral("%lu"), QString::number(count)));
}

void ZKPageWindowController::okButtonSelected(QObject*) {
  // Not a number reads as 0; a negative number is refused as 0 is.
  setPage(quint64(std::max<qint64>(0, field_->integerValue())));
  if (page_ != 0 && page_ <= numberOfPages_) {
    end(1);
  } else {
    Application::shared().beep();
  }
}

void ZKPageWindowController::cancelButtonSelected(QObject*) { end(0); }

void ZKPageWindowController::end(qint64 code) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}

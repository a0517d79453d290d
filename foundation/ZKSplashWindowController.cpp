#include "foundation/ZKSplashWindowController.h"

#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {
constexpr double kWidth = 500;
constexpr double kHeight = 400;
}  // namespace

QString ZKSplashWindowController::pictureNameForMonth(int month) {
  if (month >= 3 && month <= 5) return QStringLiteral("splash_spring.png");
  if (month >= 6 && month <= 8) return QStringLiteral("splash_summer.png");
  if (month >= 9 && month <= 11) return QStringLiteral("splash_autumn.png");
  return QStringLiteral("splash_winter.png");
}

QString ZKSplashWindowController::copyrightYears(int year) {
  if (year <= kFirstYear) return QString::number(kFirstYear);
  return QStringLiteral("%1-%2").arg(kFirstYear).arg(year);
}

QString ZKSplashWindowController::copyrightText(int year) {
  QString text = ZKLocalizedString(QStringLiteral("splash copyright"));
  return text.replace(QStringLiteral("%@"), copyrightYears(year));
}

ZKSplashWindowController::ZKSplashWindowController(TimeInterval now) {
  auto window = std::make_unique<Window>(Rect{0, 0, kWidth, kHeight}, WindowStyleMask::Borderless);
  window->setLevel(WindowLevel::Floating);
  window->center();
  View* content = window->contentView();

  const DateComponents today = dateComponents(now, systemTimeZone());
  auto image = std::make_unique<ImageView>(Rect{0, 0, kWidth, kHeight});
  image->setImageAlignment(ImageAlignment::Center);
  image->setImageScaling(ImageScaling::None);
  const QString path = Bundle::mainBundle().pathForResource(pictureNameForMonth(today.month), QString());
  if (!path.isNull()) image->setImage(Image::fromFile(path));
  imageView_ = content->addSubview(std::move(image));

  auto field = std::make_unique<TextField>(Rect{0, 3, kWidth, 15});
  field->setBordered(false);
  field->setBezeled(false);
  field->setDrawsBackground(false);
  field->setEditable(false);
  field->setSelectable(false);
  field->setFont(Font::fromName(QStringLiteral("Helvetica Neue"), 11));
  field->setStringValue(copyrightText(today.year));
  copyrightField_ = content->addSubview(std::move(field));

  setWindow(std::move(window));
}

ZKSplashWindowController::~ZKSplashWindowController() = default;

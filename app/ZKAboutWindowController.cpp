/*
 * Builds the fixed-size About window and matches what is typed into it against a hidden word. The
 * constructor hands the views to the window and keeps plain pointers to them, so those pointers do
 * not own anything. Key presses gather in inputString_; a full match swaps the version field's
 * text and sets revealed_, which stops further input until clearInputString restores the bundle
 * version.
 */
#include "app/ZKAboutWindowController.h"

#include "app/ZKAppRenderer.h"
#include "app/ZKTextWindowParts.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

#ifndef ZK_ABOUT_HIDDEN_WORD
// Must stay a plain string literal, because QStringLiteral wraps it below; a build may define its
// own beforehand.
#define ZK_ABOUT_HIDDEN_WORD "gRanitePelicanStorms"
#endif

using namespace platform;

namespace {

QString bundleVersion() {
  return Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
}

}  // namespace

ZKAboutWindowController::ZKAboutWindowController() {
  namespace parts = ZKTextWindowParts;
  auto window = std::make_unique<Window>(Rect{0, 0, parts::kWidth, parts::kHeight}, parts::styleMask());
  window->setTitle(ZKLocalizedString(QStringLiteral("About zknBookReader")));
  View* content = window->contentView();

  // The icon spans x 176 to 304 and the wide labels span 18 to 462, so both are centred on x =
  // 240.
  auto image = std::make_unique<ImageView>(Rect{176, 122, 128, 128});
  const QString iconPath = Bundle::mainBundle().pathForResource(QStringLiteral("AppIcon"), QStringLiteral("png"));
  if (!iconPath.isNull()) image->setImage(Image::fromFile(iconPath));
  imageView_ = content->addSubview(std::move(image));

  auto name = parts::label(Rect{176, 97, 128, 18}, 13, true);
  name->setStringValue(Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable")).toString());
  nameField_ = content->addSubview(std::move(name));

  auto version = parts::label(Rect{18, 73, 444, 16}, 12, false);
  version->setStringValue(bundleVersion());
  versionField_ = content->addSubview(std::move(version));

  auto maker = parts::label(Rect{18, 20, 444, 16}, 12, false);
  maker->setStringValue(ZKLocalizedString(QStringLiteral("About Maker")));
  copyrightsField_ = content->addSubview(std::move(maker));

  window->center();
  setWindow(std::move(window));
}

ZKAboutWindowController::~ZKAboutWindowController() = default;

QString ZKAboutWindowController::libraryVersionsLine() {
  // The three values go in through one arg call, so a percent sign inside a version text is not
  // taken for a placeholder.
  return QStringLiteral("zknx:%1 zknpre:%2 xmdf:%3")
      .arg(ZKNZknxFile::libraryVersion(), ZKNZknpreFile::libraryVersion(),
           QString::fromLatin1(ZKTextEngineVersion()));
}

void ZKAboutWindowController::clearInputString() {
  versionField_->setStringValue(bundleVersion());
  inputString_.clear();
  revealed_ = false;
}

void ZKAboutWindowController::keyDown(const Event& event) {
  if (revealed_) return;
  const QString characters = event.characters();
  // Code 127 is the delete character: it takes back the last gathered character and does nothing
  // on an empty buffer.
  if (!characters.isEmpty() && characters.front().unicode() == 127) {
    if (!inputString_.isEmpty()) inputString_.chop(1);
  } else {
    inputString_ += characters;
  }
  // The whole buffer is compared, not its end, so one wrong letter prevents a match until it is
  // deleted or clearInputString runs.
  if (inputString_.compare(QStringLiteral(ZK_ABOUT_HIDDEN_WORD), Qt::CaseInsensitive) != 0) return;
  versionField_->setStringValue(libraryVersionsLine());
  inputString_.clear();
  revealed_ = true;
}

#include "app/ZKPrefAutoPlaySoundSelectWindowController.h"

#include <algorithm>

#include <tuple>

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeType>
#include <QTimer>
#include <QUrl>

#include "app/ZKSettingsControls.h"
#include "foundation/ZKAlert.h"
#include "foundation/ZKPreferences.h"
#include "foundation/ZKWaveFile.h"
#include "foundation/ZKWindow.h"
#include "platform/core/Strings.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

using platform::Rect;
namespace C = ZKSettingsControls;

ZKPrefAutoPlaySoundSelectWindowController::ZKPrefAutoPlaySoundSelectWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 480, 168}, platform::WindowStyleMask::Titled);
  window_ = window.get();
  platform::View* content = window->contentView();
  ZKPreferences& preferences = ZKPreferences::sharedPreferences();

  auto matrix = std::make_unique<ZKRadioMatrix>(Rect{20, 60, 216, 108}, 2, 1, platform::Size{218, 53},
                                                platform::Size{4, 2});
  matrix->cellAt(0, 0)->setTitle(C::text("Use Built-in Sounds"));
  matrix->cellAt(1, 0)->setTitle(C::text("Use External File"));
  matrix->setTarget(this);
  matrix->setAction(platform::Selector("matrixSelected:"));
  matrix_ = content->addSubview(std::move(matrix));

  auto popup = std::make_unique<platform::PopUpButton>(Rect{35, 100, 252, 26});
  builtinFiles_ = preferences.builtinAutoPlaySoundFiles();
  popup->removeAllItems();
  const QString stored = preferences.autoSoundFilePath();
  qint64 storedIndex = stored.isNull() ? 0 : -1;
  for (qsizetype i = 0; i < builtinFiles_.size(); ++i) {
    popup->addItemWithTitle(platform::stringByDeletingPathExtension(platform::lastPathComponent(builtinFiles_[i])));
    // A later equal entry wins.
    if (!stored.isNull() && builtinFiles_[i].compare(stored, Qt::CaseInsensitive) == 0) storedIndex = i;
  }
  builtinPopup_ = content->addSubview(std::move(popup));

  std::tie(cancelButton_, okButton_) = C::addCancelAndOK(content, this, Rect{265, 12, 105, 32}, Rect{370, 12, 96, 32}, C::kMinX | C::kMinY);
  auto path = std::make_unique<platform::TextField>(Rect{38, 52, 338, 19});
  path->setEditable(true);
  path->setSelectable(true);
  path->setFont(platform::Font::systemFont(11));
  path->setTextColor(platform::Color::black());
  path->setAlignment(platform::TextAlignment::Left);
  path->setStringValue(stored);
  pathField_ = content->addSubview(std::move(path));
  pathButton_ = content->addSubview(C::pushButton(Rect{378, 44, 88, 32}, C::text("Open..."), this, "pathButtonSelected:"));

  if (storedIndex < 0) {
    pathField_->setStringValue(stored);
    matrix_->selectCellAtRow(1, 0);
  } else {
    matrix_->selectCellAtRow(0, 0);
    builtinPopup_->selectItemAtIndex(storedIndex);
    pathField_->setStringValue(QString());
  }
  setWindow(std::move(window));
  registerAction("matrixSelected:", &ZKPrefAutoPlaySoundSelectWindowController::matrixSelected);
  registerAction("pathButtonSelected:", &ZKPrefAutoPlaySoundSelectWindowController::pathButtonSelected);
  registerAction("okButtonSelected:", &ZKPrefAutoPlaySoundSelectWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKPrefAutoPlaySoundSelectWindowController::cancelButtonSelected);
  matrixSelected(nullptr);
}

ZKPrefAutoPlaySoundSelectWindowController::~ZKPrefAutoPlaySoundSelectWindowController() = default;

void ZKPrefAutoPlaySoundSelectWindowController::matrixSelected(QObject*) {
  const bool builtin = matrix_->selectedRow() == 0;
  builtinPopup_->setEnabled(builtin);
  pathField_->setEnabled(!builtin);
  pathButton_->setEnabled(!builtin);
}

void ZKPrefAutoPlaySoundSelectWindowController::pathButtonSelected(QObject*) {
  const QString path = C::chooseFile(soundFileTypes());
  if (path.isNull()) return;
  if (isAcceptableSoundFile(path)) pathField_->setStringValue(path);
}

QStringList ZKPrefAutoPlaySoundSelectWindowController::soundFileTypes() {
  // The usual sound files, and whatever else the player says it decodes
  // (it names little without the system's MIME database).
  QStringList types;
  for (const char* type : {"wav", "aif", "aiff", "aifc", "caf", "mp3", "m4a", "aac", "ogg", "oga", "opus", "flac"})
    types << QString::fromLatin1(type);
  QMediaFormat format;
  for (QMediaFormat::FileFormat file : format.supportedFileFormats(QMediaFormat::Decode)) {
    const QMediaFormat one(file);
    const QMimeType mime = one.mimeType();
    for (const QString& suffix : mime.suffixes())
      if (!types.contains(suffix)) types << suffix;
  }
  return types;
}

ZKPrefAutoPlaySoundSelectWindowController::SoundFileInfo ZKPrefAutoPlaySoundSelectWindowController::soundFileInfo(
    const QString& path) {
  SoundFileInfo out;
  const ZKWaveInfo wave = ZKPreferences::waveInfoOfFile(path);
  if (wave.valid) {
    // A WAV file's header says it all, with or without an audio device.
    out.opens = wave.byteRate != 0;
    out.hasSoundTrack = wave.hasData && wave.dataSize >= std::max<int64_t>(1, wave.blockAlign);
    out.wholeSeconds = out.opens && wave.hasData ? qint64(wave.dataSize / wave.byteRate) : 0;
    return out;
  }
  if (!QFileInfo(path).isFile()) return out;
  QMediaPlayer player;
  QEventLoop loop;
  auto settled = [&player] {
    const auto status = player.mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::InvalidMedia ||
           (status == QMediaPlayer::NoMedia && player.error() != QMediaPlayer::NoError);
  };
  QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
    if (settled()) loop.quit();
  });
  QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, [&] { loop.quit(); });
  // Only a safety net: a player that never answers refuses the file.
  QTimer::singleShot(60000, &loop, [&] { loop.quit(); });
  player.setSource(QUrl::fromLocalFile(path));
  if (!settled() && player.error() == QMediaPlayer::NoError) loop.exec();
  if (player.mediaStatus() != QMediaPlayer::LoadedMedia) return out;
  out.opens = true;
  out.hasSoundTrack = player.hasAudio();
  out.wholeSeconds = std::max<qint64>(0, player.duration()) / 1000;
  return out;
}

bool ZKPrefAutoPlaySoundSelectWindowController::isAcceptableSoundFile(const QString& path) {
  const SoundFileInfo info = soundFileInfo(path);
  const char* refusal = nullptr;
  if (!info.opens) refusal = "Can't import as sound file";
  else if (info.wholeSeconds >= 2) refusal = "Sound file is too long for auto play";
  else if (!info.hasSoundTrack) refusal = "Contains no sound track";
  if (!refusal) return true;
  ZKAlert::alertWithMessage(C::text(refusal), window_);
  return false;
}

void ZKPrefAutoPlaySoundSelectWindowController::okButtonSelected(QObject*) {
  QString chosen;
  if (matrix_->selectedRow() == 1 && !pathField_->stringValue().isEmpty()) {
    chosen = pathField_->stringValue();
  } else {
    const qint64 index = builtinPopup_->indexOfSelectedItem();
    if (index >= 0 && index < builtinFiles_.size()) chosen = builtinFiles_[index];
  }
  ZKPreferences::sharedPreferences().setAutoSoundFilePath(chosen);
  window_->endSheetWithResponse(1);
}

void ZKPrefAutoPlaySoundSelectWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }

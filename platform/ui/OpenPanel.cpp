#include "platform/ui/OpenPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace platform {

namespace {
OpenPanel::Chooser& chooser() {
  static OpenPanel::Chooser c;
  return c;
}

QStringList showDialog(const OpenPanel& panel) {
  QFileDialog dialog(nullptr, panel.message(), panel.directoryURL());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (panel.canChooseDirectories() && !panel.canChooseFiles()) dialog.setFileMode(QFileDialog::Directory);
  else dialog.setFileMode(panel.allowsMultipleSelection() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!panel.allowedFileTypes().isEmpty()) {
    QStringList globs;
    for (const QString& t : panel.allowedFileTypes()) globs << QStringLiteral("*.") + t;
    dialog.setNameFilter(globs.join(u' '));
  }
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}
}  // namespace

void OpenPanel::setChooser(Chooser c) { chooser() = std::move(c); }

bool OpenPanel::isAcceptable(const QString& path) const {
  const QFileInfo info(path);
  if (info.isDir()) return directories_;
  if (!info.isFile() || !files_) return false;
  if (types_.isEmpty()) return true;
  return types_.contains(info.suffix(), Qt::CaseInsensitive);
}

int OpenPanel::runModal() {
  chosen_.clear();
  const QStringList picked = chooser() ? chooser()(*this) : showDialog(*this);
  for (const QString& p : picked) {
    const QString absolute = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    if (isAcceptable(absolute) && !chosen_.contains(absolute)) chosen_ << absolute;
    if (!multiple_ && !chosen_.isEmpty()) break;
  }
  return chosen_.isEmpty() ? ModalResponseCancel : ModalResponseOK;
}

void OpenPanel::beginSheetModalForWindow(Window*, std::function<void(int)> completion) {
  // Runs after the caller returns, like every sheet completion.
  QTimer::singleShot(0, [this, completion = std::move(completion)] {
    const int response = runModal();
    if (completion) completion(response);
  });
}

}  // namespace platform

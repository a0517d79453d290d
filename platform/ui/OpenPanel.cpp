#include "platform/ui/OpenPanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include "platform/ui/Window.h"

namespace platform {

namespace {
OpenPanel::Chooser& chooser() {
  static OpenPanel::Chooser c;
  return c;
}

void configure(QFileDialog& dialog, const OpenPanel& panel) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (panel.canChooseDirectories() && !panel.canChooseFiles()) dialog.setFileMode(QFileDialog::Directory);
  else dialog.setFileMode(panel.allowsMultipleSelection() ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!panel.allowedFileTypes().isEmpty()) {
    QStringList globs;
    for (const QString& t : panel.allowedFileTypes()) globs << QStringLiteral("*.") + t;
    dialog.setNameFilter(globs.join(u' '));
  }
}

QStringList showDialog(const OpenPanel& panel) {
  QFileDialog dialog(nullptr, panel.message(), panel.directoryURL());
  configure(dialog, panel);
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

int OpenPanel::runModal() { return accept(chooser() ? chooser()(*this) : showDialog(*this)); }

int OpenPanel::accept(const QStringList& picked) {
  chosen_.clear();
  for (const QString& p : picked) {
    const QString absolute = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
    if (isAcceptable(absolute) && !chosen_.contains(absolute)) chosen_ << absolute;
    if (!multiple_ && !chosen_.isEmpty()) break;
  }
  return chosen_.isEmpty() ? ModalResponseCancel : ModalResponseOK;
}

void OpenPanel::beginSheetModalForWindow(Window* window, std::function<void(int)> completion) {
  QWidget* host = window ? window->hostWidget() : nullptr;
  if (chooser() || !host || !host->isVisible()) {
    // Runs after the caller returns, like every sheet completion.
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, qApp, [this, alive, completion = std::move(completion)] {
      // A panel that went away meanwhile answers Cancel.
      const int response = alive.expired() ? ModalResponseCancel : runModal();
      if (completion) completion(response);
    });
    return;
  }
  // A window-modal dialog on the window: the window takes no input meanwhile.
  auto* dialog = new QFileDialog(host, message_, directory_);
  configure(*dialog, *this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  auto done = std::make_shared<bool>(false);
  std::weak_ptr<int> alive = alive_;
  QObject::connect(dialog, &QDialog::finished, dialog, [this, alive, dialog, done, completion](int result) {
    if (*done) return;
    *done = true;
    const bool ok = result == QDialog::Accepted && !alive.expired();
    const int response = ok ? accept(dialog->selectedFiles()) : ModalResponseCancel;
    if (completion) completion(response);
  });
  dialog->open();
}

}  // namespace platform

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

class Window;

// Asks the user for files to open. Only files of the allowed types come
// back, whatever the dialog let through.
class OpenPanel {
 public:
  static constexpr int ModalResponseOK = 1;
  static constexpr int ModalResponseCancel = 0;

  bool canChooseFiles() const { return files_; }
  void setCanChooseFiles(bool v) { files_ = v; }
  bool canChooseDirectories() const { return directories_; }
  void setCanChooseDirectories(bool v) { directories_ = v; }
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool v) { multiple_ = v; }
  // Extensions without the dot, compared without case; empty: any file.
  const QStringList& allowedFileTypes() const { return types_; }
  void setAllowedFileTypes(const QStringList& types) { types_ = types; }
  const QString& message() const { return message_; }
  void setMessage(const QString& m) { message_ = m; }
  const QString& directoryURL() const { return directory_; }
  void setDirectoryURL(const QString& d) { directory_ = d; }

  // Shows the dialog and waits; OK when at least one acceptable path was
  // chosen.
  int runModal();
  // As a sheet of a window (window-modal on a shown window); the completion
  // runs once with the response, after this call returned.
  void beginSheetModalForWindow(Window* window, std::function<void(int)> completion);
  // The chosen paths, absolute.
  const QStringList& URLs() const { return chosen_; }
  QString URL() const { return chosen_.value(0); }

  bool isAcceptable(const QString& path) const;

  // Replaces the dialog (tests, hosts without a display).
  using Chooser = std::function<QStringList(const OpenPanel&)>;
  static void setChooser(Chooser chooser);

 private:
  int accept(const QStringList& picked);
  bool files_ = true, directories_ = false, multiple_ = false;
  QStringList types_;
  QString message_, directory_;
  QStringList chosen_;
  // Lets a sheet that ends after the panel went away know it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform

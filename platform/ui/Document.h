#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Error.h"
#include "platform/ui/Responder.h"

namespace platform {

class DocumentController;
class WindowController;

// One open file and the windows that show it. The document owns its window
// controllers; the document controller holds the open documents.
class Document : public Responder, public std::enable_shared_from_this<Document> {
 public:
  Document();
  ~Document() override;

  // The file, as an absolute path; empty for an untitled document.
  const QString& fileURL() const { return fileURL_; }
  void setFileURL(const QString& path) { fileURL_ = path; }
  const QString& fileType() const { return fileType_; }
  void setFileType(const QString& type) { fileType_ = type; }
  // The file name without its directory, or "Untitled".
  virtual QString displayName() const;

  // Reads the file; answers false with `error` set when it cannot.
  virtual bool readFromURL(const QString& path, const QString& type, Error* error);

  // Makes the window controllers (none by default) and adds them.
  virtual void makeWindowControllers() {}
  void addWindowController(std::unique_ptr<WindowController> controller);
  // Removes and destroys one controller (later, when it is closing itself).
  void removeWindowController(WindowController* controller);
  const std::vector<std::unique_ptr<WindowController>>& windowControllers() const { return controllers_; }
  void showWindows();

  // Whether the document may close: asks shouldClose() and answers through
  // the completion, exactly once.
  void canClose(std::function<void(bool)> completion);
  virtual void shouldClose(std::function<void(bool)> completion) { completion(true); }
  // Closes every window and leaves the document controller.
  virtual void close();

  // Told by a window controller that its window was closed; a document
  // whose last window goes away closes.
  virtual void windowControllerDidClose(WindowController* controller);

 private:
  QString fileURL_;
  QString fileType_;
  std::vector<std::unique_ptr<WindowController>> controllers_;
  bool closed_ = false;
};

// The open documents of the application, and how a file becomes one.
class DocumentController {
 public:
  using Factory = std::function<std::shared_ptr<Document>()>;

  static DocumentController& sharedDocumentController();
  // Installs the application's own controller as the shared one (not owned;
  // the caller keeps it alive while installed). Null restores the plain one.
  static void setSharedDocumentController(DocumentController* controller);
  DocumentController();
  virtual ~DocumentController();

  // A type is given by file-name extensions (compared without case).
  void registerDocumentType(const QString& type, const QStringList& extensions, Factory factory);
  // The type for a file, empty when no type takes its extension.
  QString typeForContentsOfURL(const QString& path) const;

  const std::vector<std::shared_ptr<Document>>& documents() const { return documents_; }
  std::shared_ptr<Document> documentForURL(const QString& path) const;
  virtual std::shared_ptr<Document> makeDocumentWithContentsOfURL(const QString& path, const QString& type,
                                                                  Error* error);
  // A new document of the type with no file; null (and `error`) when no
  // registered type makes one.
  virtual std::shared_ptr<Document> makeUntitledDocumentOfType(const QString& type, Error* error);
  void addDocument(const std::shared_ptr<Document>& document);
  void removeDocument(Document* document);

  // An already open document is shown again; otherwise the file is read,
  // added, given its windows and (with `display`) shown. The completion runs
  // once, with the document or an error, after this call returned.
  void openDocumentWithContentsOfURL(const QString& path, bool display,
                                     std::function<void(std::shared_ptr<Document>, bool alreadyOpen, const Error&)>
                                         completion);

  // Asks every document in turn whether it may close and closes it; answers
  // through the completion whether all closed.
  void closeAllDocuments(std::function<void(bool)> completion);

 private:
  struct Type {
    QString name;
    QStringList extensions;
    Factory factory;
  };
  std::vector<Type> types_;
  std::vector<std::shared_ptr<Document>> documents_;
  static DocumentController* installed_;
};

// Error domain and codes of the document machinery.
inline const QString DocumentErrorDomain = QStringLiteral("DocumentErrorDomain");
inline constexpr int DocumentErrorNoType = 1;
inline constexpr int DocumentErrorCannotRead = 2;

}  // namespace platform

#include "platform/ui/Document.h"

#include <QDir>
#include <QFileInfo>

#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

namespace platform {

Document::Document() = default;
Document::~Document() = default;

QString Document::displayName() const {
  return fileURL_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileURL_).fileName();
}

bool Document::readFromURL(const QString& path, const QString&, Error* error) {
  if (QFileInfo(path).isFile()) return true;
  if (error)
    *error = Error(DocumentErrorDomain, DocumentErrorCannotRead,
                   {{LocalizedDescriptionKey, QStringLiteral("The file could not be opened.")}});
  return false;
}

void Document::addWindowController(std::unique_ptr<WindowController> controller) {
  if (!controller) return;
  controller->setDocument(this);
  controllers_.push_back(std::move(controller));
}

void Document::removeWindowController(WindowController* controller) {
  for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
    if (it->get() != controller) continue;
    // The controller may be calling from its own close(): let it return first.
    std::shared_ptr<WindowController> doomed(it->release());
    controllers_.erase(it);
    doomed->setDocument(nullptr);
    RunLoop::mainQueueAsync([doomed] {});
    return;
  }
}

void Document::showWindows() {
  for (const auto& c : controllers_) c->showWindow();
}

void Document::canClose(std::function<void(bool)> completion) {
  auto once = std::make_shared<std::function<void(bool)>>(std::move(completion));
  shouldClose([once](bool ok) {
    if (!*once) return;
    auto f = std::move(*once);
    *once = nullptr;
    f(ok);
  });
}

void Document::close() {
  if (closed_) return;
  closed_ = true;
  // Keep this document alive while it takes itself apart.
  std::shared_ptr<Document> self;
  try {
    self = shared_from_this();
  } catch (const std::bad_weak_ptr&) {
  }
  while (!controllers_.empty()) {
    WindowController* c = controllers_.back().get();
    // A shown window closes (will-close and all); closing tells us, which
    // takes the controller out.
    if (c->isWindowLoaded() && c->window()->isVisible()) c->window()->close();
    if (!controllers_.empty() && controllers_.back().get() == c) removeWindowController(c);
  }
  DocumentController::sharedDocumentController().removeDocument(this);
}

void Document::windowControllerDidClose(WindowController* controller) {
  removeWindowController(controller);
  if (controllers_.empty()) close();
}

DocumentController* DocumentController::installed_ = nullptr;

DocumentController& DocumentController::sharedDocumentController() {
  if (installed_) return *installed_;
  static DocumentController* shared = new DocumentController;  // lives as long as the process
  return *shared;
}

void DocumentController::setSharedDocumentController(DocumentController* controller) {
  installed_ = controller;
}

DocumentController::DocumentController() = default;
DocumentController::~DocumentController() = default;

void DocumentController::registerDocumentType(const QString& type, const QStringList& extensions, Factory factory) {
  types_.push_back({type, extensions, std::move(factory)});
}

QString DocumentController::typeForContentsOfURL(const QString& path) const {
  const QString ext = QFileInfo(path).suffix();
  if (ext.isEmpty()) return {};
  for (const Type& t : types_)
    if (t.extensions.contains(ext, Qt::CaseInsensitive)) return t.name;
  return {};
}

std::shared_ptr<Document> DocumentController::documentForURL(const QString& path) const {
  const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  for (const auto& d : documents_)
    if (!d->fileURL().isEmpty() && QDir::cleanPath(d->fileURL()) == wanted) return d;
  return nullptr;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const QString& path, const QString& type,
                                                                            Error* error) {
  for (const Type& t : types_) {
    if (t.name != type || !t.factory) continue;
    std::shared_ptr<Document> doc = t.factory();
    if (!doc) break;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!doc->readFromURL(absolute, type, error)) return nullptr;
    doc->setFileURL(absolute);
    doc->setFileType(type);
    return doc;
  }
  if (error)
    *error = Error(DocumentErrorDomain, DocumentErrorNoType,
                   {{LocalizedDescriptionKey, QStringLiteral("Files of this kind cannot be opened.")}});
  return nullptr;
}

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& type, Error* error) {
  for (const Type& t : types_) {
    if (t.name != type || !t.factory) continue;
    if (std::shared_ptr<Document> doc = t.factory()) {
      doc->setFileType(type);
      return doc;
    }
    break;
  }
  if (error)
    *error = Error(DocumentErrorDomain, DocumentErrorNoType,
                   {{LocalizedDescriptionKey, QStringLiteral("Files of this kind cannot be opened.")}});
  return nullptr;
}

void DocumentController::addDocument(const std::shared_ptr<Document>& document) {
  if (!document) return;
  for (const auto& d : documents_)
    if (d == document) return;
  documents_.push_back(document);
}

void DocumentController::removeDocument(Document* document) {
  for (auto it = documents_.begin(); it != documents_.end(); ++it) {
    if (it->get() != document) continue;
    // Released on the next turn: the document may be running its close().
    std::shared_ptr<Document> doomed = *it;
    documents_.erase(it);
    RunLoop::mainQueueAsync([doomed] {});
    return;
  }
}

void DocumentController::openDocumentWithContentsOfURL(
    const QString& path, bool display,
    std::function<void(std::shared_ptr<Document>, bool, const Error&)> completion) {
  std::shared_ptr<Document> doc = documentForURL(path);
  const bool alreadyOpen = doc != nullptr;
  Error error;
  if (!doc) {
    const QString type = typeForContentsOfURL(path);
    doc = makeDocumentWithContentsOfURL(path, type, &error);
    if (doc) {
      addDocument(doc);
      doc->makeWindowControllers();
    }
  }
  if (doc && display) doc->showWindows();
  RunLoop::mainQueueAsync([completion = std::move(completion), doc, alreadyOpen, error] {
    if (completion) completion(doc, alreadyOpen, error);
  });
}

namespace {
// One document at a time: the next is asked once the one before answered.
void closeNext(std::shared_ptr<std::vector<std::shared_ptr<Document>>> queue, std::function<void(bool)> completion) {
  if (queue->empty()) {
    if (completion) completion(true);
    return;
  }
  std::shared_ptr<Document> doc = queue->front();
  queue->erase(queue->begin());
  doc->canClose([doc, queue, completion](bool ok) {
    if (!ok) {
      if (completion) completion(false);
      return;
    }
    doc->close();
    closeNext(queue, completion);
  });
}
}  // namespace

void DocumentController::closeAllDocuments(std::function<void(bool)> completion) {
  closeNext(std::make_shared<std::vector<std::shared_ptr<Document>>>(documents_), std::move(completion));
}

}  // namespace platform

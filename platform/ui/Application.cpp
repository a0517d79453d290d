#include "platform/ui/Application.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Window.h"

namespace platform {

struct Application::State {
  ApplicationDelegate* delegate = nullptr;
  QStringList schemes{QStringLiteral("zkdl")};
  bool active = false;
  bool connected = false;
  std::unique_ptr<SingleInstance> instance;
  struct ModalRun {
    QEventLoop* loop = nullptr;
    bool stopped = false;
    int code = ModalResponseStop;
    Window* window = nullptr;
    ResponderRef windowRef;
  };
  std::vector<ModalRun*> modal;
  std::shared_ptr<Menu> mainMenu;
};

Application::Application() : state_(std::make_unique<State>()) {}
Application::~Application() = default;

Application& Application::shared() {
  static Application* app = new Application;  // lives as long as the process
  if (!app->state_->connected && qApp) {
    app->state_->connected = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState s) { Application::shared().setActive(s == Qt::ApplicationActive); });
  }
  return *app;
}

void ApplicationDelegate::openLink(const QString& link) {
  if (const QUrl url(link, QUrl::StrictMode); url.isValid()) openURL(url);
}

void Application::setDelegate(ApplicationDelegate* delegate) { state_->delegate = delegate; }
ApplicationDelegate* Application::delegate() const { return state_->delegate; }

void Application::setURLSchemes(const QStringList& schemes) { state_->schemes = schemes; }
const QStringList& Application::urlSchemes() const { return state_->schemes; }

Application::Arguments Application::parseArguments(const QStringList& arguments,
                                                   const QString& workingDirectory) const {
  Arguments parsed;
  const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
  for (const QString& arg : arguments) {
    if (arg.isEmpty() || arg.startsWith(u'-')) continue;
    const qsizetype colon = arg.indexOf(u':');
    if (colon > 0) {
      const QString scheme = arg.left(colon);
      if (state_->schemes.contains(scheme, Qt::CaseInsensitive)) {
        parsed.links.append(arg);
        continue;
      }
      if (scheme.compare(u"file", Qt::CaseInsensitive) == 0) {
        const QUrl url(arg);
        if (url.isLocalFile()) parsed.files.append(QDir::cleanPath(url.toLocalFile()));
        continue;
      }
      // Links of other schemes are not ours to open.
      if (arg.mid(colon, 3) == u"://") continue;
    }
    parsed.files.append(QDir::cleanPath(base.absoluteFilePath(arg)));
  }
  return parsed;
}

void Application::handleArguments(const QStringList& arguments, const QString& workingDirectory) {
  const Arguments parsed = parseArguments(arguments, workingDirectory);
  if (!state_->delegate) return;
  for (const QString& link : parsed.links) state_->delegate->openLink(link);
  if (!parsed.files.isEmpty()) state_->delegate->openFiles(parsed.files);
}

bool Application::claimSingleInstance(const QString& key, const QStringList& arguments, QString* errorOut) {
  if (state_->instance && state_->instance->isPrimary()) return true;
  auto instance = std::make_unique<SingleInstance>(key);
  // The working directory travels first so that relative paths mean what
  // they meant to the later start.
  QStringList message{QDir::currentPath()};
  message += arguments;
  QString error;
  if (!instance->start(message, &error)) {
    if (!error.isEmpty()) qWarning("zkreader: %s", qPrintable(error));
    if (errorOut) *errorOut = error;
    return false;
  }
  instance->setArgumentsHandler([this](const QStringList& received) {
    if (received.isEmpty()) return;
    handleArguments(received.mid(1), received.first());
  });
  state_->instance = std::move(instance);
  return true;
}

int Application::run() {
  if (state_->delegate) state_->delegate->applicationWillFinishLaunching();
  QTimer::singleShot(0, qApp, [this] {
    if (state_->delegate) state_->delegate->applicationDidFinishLaunching();
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) setActive(true);
  });
  return QApplication::exec();
}

void Application::terminate(int code) {
  if (state_->delegate) state_->delegate->applicationWillTerminate();
  NotificationCenter::defaultCenter().postNotificationName(ApplicationWillTerminateNotification, this);
  QCoreApplication::exit(code);
}

bool Application::isActive() const { return state_->active; }

void Application::setActive(bool active) {
  if (active == state_->active) return;
  if (!active) {
    if (state_->delegate) state_->delegate->applicationWillResignActive();
    NotificationCenter::defaultCenter().postNotificationName(ApplicationWillResignActiveNotification, this);
    state_->active = false;
    return;
  }
  state_->active = true;
  if (state_->delegate) state_->delegate->applicationDidBecomeActive();
  NotificationCenter::defaultCenter().postNotificationName(ApplicationDidBecomeActiveNotification, this);
}

void Application::beep() { QApplication::beep(); }

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
  state_->mainMenu = std::move(menu);
  Window::mainMenuDidChange();
}

std::shared_ptr<Menu> Application::mainMenu() const { return state_->mainMenu; }

}  // namespace platform

namespace platform {

int Application::runModalForWindow(Window* window) {
  if (!window) return ModalResponseAbort;
  ResponderRef ref(window);
  auto setModality = [&ref, window](Qt::WindowModality m) {
    QWidget* host = ref ? window->hostWidget() : nullptr;
    if (!host || host->windowModality() == m) return;
    const bool shown = host->isVisible();
    host->hide();  // Qt takes a new modality on the next show
    host->setWindowModality(m);
    if (shown) host->show();
  };
  const int code = runModal(
      [&] {
        window->makeKeyAndOrderFront();
        setModality(Qt::ApplicationModal);
      },
      window);
  if (ref && !window->isSheet()) setModality(Qt::NonModal);
  return code;
}

Window* Application::modalWindow() const {
  for (auto it = state_->modal.rbegin(); it != state_->modal.rend(); ++it)
    if ((*it)->window) return (*it)->windowRef ? (*it)->window : nullptr;
  return nullptr;
}

int Application::runModal(const std::function<void()>& started) { return runModal(started, nullptr); }

int Application::runModal(const std::function<void()>& started, Window* window) {
  State::ModalRun run;
  run.window = window;
  run.windowRef = window;
  state_->modal.push_back(&run);
  if (started) started();
  if (!run.stopped) {
    QEventLoop loop;
    run.loop = &loop;
    loop.exec(QEventLoop::AllEvents);
    run.loop = nullptr;
  }
  // A run ends only with its own stop, so it is the innermost here.
  state_->modal.pop_back();
  return run.code;
}

void Application::stopModalWithCode(int code) {
  if (state_->modal.empty()) return;
  State::ModalRun* run = state_->modal.back();
  if (run->stopped) return;
  run->stopped = true;
  run->code = code;
  if (run->loop) run->loop->quit();
}

void Application::stopModal() { stopModalWithCode(ModalResponseStop); }
void Application::abortModal() { stopModalWithCode(ModalResponseAbort); }
int Application::modalDepth() const { return int(state_->modal.size()); }

}  // namespace platform

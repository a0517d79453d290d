#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {

class Menu;
class Window;

// The codes a modal run ends with when no other is given.
inline constexpr int ModalResponseStop = -1000;
inline constexpr int ModalResponseAbort = -1001;
inline constexpr int ModalResponseContinue = -1002;

inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("ApplicationDidBecomeActiveNotification");
inline const QString ApplicationWillResignActiveNotification = QStringLiteral("ApplicationWillResignActiveNotification");
inline const QString ApplicationWillTerminateNotification = QStringLiteral("ApplicationWillTerminateNotification");

// What the application shell answers; every callback is optional.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationWillFinishLaunching() {}
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillResignActive() {}
  virtual void applicationWillTerminate() {}
  // Files from the command line, from a later start or from the desktop.
  virtual void openFiles(const QStringList& /*paths*/) {}
  // A link of one of the application's own schemes, as the text it came in:
  // real download links are no valid QUrl (their body is too long for a host
  // label). By default a link that is a valid URL goes on to openURL.
  virtual void openLink(const QString& link);
  // Links of one of the application's own schemes, for delegates that want a URL.
  virtual void openURL(const QUrl& /*url*/) {}
};

// The running application around the QApplication that main() made: its
// launch, activation, arguments, termination and single instance.
class Application {
 public:
  static Application& shared();

  // Not owned; may be null.
  void setDelegate(ApplicationDelegate* delegate);
  ApplicationDelegate* delegate() const;

  // Schemes handed to openLink (compared without case); default "zkdl".
  void setURLSchemes(const QStringList& schemes);
  const QStringList& urlSchemes() const;

  struct Arguments {
    QStringList files;  // absolute paths, in the order given
    QStringList links;  // own-scheme links as given, in order
  };
  // Arguments that start with one of the schemes and a colon are links, kept
  // as their text; every
  // other argument is a file path, made absolute against the directory.
  // Options ("-x", "--x") and links of other schemes are skipped.
  Arguments parseArguments(const QStringList& arguments, const QString& workingDirectory) const;
  // Gives the delegate each link in order, then all files in one call.
  void handleArguments(const QStringList& arguments, const QString& workingDirectory);

  // Becomes the one running instance for `key`. True: go on starting. False:
  // an earlier instance took the arguments and this process should exit, or
  // (with `error` set) the arguments could not be handed to it.
  bool claimSingleInstance(const QString& key, const QStringList& arguments, QString* error = nullptr);

  // The launch: will-finish, then the event loop with did-finish as its
  // first task; answers the exit code.
  int run();
  // Will-terminate to the delegate and observers, then the loop ends.
  void terminate(int code = 0);

  bool isActive() const;
  // Activation changes come from the desktop; tests may set them too.
  void setActive(bool active);

  void beep();

  // The menu bar's menu: its items' submenus are the bar's menus (found by
  // tag with Menu::submenuWithTag). Titled windows show it as a menu bar,
  // and key equivalents of its items are performed as actions.
  void setMainMenu(std::shared_ptr<Menu> menu);
  std::shared_ptr<Menu> mainMenu() const;

  // Application-modal runs. Each run nests inside the one before; timers,
  // network replies and posted work keep running inside it. A run ends with
  // the code given to the innermost stop; a stop asked for before the run
  // got going (from `started`) ends it at once.
  int runModal(const std::function<void()>& started = {});
  // A modal run for a window: it is ordered front and made key, and while
  // the run lasts other windows (but the window's own sheets) take no
  // input. The window stays shown when the run ends; the caller orders it
  // out. A null window answers ModalResponseAbort at once.
  int runModalForWindow(Window* window);
  // The window of the innermost modal run for a window, or null.
  Window* modalWindow() const;
  void stopModal();  // ModalResponseStop
  void stopModalWithCode(int code);
  void abortModal();  // ModalResponseAbort
  int modalDepth() const;

  struct State;

 private:
  int runModal(const std::function<void()>& started, Window* window);
  Application();
  ~Application();
  std::unique_ptr<State> state_;
};

}  // namespace platform

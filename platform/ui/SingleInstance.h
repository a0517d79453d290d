#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

// One running instance per user and application key. The first start listens
// on a local socket that only this user can reach; a later start hands its
// arguments to it and is told to exit.
class SingleInstance {
 public:
  using ArgumentsHandler = std::function<void(const QStringList& arguments)>;

  explicit SingleInstance(QString key);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Tries to become the running instance. Answers true when this process is
  // now the first; false when another instance took `arguments` (this
  // process should exit) — or, when `arguments` could not be handed over,
  // false with `error` set.
  bool start(const QStringList& arguments, QString* error = nullptr);
  bool isPrimary() const;

  // Called on the main thread with the arguments of each later start.
  void setArgumentsHandler(ArgumentsHandler handler);

  // The socket name used for the key (per user).
  QString serverName() const;

  // Largest message a later start may send.
  static constexpr qint64 kMaxMessageBytes = 1 << 20;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform

/*
 * Installs the desktop entry and link file type, and moves the default handler for link files to
 * this application and back. Desktop tools are run through run(), which uses a replacement runner
 * when one is set and a real process otherwise. The handler displaced by makeDefaultHandler() is
 * kept in the user defaults, where restoreDefaultHandler() finds it. If none was remembered, the
 * user's mimeapps.list is edited directly.
 */
#include "app/ZKDesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/core/UserDefaults.h"
#include "platform/ui/Workspace.h"

namespace ZKDesktopIntegration {

namespace {

// Long enough for any desktop tool; only a tool that hangs meets it.
constexpr int kToolDeadlineMs = 60000;

ToolRun runTool(const QString& program, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return {};
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(path, arguments);
  // Blocks the caller for up to 60 seconds. A tool that failed to start, ran too long or crashed
  // gives the default result with exit code -1. The kill and second wait let the process end
  // before its QProcess object is destroyed.
  if (!process.waitForFinished(kToolDeadlineMs) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

ToolRunner& runner() {
  // One shared slot, created at first use; an empty function in it means the real tools.
  static ToolRunner current;
  return current;
}

ToolRun run(const QString& program, const QStringList& arguments) {
  return runner() ? runner()(program, arguments) : runTool(program, arguments);
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString configHome() {
  const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
  return QDir::isAbsolutePath(home) ? home : QDir::home().filePath(QStringLiteral(".config"));
}

QString defaultHandler() {
  const ToolRun query =
      run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), LinkFileType});
  // A failed query and a type with no default both give an empty text, so callers cannot tell them
  // apart.
  return query.exitCode == 0 ? query.output.trimmed() : QString();
}

// Takes this application out of the link file type's default entry of the
// user's mimeapps.list, keeping every other line as it was.
bool removeOwnDefault() {
  const QString path = configHome() + QStringLiteral("/mimeapps.list");
  QFile file(path);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  file.close();
  QStringList out;
  bool inDefaults = false, changed = false;
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    // Each section heading switches the flag, so entries for the same type under other headings
    // stay untouched.
    if (trimmed.startsWith(u'[')) inDefaults = trimmed == QLatin1String("[Default Applications]");
    const QString prefix = LinkFileType + u'=';
    if (inDefaults && trimmed.startsWith(prefix)) {
      QStringList handlers = trimmed.mid(prefix.size()).split(u';', Qt::SkipEmptyParts);
      // "application/x-zkdl=zkreader.desktop;other.desktop;" becomes
      // "application/x-zkdl=other.desktop;". When no other handler is left, the whole line is
      // dropped.
      if (handlers.removeAll(DesktopFileName) > 0) {
        changed = true;
        if (!handlers.isEmpty()) out << prefix + handlers.join(u';') + u';';
        continue;
      }
    }
    out << line;
  }
  if (!changed) return true;
  // QSaveFile replaces the old list only at commit, so a failed or short write leaves the user's
  // file as it was.
  QSaveFile save(path);
  const QByteArray bytes = out.join(u'\n').toUtf8();
  return save.open(QIODevice::WriteOnly) && save.write(bytes) == bytes.size() && save.commit();
}

}  // namespace

void setToolRunner(ToolRunner r) {
  runner() = std::move(r);
}

bool install(const QString& executable, const QStringList& extraSchemes, QString* error) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  const QString entry = data + QStringLiteral("/applications/") + DesktopFileName;
  const QString mime = data + QStringLiteral("/mime/packages/zkreader-mime.xml");
  // Read before the install, which may overwrite both files; comparing afterwards shows what
  // changed. A missing file reads as empty, so a first install counts as a change.
  const QByteArray entryBefore = contentsOf(entry), mimeBefore = contentsOf(mime);
  QStringList schemes;
  for (const QString& scheme : extraSchemes)
    if (!scheme.isEmpty()) schemes << scheme;
  if (!platform::installDesktopEntry(executable, error, schemes)) return false;
  const bool entryChanged = contentsOf(entry) != entryBefore;
  const bool mimeChanged = contentsOf(mime) != mimeBefore;
  // Unchanged files need no new reading; absent tools leave it to the
  // desktop's next scan.
  if (entryChanged) run(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
  if (mimeChanged) run(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
  return entryChanged || mimeChanged;
}

bool isDefaultHandler() {
  return defaultHandler() == DesktopFileName;
}

bool makeDefaultHandler() {
  const QString previous = defaultHandler();
  // Returning here keeps the remembered handler from being overwritten with this application's own
  // name.
  if (previous == DesktopFileName) return true;
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // With no earlier handler, an old remembered name must go, or a later restore would bring back
  // the wrong application.
  if (previous.isEmpty())
    defaults.removeObjectForKey(PreviousHandlerKey);
  else
    defaults.setString(previous, PreviousHandlerKey);
  run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), DesktopFileName, LinkFileType});
  // The tool's exit code is not used; asking for the default again shows whether the change took
  // effect.
  return isDefaultHandler();
}

bool restoreDefaultHandler() {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const QString previous = defaults.stringForKey(PreviousHandlerKey);
  // Forgotten on each path, so one remembered name serves one restore. If another application is
  // the default by now, the next line leaves that choice alone.
  defaults.removeObjectForKey(PreviousHandlerKey);
  if (!isDefaultHandler()) return true;
  if (!previous.isEmpty() && previous != DesktopFileName)
    return run(QStringLiteral("xdg-mime"), {QStringLiteral("default"), previous, LinkFileType}).exitCode == 0;
  return removeOwnDefault();
}

}  // namespace ZKDesktopIntegration

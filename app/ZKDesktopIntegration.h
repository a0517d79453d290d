#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The application's place on the desktop: its desktop entry and the zkdl
// file type under the user's XDG data directory, registered with the
// desktop's tools where they are installed, and whether this application
// opens downloaded link files by default.
namespace ZKDesktopIntegration {

inline const QString DesktopFileName = QStringLiteral("zkreader.desktop");
inline const QString LinkFileType = QStringLiteral("application/x-zkdl");
// The handler of link files that was the default before this application
// took over (user default); absent when there was none.
inline const QString PreviousHandlerKey = QStringLiteral("ZK previous zkdl handler");

// One run of a desktop tool: its exit code (-1 when it is not installed or
// did not end) and what it wrote to its standard output.
struct ToolRun {
  int exitCode = -1;
  QString output;
};
using ToolRunner = std::function<ToolRun(const QString& program, const QStringList& arguments)>;
// Replaces the tool runner (tests); null restores the real one, which
// looks the tool up on PATH and waits for it to end.
void setToolRunner(ToolRunner runner);

// Writes the desktop entry (link files, zkdl links and `extraSchemes`) and
// the link file type when they differ from what is installed, then has
// the desktop read them again. Answers whether anything was written;
// `error` tells a failure, which never stops the start.
bool install(const QString& executable, const QStringList& extraSchemes, QString* error = nullptr);

// Whether this application is the default handler of link files.
bool isDefaultHandler();
// Makes this application the default handler, remembering the one before;
// answers whether it is the default afterwards.
bool makeDefaultHandler();
// Gives the default back to the handler remembered, or takes this
// application's association away when there was none; answers false only
// when a file or tool failed.
bool restoreDefaultHandler();

}  // namespace ZKDesktopIntegration

#pragma once

#include <QString>

// The application delegate's names (after a trunk-room book was asked for).
#include "app/ZKApplicationDelegate.h"

#include "downloads/ZKNZknpreFileDownloader.h"

// Names the shelf observes whose posters are not built yet.
// A book bought in the store finished downloading.
inline const QString ZKActionDownloadBookNotification = QStringLiteral("action download book notification");
// A book of a "zkdl:" link finished downloading.
inline const QString ZKZkdlDownloadBookNotification = QStringLiteral("zkdl download book notification");
// The text-book window, when a book's bookmark or read-end mark changed;
// user information "book".
inline const QString ZKLiteralBookWindowControllerDidChangeBookmarkNotification =
    QStringLiteral("ZKLiteralBookWindowControllerDidChangeBookmarkNotification");
inline const QString ZKLiteralBookWindowControllerDidChangeReadEndNotification =
    QStringLiteral("ZKLiteralBookWindowControllerDidChangeReadEndNotification");

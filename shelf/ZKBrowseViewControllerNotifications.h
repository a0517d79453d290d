#pragma once

#include <QString>

// Posted by the shelf's browse view after it removed or uploaded books.
inline const QString ZKBrowseViewControllerDidRemoveBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidRemoveBooksNotification");
inline const QString ZKBrowseViewControllerDidRemoveLocalBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidRemoveLocalBooksNotification");
inline const QString ZKBrowseViewControllerDidUploadLocalBooksNotification =
    QStringLiteral("ZKBrowseViewControllerDidUploadLocalBooksNotification");

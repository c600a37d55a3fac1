/*
 * Defines one string id per screen, each spelled exactly like its constant, so that code naming a
 * screen shares one spelling. The constants are inline, so the files that include this header use
 * the same objects instead of their own copies.
 */
#pragma once

#include <QString>
#include <QStringList>

// The screen ids under which the main controller registers its nine screens.
namespace ScreenIds {
inline const QString SCREEN_LIST = QStringLiteral("SCREEN_LIST");
inline const QString SCREEN_QUESTION_LIST = QStringLiteral("SCREEN_QUESTION_LIST");
inline const QString SCREEN_SOLUTION = QStringLiteral("SCREEN_SOLUTION");
inline const QString SCREEN_DOWNLOAD_INFO = QStringLiteral("SCREEN_DOWNLOAD_INFO");
inline const QString SCREEN_DOWNLOADED_LIST = QStringLiteral("SCREEN_DOWNLOADED_LIST");
inline const QString SCREEN_DOWNLOADED_QUESTION_LIST = QStringLiteral("SCREEN_DOWNLOADED_QUESTION_LIST");
inline const QString SCREEN_COMMENT = QStringLiteral("SCREEN_COMMENT");
inline const QString SCREEN_QR = QStringLiteral("SCREEN_QR");
inline const QString SCREEN_CODE = QStringLiteral("SCREEN_CODE");
} // namespace ScreenIds

#pragma once

#include <QString>

// Names of the screen events besides each screen's open and close events.
class QOREvent
{
public:
    static inline const QString OPEN_COMMENT = QStringLiteral("OPEN_COMMENT");
    static inline const QString OPEN_INFO = QStringLiteral("OPEN_INFO");
    static inline const QString OPEN_DOWNLOADED_CONTENTS = QStringLiteral("OPEN_DOWNLOADED_CONTENTS");
    static inline const QString OPEN_DOWNLOADED_QUESTION_LIST =
        QStringLiteral("OPEN_DOWNLOADED_QUESTION_LIST");
    static inline const QString CACHE_DOWNLOADED = QStringLiteral("CACHE_DOWNLOADED");
};

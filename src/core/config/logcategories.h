#pragma once

#include <QLoggingCategory>

// One logging category per room of the core, so a run can be filtered with QT_LOGGING_RULES
// (e.g. "qor.*.debug=false;qor.lesson.debug=true").
Q_DECLARE_LOGGING_CATEGORY(qorAudio)
Q_DECLARE_LOGGING_CATEGORY(qorConfig)
Q_DECLARE_LOGGING_CATEGORY(qorControls)
Q_DECLARE_LOGGING_CATEGORY(qorDevice)
Q_DECLARE_LOGGING_CATEGORY(qorDownload)
Q_DECLARE_LOGGING_CATEGORY(qorLesson)
Q_DECLARE_LOGGING_CATEGORY(qorMovie)
Q_DECLARE_LOGGING_CATEGORY(qorNet)
Q_DECLARE_LOGGING_CATEGORY(qorOverlays)
Q_DECLARE_LOGGING_CATEGORY(qorPlayer)
Q_DECLARE_LOGGING_CATEGORY(qorScreens)
Q_DECLARE_LOGGING_CATEGORY(qorSearch)
Q_DECLARE_LOGGING_CATEGORY(qorSolution)
Q_DECLARE_LOGGING_CATEGORY(qorStore)
// The QML views' C++ side.
Q_DECLARE_LOGGING_CATEGORY(qorApp)
// Anything outside the rooms: tools, benchmarks, tests.
Q_DECLARE_LOGGING_CATEGORY(qorOther)

namespace LogCategories {
// The category of the room a source file belongs to: the folder after "src/core/" (or "src/app/"),
// else the catch-all one.
const QLoggingCategory &forFile(const char *path);
} // namespace LogCategories

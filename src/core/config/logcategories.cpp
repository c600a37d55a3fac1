/*
 * Defines the logging categories and maps source paths to them. forFile() finds the core folder in
 * a path, takes the folder name that follows and looks it up in a table; app paths and all others
 * are handled after that.
 */
#include "logcategories.h"

#include <string_view>

Q_LOGGING_CATEGORY(qorAudio, "qor.audio")
Q_LOGGING_CATEGORY(qorConfig, "qor.config")
Q_LOGGING_CATEGORY(qorControls, "qor.controls")
Q_LOGGING_CATEGORY(qorDevice, "qor.device")
Q_LOGGING_CATEGORY(qorDownload, "qor.download")
Q_LOGGING_CATEGORY(qorLesson, "qor.lesson")
Q_LOGGING_CATEGORY(qorMovie, "qor.movie")
Q_LOGGING_CATEGORY(qorNet, "qor.net")
Q_LOGGING_CATEGORY(qorOverlays, "qor.overlays")
Q_LOGGING_CATEGORY(qorPlayer, "qor.player")
Q_LOGGING_CATEGORY(qorScreens, "qor.screens")
Q_LOGGING_CATEGORY(qorSearch, "qor.search")
Q_LOGGING_CATEGORY(qorSolution, "qor.solution")
Q_LOGGING_CATEGORY(qorStore, "qor.store")
Q_LOGGING_CATEGORY(qorApp, "qor.app")
Q_LOGGING_CATEGORY(qorOther, "qor")

namespace {
struct Room
{
    std::string_view folder;
    // Each category macro defines a function; storing its address keeps the table constexpr, and
    // the category is fetched only on a match.
    const QLoggingCategory &(*category)();
};

constexpr Room rooms[] = {
    {"audio", qorAudio},       {"config", qorConfig}, {"controls", qorControls}, {"device", qorDevice},
    {"download", qorDownload}, {"lesson", qorLesson}, {"movie", qorMovie},       {"net", qorNet},
    {"overlays", qorOverlays}, {"player", qorPlayer}, {"screens", qorScreens},   {"search", qorSearch},
    {"solution", qorSolution}, {"store", qorStore},
};
} // namespace

const QLoggingCategory &LogCategories::forFile(const char *path)
{
    if (!path)
        return qorOther();
    const std::string_view file(path);
    // Windows compilers name files with back slashes.
    for (const std::string_view core : {std::string_view("src/core/"), std::string_view("src\\core\\")}) {
        // The last occurrence counts, so a source tree that itself lies below such a folder still
        // resolves by its innermost one.
        const size_t at = file.rfind(core);
        if (at == std::string_view::npos)
            continue;
        const std::string_view rest = file.substr(at + core.size());
        // "src/core/audio/x.cpp" gives "audio"; a file directly in the core folder gives its own
        // file name, which matches no room.
        const std::string_view folder = rest.substr(0, rest.find_first_of("/\\"));
        for (const Room &room : rooms)
            if (room.folder == folder)
                return room.category();
        // A core path with an unlisted folder ends here and is not tried as an app path.
        return qorOther();
    }
    if (file.rfind("src/app/") != std::string_view::npos ||
        file.rfind("src\\app\\") != std::string_view::npos)
        return qorApp();
    return qorOther();
}

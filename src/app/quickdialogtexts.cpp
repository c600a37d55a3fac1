/*
 * Looks up a few dialog texts in a fixed table, matching context and source text exactly and
 * ignoring disambiguation and plural count.
 */
#include "quickdialogtexts.h"

#include <cstring>

namespace {

struct Text
{
    const char *context;
    const char *source;
    const char *turkish;
};

constexpr Text kTexts[] = {
    {"FileDialog", "File name", "Dosya adı"},
    {"FileDialog", "Filter", "Filtre"},
    {"MessageDialog", "Show Details...", "Ayrıntıları Göster..."},
    {"MessageDialog", "Hide Details...", "Ayrıntıları Gizle..."},
};

} // namespace

QString QuickDialogTexts::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return QString();
    for (const Text &t : kTexts)
        if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(t.turkish);
    // A null string means no translation here, so Qt goes on to the next installed translator.
    return QString();
}

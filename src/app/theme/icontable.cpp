#include "theme/icontable.h"

#include <QHash>

namespace {
struct Entry
{
    const char *name;
    char16_t codepoint;
};

// Material Icons codepoints (ligature names in the comments).
constexpr Entry entries[] = {
    {"arrow-back", 0xe5c4},        // arrow_back
    {"close", 0xe5cd},             // close
    {"navigate-previous", 0xe408}, // navigate_before
    {"navigate-next", 0xe409},     // navigate_next
    {"qr", 0xef6b},                // qr_code
    {"search", 0xe8b6},            // search
    {"download-cloud", 0xe2c0},    // cloud_download
    {"delete", 0xe872},            // delete
    {"play-circle", 0xe038},       // play_circle_filled
    {"memory", 0xe322},            // memory
    {"share", 0xe80d},             // share
    {"comment", 0xe0b9},           // comment
    {"play", 0xe037},              // play_arrow
    {"pause", 0xe034},             // pause
    {"step-previous", 0xe045},     // skip_previous
    {"step-next", 0xe044},         // skip_next
    // The full-screen toggle's icon names its state: off (normal) offers to enter, on to leave.
    {"fullscreen-on", 0xe5d1},  // fullscreen_exit
    {"fullscreen-off", 0xe5d0}, // fullscreen
    {"visibility-on", 0xe8f4},  // visibility
    {"visibility-off", 0xe8f5}, // visibility_off
    {"watched", 0xe86c},        // check_circle
};

constexpr const char *tempoLabels[] = {"0.5x", "0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x"};
} // namespace

namespace IconTable {
QString glyph(const QString &name)
{
    for (const Entry &e : entries) {
        if (name == QLatin1String(e.name))
            return QString(QChar(e.codepoint));
    }
    return {};
}

QStringList names()
{
    QStringList out;
    for (const Entry &e : entries)
        out << QString::fromLatin1(e.name);
    for (int i = 0; i < 7; ++i)
        out << QStringLiteral("tempo%1").arg(i);
    return out;
}

QString tempoLabel(const QString &name)
{
    if (name.size() != 6 || !name.startsWith(QLatin1String("tempo")))
        return {};
    const int i = name.at(5).digitValue();
    return i >= 0 && i < 7 ? QString::fromLatin1(tempoLabels[i]) : QString();
}
} // namespace IconTable

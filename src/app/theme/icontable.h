#pragma once

#include <QString>
#include <QStringList>

// The theme's icons by name, as glyphs of the "Material Icons" font.
namespace IconTable {
// The glyph for an icon name, or an empty text for a name the table lacks.
QString glyph(const QString &name);
QStringList names();
// The seven playback speeds have no glyph; they show as their speed ("0.5x" ... "2x").
QString tempoLabel(const QString &name);
} // namespace IconTable

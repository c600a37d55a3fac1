#pragma once

#include "swfcharacter.h"
#include "swftimeline.h"

#include <QColor>
#include <QString>

class SwfFile;
class SwfReader;

// Reads the tag stream of an SWF file into the dictionary of characters and the main timeline.
// Definitions it cannot use (morph shapes, buttons, sounds, fonts for input text, scripts other
// than stop) are skipped; broken definitions fail the load with a reason.
class SwfParser
{
public:
    bool parse(const SwfFile &file);
    QString errorString() const { return m_error; }

    const SwfDictionary &dictionary() const { return m_dictionary; }
    const SwfTimeline &timeline() const { return m_timeline; }
    QColor backgroundColor() const { return m_background; }

private:
    bool parseTags(SwfReader &r, SwfTimeline &timeline, int spriteId);
    bool defineCharacter(int code, SwfReader &body);
    bool readPlace(int code, SwfReader &body, SwfPlaceCommand &c);
    bool checkSpriteCycles();
    bool fail(const QString &why);

    SwfDictionary m_dictionary;
    SwfTimeline m_timeline;
    QColor m_background = Qt::white;
    bool m_backgroundSet = false;
    QByteArray m_jpegTables;
    qint64 m_pixelBudget = 0;
    qint64 m_edgeBudget = 0;
    qint64 m_commandBudget = 0;
    qint64 m_frameBudget = 0;
    int m_version = 0;
    QString m_error;
};

#pragma once

#include "swfcolortransform.h"

#include <QSet>
#include <QString>
#include <QTransform>
#include <QVector>

// One change of a display list, read from PlaceObject 1-3 and RemoveObject 1-2.
struct SwfPlaceCommand
{
    enum class Kind { Place, Remove };
    Kind kind = Kind::Place;
    int depth = 0;
    bool move = false;    // modifies (or replaces the character of) the object already at depth
    int characterId = -1; // -1: keep the current one
    bool hasMatrix = false;
    QTransform matrix;
    bool hasColorTransform = false;
    SwfColorTransform colorTransform;
    int ratio = -1;
    int clipDepth = -1;
    int blendMode = -1; // -1: unchanged
    bool hasBlur = false;
    qreal blurX = 0, blurY = 0; // pixels
    int blurPasses = 1;
    int visible = -1;
};

// The frames of a timeline (the movie's own or a sprite's): what each frame changes, and whether
// the frame's script asks the timeline to stop there. Scripts are otherwise not run.
class SwfTimeline
{
public:
    struct Frame
    {
        QVector<SwfPlaceCommand> commands;
        bool stop = false;
        QString label;
    };

    QVector<Frame> frames;

    int frameCount() const { return int(frames.size()); }
    // The character ids this timeline places, to find sprites that contain themselves.
    QSet<int> placedCharacters() const;
};

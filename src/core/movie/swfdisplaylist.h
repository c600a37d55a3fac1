#pragma once

#include "swfcharacter.h"
#include "swfcolortransform.h"
#include "swftimeline.h"

#include <QTransform>
#include <map>
#include <memory>

class SwfPlayhead;
struct SwfPlayContext;

// One object on a display list: a character placed at a depth with its matrix, colour
// transform and, for a mask, the last depth it clips. A sprite carries its own playhead.
struct SwfDisplayObject
{
    int characterId = -1;
    std::shared_ptr<SwfCharacter> character;
    QTransform matrix;
    SwfColorTransform colorTransform;
    int ratio = 0;
    int clipDepth = 0;
    int blendMode = 0;
    bool hasBlur = false;
    qreal blurX = 0, blurY = 0;
    int blurPasses = 1;
    bool visible = true;
    std::unique_ptr<SwfPlayhead> sprite;
    quint64 placedAt = 0; // tick of the context when placed
};

// The objects of one timeline by depth, lowest drawn first.
class SwfDisplayList
{
public:
    SwfDisplayList();
    ~SwfDisplayList();
    SwfDisplayList(SwfDisplayList &&) noexcept;
    SwfDisplayList &operator=(SwfDisplayList &&) noexcept;

    // Applies one command; returns whether anything visible may have changed.
    bool apply(const SwfPlaceCommand &c, SwfPlayContext &context);
    void clear(SwfPlayContext &context);

    std::map<int, SwfDisplayObject> &objects() { return m_objects; }
    const std::map<int, SwfDisplayObject> &objects() const { return m_objects; }

private:
    void remove(std::map<int, SwfDisplayObject>::iterator it, SwfPlayContext &context);
    bool instantiate(SwfDisplayObject &o, int characterId, SwfPlayContext &context);

    std::map<int, SwfDisplayObject> m_objects;
};

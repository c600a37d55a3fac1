/*
 * Carries out place, move and remove commands on a map keyed by depth, and starts a nested
 * playhead for each sprite it places. The play context is shared by all nested lists: it holds the
 * dictionary, the tick, the count of live objects and the nesting level. Every erase has to be
 * matched by a decrement of that count, which is why clear goes through remove.
 */
#include "swfdisplaylist.h"

#include "swflimits.h"
#include "swfplayhead.h"
#include "swfsprite.h"

// Defaulted here, where SwfPlayhead is a complete type, as the unique_ptr in each object needs it
// for deletion.
SwfDisplayList::SwfDisplayList() = default;
SwfDisplayList::~SwfDisplayList() = default;
SwfDisplayList::SwfDisplayList(SwfDisplayList &&) noexcept = default;
SwfDisplayList &SwfDisplayList::operator=(SwfDisplayList &&) noexcept = default;

void SwfDisplayList::remove(std::map<int, SwfDisplayObject>::iterator it, SwfPlayContext &context)
{
    if (it->second.sprite)
        it->second.sprite->release(context);
    --context.liveObjects;
    m_objects.erase(it);
}

void SwfDisplayList::clear(SwfPlayContext &context)
{
    while (!m_objects.empty())
        remove(m_objects.begin(), context);
}

bool SwfDisplayList::instantiate(SwfDisplayObject &o, int characterId, SwfPlayContext &context)
{
    const auto it = context.dictionary->constFind(characterId);
    if (it == context.dictionary->constEnd())
        return false;
    o.characterId = characterId;
    o.character = *it;
    o.placedAt = context.tick;
    o.sprite.reset();
    if (o.character->kind() == SwfCharacter::Kind::Sprite) {
        // Past the nesting limit the sprite still takes its depth but gets no playhead, which also
        // ends the recursion of a sprite that contains itself.
        if (context.nesting >= SwfLimits::maxSpriteNesting) {
            context.overflowed = true;
            return true;
        }
        o.sprite = std::make_unique<SwfPlayhead>(static_cast<const SwfSprite *>(o.character.get())->timeline);
        // The level is raised only while start runs, so it measures the depth of the current call
        // chain, not the number of sprites.
        ++context.nesting;
        o.sprite->start(context);
        --context.nesting;
    }
    return true;
}

bool SwfDisplayList::apply(const SwfPlaceCommand &c, SwfPlayContext &context)
{
    auto it = m_objects.find(c.depth);
    if (c.kind == SwfPlaceCommand::Kind::Remove) {
        if (it == m_objects.end())
            return false;
        remove(it, context);
        return true;
    }
    SwfDisplayObject *o = nullptr;
    if (c.move) {
        if (it == m_objects.end())
            return false;
        o = &it->second;
        // A move that names another character swaps it in place: matrix, colours and the rest stay
        // unless the command sets them.
        if (c.characterId >= 0 && c.characterId != o->characterId) {
            if (o->sprite)
                o->sprite->release(context);
            if (!instantiate(*o, c.characterId, context))
                return false;
        }
    } else {
        // Checked before the old object is removed, so an unknown id leaves the depth as it was.
        if (c.characterId < 0 || !context.dictionary->contains(c.characterId))
            return false;
        // Removing first frees a slot in the count, so a replacement still works when the list is
        // exactly at the limit.
        if (it != m_objects.end())
            remove(it, context);
        if (context.liveObjects >= SwfLimits::maxLiveObjects) {
            context.overflowed = true;
            return false;
        }
        ++context.liveObjects;
        o = &m_objects[c.depth];
        if (!instantiate(*o, c.characterId, context)) {
            m_objects.erase(c.depth);
            --context.liveObjects;
            return false;
        }
    }
    // Only what the command carries is written. For the numeric fields a negative value means
    // absent, while zero is a real value: visible 0 hides the object.
    if (c.hasMatrix)
        o->matrix = c.matrix;
    if (c.hasColorTransform)
        o->colorTransform = c.colorTransform;
    if (c.ratio >= 0)
        o->ratio = c.ratio;
    if (c.clipDepth >= 0)
        o->clipDepth = c.clipDepth;
    if (c.blendMode >= 0)
        o->blendMode = c.blendMode;
    if (c.hasBlur) {
        o->hasBlur = true;
        o->blurX = c.blurX;
        o->blurY = c.blurY;
        o->blurPasses = c.blurPasses;
    }
    if (c.visible >= 0)
        o->visible = c.visible != 0;
    return true;
}

/*
 * Plays one timeline by applying its frames' commands to a display list, in which sprites have
 * playheads of their own. start() runs the first frame; advance() then moves this timeline on by
 * one frame and its sprites after it, and reports whether something changed. The context passed
 * down is shared by the whole tree and carries the tick, the nesting level and the count of live
 * objects. contentKey() and isAnimating() walk the same tree without changing it.
 */
#include "swfplayhead.h"

#include "swftimeline.h"

#include <cstring>
#include <vector>

namespace {
// 64-bit FNV-1a over the bytes of each field.
struct KeyHasher
{
    quint64 h = 0xcbf29ce484222325ull;
    template <typename T> void add(const T &v)
    {
        // Works on raw bytes, so T must be trivially copyable and free of padding, whose stray
        // values would make equal fields hash differently.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) {
            h ^= b;
            h *= 0x100000001b3ull;
        }
    }
};
} // namespace

SwfPlayhead::SwfPlayhead(const SwfTimeline &timeline)
    : m_timeline(timeline)
{}

int SwfPlayhead::frameCount() const
{
    return m_timeline.frameCount();
}

void SwfPlayhead::start(SwfPlayContext &context)
{
    m_frame = 0;
    m_playing = true;
    if (m_timeline.frameCount() > 0)
        runFrame(0, context);
}

// The index must be in range. A stop takes effect after the commands, so the frame it sits on is
// still shown in full.
bool SwfPlayhead::runFrame(int index, SwfPlayContext &context)
{
    const SwfTimeline::Frame &f = m_timeline.frames[index];
    bool changed = false;
    for (const SwfPlaceCommand &c : f.commands)
        changed |= m_list.apply(c, context);
    m_frame = index;
    if (f.stop)
        m_playing = false;
    return changed;
}

bool SwfPlayhead::advance(SwfPlayContext &context)
{
    bool changed = false;
    const int count = m_timeline.frameCount();
    if (m_playing && count > 1) {
        int next = m_frame + 1;
        if (next >= count) {
            // Back to the first frame: objects that frame places again at the same depth keep
            // their state (a sprite goes on playing), the rest go.
            std::map<int, SwfDisplayObject> old;
            old.swap(m_list.objects());
            // The whole old list leaves the count, and kept sprites are added back one by one:
            // with 5 objects and 2 kept, the count falls by 3 before new placements.
            context.liveObjects -= int(old.size());
            const SwfTimeline::Frame &f = m_timeline.frames[0];
            for (const SwfPlaceCommand &c : f.commands) {
                if (c.kind == SwfPlaceCommand::Kind::Place && !c.move) {
                    auto it = old.find(c.depth);
                    if (it != old.end() && it->second.characterId == c.characterId && it->second.sprite) {
                        ++context.liveObjects;
                        SwfDisplayObject &kept = m_list.objects()[c.depth];
                        kept = std::move(it->second);
                        // What remains in old after the loop is what the first frame did not take
                        // over.
                        old.erase(it);
                        // The instance goes on, but with the first frame's placement: whatever
                        // later frames moved or recoloured starts over from the defaults.
                        kept.matrix = QTransform();
                        kept.colorTransform = SwfColorTransform();
                        kept.ratio = 0;
                        kept.clipDepth = 0;
                        kept.blendMode = 0;
                        kept.hasBlur = false;
                        kept.visible = true;
                        // Sent as a move, the command changes the kept object where a plain
                        // placement would start a new one.
                        SwfPlaceCommand modify = c;
                        modify.move = true;
                        m_list.apply(modify, context);
                        continue;
                    }
                }
                m_list.apply(c, context);
            }
            for (auto &entry : old) {
                // The subtraction above covered just this list's own entries, so dropped sprites
                // also have to release what they hold.
                if (entry.second.sprite)
                    entry.second.sprite->release(context);
            }
            m_frame = 0;
            if (f.stop)
                m_playing = false;
            changed = true;
        } else {
            changed |= runFrame(next, context);
        }
    }
    for (auto &entry : m_list.objects()) {
        SwfDisplayObject &o = entry.second;
        // Sprites go on even when this timeline has stopped. One placed in this tick is left out,
        // so that its first frame is not skipped.
        if (o.sprite && o.placedAt != context.tick) {
            ++context.nesting;
            changed |= o.sprite->advance(context);
            --context.nesting;
        }
    }
    return changed;
}

// The map is ordered by depth, so equal lists give equal keys. A sprite's key is folded into its
// parent's, which lets a change deep down show at the root.
quint64 SwfPlayhead::contentKey() const
{
    KeyHasher k;
    for (const auto &[depth, o] : m_list.objects()) {
        k.add(depth);
        k.add(o.characterId);
        const qreal m[6] = {o.matrix.m11(), o.matrix.m12(), o.matrix.m21(),
                            o.matrix.m22(), o.matrix.dx(),  o.matrix.dy()};
        k.add(m);
        k.add(o.colorTransform.mult);
        k.add(o.colorTransform.add);
        k.add(o.ratio);
        k.add(o.clipDepth);
        k.add(o.blendMode);
        k.add(o.hasBlur);
        // Blur values left over while the blur is off do not affect the picture, so they stay out
        // of the key.
        if (o.hasBlur) {
            k.add(o.blurX);
            k.add(o.blurY);
            k.add(o.blurPasses);
        }
        k.add(o.visible);
        if (o.sprite)
            k.add(o.sprite->contentKey());
    }
    return k.h;
}

// A stopped or one-frame timeline still counts as animating while a sprite somewhere below it
// plays.
bool SwfPlayhead::isAnimating() const
{
    if (m_playing && m_timeline.frameCount() > 1)
        return true;
    for (const auto &entry : m_list.objects()) {
        if (entry.second.sprite && entry.second.sprite->isAnimating())
            return true;
    }
    return false;
}

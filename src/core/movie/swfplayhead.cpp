#include "swfplayhead.h"

#include "swftimeline.h"

#include <vector>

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
            context.liveObjects -= int(old.size());
            next = 0;
            const SwfTimeline::Frame &f = m_timeline.frames[0];
            for (const SwfPlaceCommand &c : f.commands) {
                if (c.kind == SwfPlaceCommand::Kind::Place && !c.move) {
                    auto it = old.find(c.depth);
                    if (it != old.end() && it->second.characterId == c.characterId && it->second.sprite) {
                        ++context.liveObjects;
                        m_list.objects()[c.depth] = std::move(it->second);
                        old.erase(it);
                        SwfPlaceCommand modify = c;
                        modify.move = true;
                        m_list.apply(modify, context);
                        continue;
                    }
                }
                m_list.apply(c, context);
            }
            for (auto &entry : old) {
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
        if (o.sprite && o.placedAt != context.tick) {
            ++context.nesting;
            changed |= o.sprite->advance(context);
            --context.nesting;
        }
    }
    return changed;
}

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

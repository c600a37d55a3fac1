#pragma once

#include "swfcharacter.h"
#include "swfdisplaylist.h"

class SwfTimeline;

// What all playheads of one movie share while they run: the dictionary, the count of live
// objects (capped, so nested sprites cannot multiply without end) and the tick number.
struct SwfPlayContext
{
    const SwfDictionary *dictionary = nullptr;
    int liveObjects = 0;
    int nesting = 0;
    quint64 tick = 0;
    bool overflowed = false; // some placement was dropped at the object cap
};

// Plays one timeline (the movie's or a sprite instance's) onto its display list: frame by frame,
// looping at the end unless a frame's stop action halted it.
class SwfPlayhead
{
public:
    explicit SwfPlayhead(const SwfTimeline &timeline);

    // Shows the first frame.
    void start(SwfPlayContext &context);
    // One tick: this timeline moves on a frame (if playing), then the sprites already placed
    // move on theirs. Returns whether anything may look different.
    bool advance(SwfPlayContext &context);
    void release(SwfPlayContext &context) { m_list.clear(context); }

    // Whether a later tick can change anything: this timeline or a sprite below it still plays.
    bool isAnimating() const;
    int currentFrame() const { return m_frame; }
    int frameCount() const;
    bool isPlaying() const { return m_playing; }
    // A digest of everything drawn: the objects of this list and of the sprites below, with
    // their characters, depths and properties. Equal digests mean equal pictures; a frame that
    // places the same things again leaves it as it was.
    quint64 contentKey() const;
    const SwfDisplayList &displayList() const { return m_list; }

private:
    bool runFrame(int index, SwfPlayContext &context);

    const SwfTimeline &m_timeline;
    SwfDisplayList m_list;
    int m_frame = 0;
    bool m_playing = true;
};

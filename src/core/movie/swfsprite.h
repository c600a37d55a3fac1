#pragma once

#include "swfcharacter.h"
#include "swftimeline.h"

// A sprite (movie clip): a character with a timeline of its own, which each placed instance plays
// independently of the movie's main timeline.
class SwfSprite : public SwfCharacter
{
public:
    SwfSprite()
        : SwfCharacter(Kind::Sprite)
    {}

    SwfTimeline timeline;
};

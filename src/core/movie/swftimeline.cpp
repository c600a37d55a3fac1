/*
 * Gathers the distinct character ids named by a timeline's place commands, skipping removals and
 * changes that keep their character.
 */
#include "swftimeline.h"

QSet<int> SwfTimeline::placedCharacters() const
{
    QSet<int> ids;
    for (const Frame &f : frames) {
        for (const SwfPlaceCommand &c : f.commands) {
            if (c.kind == SwfPlaceCommand::Kind::Place && c.characterId >= 0)
                ids.insert(c.characterId);
        }
    }
    return ids;
}

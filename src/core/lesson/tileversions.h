#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

// Stored states of one tile of a layer picture, kept as changes: each version holds what changed
// from an earlier version of the same tile (its base), so that the many states of a lesson cost
// little more than the strokes drawn between them. Every maxDepth versions one holds the pixels
// whole, which bounds what a restore decodes. A null version is the transparent tile.
struct TileVersion
{
    QByteArray data;                   // TileCodec form: the pixels XOR those of base
    std::shared_ptr<TileVersion> base; // null: data are the pixels themselves
    int depth = 0;                     // versions below this one
};
using TilePtr = std::shared_ptr<TileVersion>;

namespace TileVersions {

inline constexpr int maxDepth = 16;

// A version of the tile at rect of image, recorded against base, whose pixels are before (a
// tile-sized image). Returns base itself when nothing changed, null when the tile is clear.
TilePtr record(const QImage &image, const QRect &rect, const TilePtr &base, const QImage &before);

// Writes version v of the tile at rect into image. held: the version image already holds there
// (or null): when the two share versions, only the changes between them are applied, backwards
// or forwards.
void decode(const TilePtr &v, QImage &image, const QRect &rect, const TileVersion *held = nullptr);

// Makes child (whose base is parent) independent of parent, with the same pixels: its changes
// then lead from parent's base, so parent can go.
void fold(TileVersion &child, const TileVersion &parent, const QSize &tileSize);

// Bytes of the versions reachable from tiles that seen does not hold yet; adds them to seen.
template <typename Seen> qsizetype newBytes(const std::vector<TilePtr> &tiles, Seen &seen)
{
    qsizetype bytes = 0;
    for (const TilePtr &t : tiles) {
        for (const TileVersion *v = t.get(); v && !seen.contains(v); v = v->base.get()) {
            seen.insert(v);
            bytes += v->data.size() + qsizetype(sizeof(TileVersion));
        }
    }
    return bytes;
}

} // namespace TileVersions

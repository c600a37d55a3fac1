#include "tileversions.h"

#include "tilecodec.h"

#include <algorithm>
#include <cstring>

namespace TileVersions {

namespace {

void clearRect(QImage &image, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(image.scanLine(y) + qsizetype(r.left()) * 4, 0, size_t(r.width()) * 4);
}

} // namespace

TilePtr record(const QImage &image, const QRect &rect, const TilePtr &base, const QImage &before)
{
    auto v = std::make_shared<TileVersion>();
    if (base && base->depth + 1 < maxDepth) {
        v->data = TileCodec::packChange(image, rect, before, QRect(QPoint(), rect.size()));
        if (v->data.isEmpty())
            return base;
        v->base = base;
        v->depth = base->depth + 1;
        return v;
    }
    v->data = TileCodec::pack(image, rect);
    if (v->data.isEmpty())
        return nullptr;
    return v;
}

void decode(const TilePtr &v, QImage &image, const QRect &rect, const TileVersion *held)
{
    // Changes are XOR, so each undoes itself: from the version held, back down to the version it
    // shares with v, then up to v; unless decoding v whole from nothing is shorter.
    thread_local std::vector<const TileVersion *> down;
    thread_local std::vector<const TileVersion *> up;
    down.clear();
    up.clear();
    for (const TileVersion *t = held; t; t = t->base.get())
        down.push_back(t);
    const TileVersion *meet = nullptr;
    for (const TileVersion *t = v.get(); t; t = t->base.get()) {
        if (std::find(down.begin(), down.end(), t) != down.end()) {
            meet = t;
            break;
        }
        up.push_back(t);
    }
    const size_t undo = meet ? size_t(std::find(down.begin(), down.end(), meet) - down.begin()) : down.size();
    // Which way costs less work, by the length of the runs each version holds: undoing the
    // changes down to meet, or writing the tile from the whole version below meet and
    // redoing the changes up to it (the whole tile written counts too).
    bool fromHeld = false;
    if (held && meet) {
        qsizetype back = 0, fresh = qsizetype(rect.width()) * rect.height();
        for (size_t i = 0; i < undo; ++i)
            back += TileCodec::runLength(down[i]->data);
        for (const TileVersion *t = meet; t && fresh > back; t = t->base.get())
            fresh += TileCodec::runLength(t->data);
        fromHeld = back < fresh;
    }
    if (fromHeld) {
        for (size_t i = 0; i < undo; ++i)
            TileCodec::applyChange(down[i]->data, image, rect);
    } else {
        for (const TileVersion *t = meet; t; t = t->base.get())
            up.push_back(t);
        if (up.empty()) {
            clearRect(image, rect);
            return;
        }
        // The lowest version holds the pixels whole: written as they are, not XORed onto a
        // cleared tile.
        TileCodec::unpack(up.back()->data, image, rect, rect);
        up.pop_back();
    }
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        TileCodec::applyChange((*it)->data, image, rect);
}

void fold(TileVersion &child, const TileVersion &parent, const QSize &tileSize)
{
    thread_local QImage scratch;
    if (scratch.size() != tileSize)
        scratch = QImage(tileSize, QImage::Format_ARGB32_Premultiplied);
    const QRect r(QPoint(), tileSize);
    clearRect(scratch, r);
    // Both XORed onto nothing: the change from parent's base to child.
    TileCodec::applyChange(parent.data, scratch, r);
    TileCodec::applyChange(child.data, scratch, r);
    child.data = TileCodec::pack(scratch, r);
    child.base = parent.base;
    child.depth = parent.depth;
}

} // namespace TileVersions

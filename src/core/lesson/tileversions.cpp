#include "tileversions.h"

#include "tilecodec.h"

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
    thread_local std::vector<const TileVersion *> chain;
    chain.clear();
    bool fromHeld = false;
    for (const TileVersion *t = v.get(); t; t = t->base.get()) {
        if (t == held) {
            fromHeld = true;
            break;
        }
        chain.push_back(t);
    }
    if (!fromHeld)
        clearRect(image, rect);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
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

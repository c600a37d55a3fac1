#include "canvasrenderer.h"

#include "canvaslayer.h"
#include "movie/movie.h"
#include "pixelrows.h"
#include "tileversions.h"
#include "viewswf.h"

#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr quint64 kChainSeed = 0x84222325cbf29ce4ULL;
// Drawing cost of a shape, in path elements; a checkpoint is taken every so much cost.
constexpr double kShapeCost = 64;
constexpr double kInterval = 8192;
// States kept per layer, with those handed over by a warm-up; the bytes budget thins them first.
constexpr int kMaxStates = 512;
// Restoring a checkpoint costs about as much as drawing this many shapes.
constexpr int kRestoreShapes = 16;

quint64 chainNext(quint64 chain, quint64 hash)
{
    chain ^= hash + 0x9e3779b97f4a7c15ULL + (chain << 6) + (chain >> 2);
    return chain * 0x100000001b3ULL;
}

double shapeCost(const CanvasShape &s)
{
    return kShapeCost + s.elementCount();
}

} // namespace

struct CanvasRenderer::LayerCache
{
    struct Checkpoint
    {
        int count = 0;
        quint64 chain = 0;
        std::vector<TilePtr> tiles; // null: fully transparent
        // The shapes it holds, bottom to top: a scene that has lost some of them since (deletes)
        // can start from it and repair their area.
        std::shared_ptr<const std::vector<quint64>> hashes;
        double cost = 0;    // drawing cost of those shapes
        quint64 serial = 0; // in the order states were taken
        // What a seek would draw without it, from the state of serial fallback; -1: not known.
        mutable double redo = -1;
        mutable quint64 fallback = 0;
    };
    struct ShapeInfo
    {
        QRect rect; // device area
        double cost = 0;
    };

    static inline std::atomic<quint64> serials{0};

    QImage work;    // the finished shapes [0, committed) of the layer
    QImage overlay; // the shape being animated, opaque; composited at its opacity and blend
    int cols = 0, rows = 0;
    std::vector<quint64> chain{kChainSeed}; // chain[i]: identity of the first i shapes in work
    std::vector<quint64> hashes;            // content hash of each shape in work
    std::vector<QRect> rects;               // device area of each shape in work
    std::vector<quint64> scene{kChainSeed}; // the same for the scene's finished prefix
    std::vector<quint64> sceneHashes;
    std::vector<QRect> sceneRects;
    // The serials of the shapes those were read from (an address may be reused, a serial not).
    std::vector<quint64> sceneSerials;
    quint64 sceneStructure = ~0ULL;
    QHash<quint64, ShapeInfo> shapes; // every shape seen, by content hash
    std::vector<TilePtr> baseTiles;   // the state work had at the last checkpoint or restore
    std::vector<char> dirtyTiles;     // tiles drawn on since then
    std::vector<QImage> before;       // and their pixels before that
    std::vector<Checkpoint> checkpoints;
    double interval = kInterval;
    double costSince = 0;
    // Work was reached by a repair: a state of it spares the next seek here that work.
    bool unsettled = false;
    // Work was restored since the last state, and this much drawn on it since.
    bool restored = false;
    double redrawn = 0;

    // The animated shape as drawn into the overlay.
    quint64 activeSerial = 0; // 0: none (an address may come back for another shape, a serial not)
    quint64 activeGeneration = 0;
    int activeElements = 0;
    QRect activeRect;
    double activeOpacity = 1;
    bool activeErases = false;
    bool overlayPlain = true; // several unfinished shapes: overlay painted as-is

    int committed() const { return int(chain.size()) - 1; }
    // Tile i of work is known to be transparent: nothing drawn on it since a state without it.
    bool isClear(int i) const
    {
        return committed() == 0 || (!dirtyTiles[size_t(i)] && !baseTiles[size_t(i)]);
    }

    // withOverlay false: the animated shape is never drawn, so its picture is not needed.
    void allocate(const QSize &size, bool withOverlay)
    {
        work = QImage(size, QImage::Format_ARGB32_Premultiplied);
        work.fill(Qt::transparent);
        overlay = withOverlay ? QImage(size, QImage::Format_ARGB32_Premultiplied) : QImage();
        overlay.fill(Qt::transparent);
        cols = (size.width() + tileSize - 1) / tileSize;
        rows = (size.height() + tileSize - 1) / tileSize;
        baseTiles.assign(size_t(cols) * size_t(rows), TilePtr());
        dirtyTiles.assign(size_t(cols) * size_t(rows), 0);
        before.assign(size_t(cols) * size_t(rows), QImage());
        chain.assign(1, kChainSeed);
        hashes.clear();
        rects.clear();
        shapes.clear();
        sceneStructure = ~0ULL;
        sceneSerials.clear();
        checkpoints.clear();
        bytesCache = -1;
        interval = kInterval;
        costSince = 0;
        unsettled = false;
        activeSerial = 0;
        activeRect = QRect();
    }

    QRect tileRect(int i) const
    {
        const QRect r((i % cols) * tileSize, (i / cols) * tileSize, tileSize, tileSize);
        return r & work.rect();
    }

    // Tile i is about to be drawn on: its pixels as they were are kept for the next state.
    void touch(int i)
    {
        if (dirtyTiles[size_t(i)])
            return;
        dirtyTiles[size_t(i)] = 1;
        if (!baseTiles[size_t(i)])
            return; // transparent: nothing to keep
        const QRect r = tileRect(i);
        QImage &b = before[size_t(i)];
        if (b.size() != r.size())
            b = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(b.scanLine(y), work.constScanLine(r.top() + y) + qsizetype(r.left()) * 4,
                        size_t(r.width()) * 4);
    }

    void markDirty(const QRect &rect)
    {
        const QRect r = rect & work.rect();
        if (r.isEmpty())
            return;
        for (int y = r.top() / tileSize; y <= r.bottom() / tileSize; ++y)
            for (int x = r.left() / tileSize; x <= r.right() / tileSize; ++x)
                touch(y * cols + x);
    }

    void forgetDirty()
    {
        std::fill(dirtyTiles.begin(), dirtyTiles.end(), 0);
        for (QImage &b : before)
            b = QImage();
    }

    void takeCheckpoint()
    {
        Checkpoint cp;
        cp.count = committed();
        cp.chain = chain.back();
        cp.serial = ++serials;
        cp.hashes = std::make_shared<const std::vector<quint64>>(hashes);
        for (const quint64 h : hashes)
            cp.cost += shapes.value(h).cost;
        cp.tiles = baseTiles;
        for (size_t i = 0; i < dirtyTiles.size(); ++i) {
            if (dirtyTiles[i])
                cp.tiles[i] = TileVersions::record(work, tileRect(int(i)), baseTiles[i], before[i]);
        }
        forgetDirty();
        baseTiles = cp.tiles;
        costSince = 0;
        unsettled = false;
        restored = false;
        // One state per count: a newer one of the same count replaces the older.
        std::erase_if(checkpoints,
                      [&](const Checkpoint &c) { return c.count == cp.count && c.chain == cp.chain; });
        const auto at = std::upper_bound(checkpoints.begin(), checkpoints.end(), cp.count,
                                         [](int n, const Checkpoint &c) { return n < c.count; });
        checkpoints.insert(at, std::move(cp));
        bytesCache = -1;
    }

    // The tiles the last restore changed: the rest of work was left as it was.
    QRect restoredArea;
    double restoredCost = 0; // drawing cost of the state restored

    // Work, restored from a state and drawn on since, lies between that state and a later one of
    // the same scene at most an interval and a half further: states spaced so (the warm-up's)
    // leave a seek little to redraw, less than packing one more would cost.
    bool closelyFramed() const
    {
        const size_t n = sceneHashes.size();
        for (const Checkpoint &cp : checkpoints) {
            if (size_t(cp.count) <= n || cp.cost - restoredCost > 1.5 * interval)
                continue;
            if (std::equal(sceneHashes.begin(), sceneHashes.end(), cp.hashes->begin()))
                return true;
        }
        return false;
    }

    void restoreTiles(const Checkpoint *cp)
    {
        restoredArea = QRect();
        for (int i = 0; i < cols * rows; ++i) {
            const TilePtr &target = cp ? cp->tiles[size_t(i)] : TilePtr();
            const bool clean = !dirtyTiles[size_t(i)];
            // Work still holds this very tile: nothing to do.
            if (clean && target == baseTiles[size_t(i)])
                continue;
            TileVersions::decode(target, work, tileRect(i), clean ? baseTiles[size_t(i)].get() : nullptr);
            restoredArea |= tileRect(i);
        }
        if (cp)
            baseTiles = cp->tiles;
        else
            baseTiles.assign(baseTiles.size(), TilePtr());
        forgetDirty();
        costSince = 0;
        restored = true;
        redrawn = 0;
    }

    void restore(const Checkpoint *cp)
    {
        restoreTiles(cp);
        restoredCost = cp ? cp->cost : 0;
        adoptScenePrefix(cp ? cp->count : 0);
    }

    // Work takes the state of cp, shapes and all, whatever the scene is.
    void restoreHeld(const Checkpoint &cp)
    {
        restoreTiles(&cp);
        hashes = *cp.hashes;
        rects.clear();
        chain.assign(1, kChainSeed);
        for (const quint64 h : hashes) {
            chain.push_back(chainNext(chain.back(), h));
            rects.push_back(shapes.value(h).rect);
        }
    }

    // How the scene's finished shapes follow from held (hashes, bottom to top): the scene
    // shapes matched in order, the device area of the held shapes the scene has lost, and how
    // many those are. matched is -1 when held has shapes after a scene shape it lacks.
    struct Match
    {
        int prefix = 0;  // shapes equal from the bottom
        int matched = 0; // scene shapes held, in order
        int removed = 0;
        QRect region;
    };
    Match match(const std::vector<quint64> &held) const
    {
        Match m;
        const int have = int(held.size());
        const int finished = int(sceneHashes.size());
        while (m.prefix < have && m.prefix < finished &&
               held[size_t(m.prefix)] == sceneHashes[size_t(m.prefix)])
            ++m.prefix;
        int j = m.prefix;
        for (int i = m.prefix; i < have; ++i) {
            if (j < finished && held[size_t(i)] == sceneHashes[size_t(j)]) {
                ++j;
            } else {
                m.region |= shapes.value(held[size_t(i)]).rect;
                ++m.removed;
            }
        }
        m.matched = j;
        return m;
    }

    // Work now holds the scene's first n shapes.
    void adoptScenePrefix(int n)
    {
        chain.assign(scene.begin(), scene.begin() + n + 1);
        hashes.assign(sceneHashes.begin(), sceneHashes.begin() + n);
        rects.assign(sceneRects.begin(), sceneRects.begin() + n);
    }

    // Puts back the pixels of rect as the checkpoint (or the empty layer) has them.
    void restoreRect(const Checkpoint *cp, const QRect &rect)
    {
        const QRect r = rect & work.rect();
        if (r.isEmpty())
            return;
        thread_local QImage scratch;
        for (int ty = r.top() / tileSize; ty <= r.bottom() / tileSize; ++ty) {
            for (int tx = r.left() / tileSize; tx <= r.right() / tileSize; ++tx) {
                const int i = ty * cols + tx;
                // Work still holds the tile's stored version: the state's is decoded from it, which
                // for an earlier state of the same tile undoes a few changes instead of decoding
                // it whole.
                const TileVersion *held = dirtyTiles[size_t(i)] ? nullptr : baseTiles[size_t(i)].get();
                touch(i);
                const QRect t = tileRect(i);
                if (scratch.size() != t.size())
                    scratch = QImage(t.size(), QImage::Format_ARGB32_Premultiplied);
                if (held)
                    PixelRows::writable(scratch).copyFrom(PixelRows(work), t);
                TileVersions::decode(cp ? cp->tiles[size_t(i)] : TilePtr(), scratch, scratch.rect(), held);
                const QRect part = t & r;
                for (int y = part.top(); y <= part.bottom(); ++y)
                    std::memcpy(work.scanLine(y) + qsizetype(part.left()) * 4,
                                scratch.constScanLine(y - t.top()) + qsizetype(part.left() - t.left()) * 4,
                                size_t(part.width()) * 4);
            }
        }
    }

    // The fullest checkpoint valid for the scene with at most maxCount shapes.
    const Checkpoint *bestCheckpoint(int maxCount) const
    {
        const Checkpoint *best = nullptr;
        for (const auto &cp : checkpoints) {
            if (cp.count <= maxCount && cp.chain == scene[size_t(cp.count)] &&
                (!best || cp.count > best->count))
                best = &cp;
        }
        return best;
    }

    mutable qsizetype bytesCache = -1;

    qsizetype checkpointBytes() const
    {
        if (bytesCache >= 0)
            return bytesCache;
        QSet<const TileVersion *> seen;
        qsizetype bytes = 0;
        for (const Checkpoint &c : checkpoints)
            bytes += TileVersions::newBytes(c.tiles, seen) + qsizetype(c.hashes->size() * sizeof(quint64));
        bytesCache = bytes;
        return bytes;
    }

    // The drawing a seek to checkpoint i's scene would do without it: from the fullest other
    // state that it extends, or from nothing when there is none (deletes came between).
    double redoCost(size_t i) const
    {
        const Checkpoint &c = checkpoints[i];
        if (c.redo >= 0)
            return c.redo;
        c.redo = c.cost;
        c.fallback = 0;
        for (size_t j = i; j-- > 0;) {
            const Checkpoint &p = checkpoints[j];
            if (p.hashes->size() <= c.hashes->size() &&
                std::equal(p.hashes->begin(), p.hashes->end(), c.hashes->begin())) {
                c.redo = c.cost - p.cost;
                c.fallback = p.serial;
                break;
            }
        }
        return c.redo;
    }

    // Drops the checkpoint that saves seeks the least drawing, so that states stay where the
    // lesson is costly to reach: after deletes, and spread over the rest. The newest stays, so
    // the present position is always near one.
    void dropOne()
    {
        if (checkpoints.size() <= 1)
            return;
        quint64 newest = 0;
        for (const Checkpoint &c : checkpoints)
            newest = std::max(newest, c.serial);
        size_t victim = 0;
        double least = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < checkpoints.size(); ++i) {
            const double saved = checkpoints[i].serial == newest ? least : redoCost(i);
            if (saved < least) {
                least = saved;
                victim = i;
            }
        }
        Checkpoint gone = std::move(checkpoints[victim]);
        checkpoints.erase(checkpoints.begin() + qsizetype(victim));
        for (const Checkpoint &c : checkpoints) {
            if (c.fallback == gone.serial)
                c.redo = -1;
        }
        release(gone);
        bytesCache = -1;
    }

    // The tile versions that only gone held are folded into the versions built on them, so that
    // their memory goes with it.
    void release(const Checkpoint &gone)
    {
        for (size_t i = 0; i < gone.tiles.size(); ++i) {
            TileVersion *v = gone.tiles[i].get();
            if (!v || baseTiles[i].get() == v ||
                std::any_of(checkpoints.begin(), checkpoints.end(),
                            [&](const Checkpoint &c) { return c.tiles[i].get() == v; }))
                continue; // still a state's own
            std::vector<TileVersion *> children;
            auto visit = [&](TileVersion *t) {
                for (; t; t = t->base.get()) {
                    if (t->base.get() == v &&
                        std::find(children.begin(), children.end(), t) == children.end())
                        children.push_back(t);
                }
            };
            for (const Checkpoint &c : checkpoints)
                visit(c.tiles[i].get());
            visit(baseTiles[i].get());
            for (TileVersion *child : children)
                TileVersions::fold(*child, *v, tileRect(int(i)).size());
        }
    }
};

CanvasRenderer::CanvasRenderer(const ViewSWF *canvas, double deviceScale, bool composed)
    : m_canvas(canvas)
    , m_graphics(std::make_unique<LayerCache>())
    , m_drawing(std::make_unique<LayerCache>())
    , m_composed(composed)
{
    setDeviceScale(deviceScale);
}

CanvasRenderer::~CanvasRenderer() = default;

void CanvasRenderer::setDeviceScale(double deviceScale)
{
    if (!std::isfinite(deviceScale) || deviceScale <= 0)
        deviceScale = 1;
    const double w = m_canvas->rWidth();
    const double h = m_canvas->rHeight();
    // Keep the image within bounds whatever the canvas size asks for.
    deviceScale = std::min(
        {deviceScale, maxImageSide / w, maxImageSide / h, std::sqrt(double(maxImagePixels) / (w * h))});
    if (deviceScale == m_scale && !m_image.isNull())
        return;
    m_scale = deviceScale;
    reset();
}

void CanvasRenderer::reset()
{
    const QSize size(std::max(1, int(std::ceil(m_canvas->rWidth() * m_scale - 1e-9))),
                     std::max(1, int(std::ceil(m_canvas->rHeight() * m_scale - 1e-9))));
    m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Pictures are filled when first used: a renderer that shows no movie, or composes nothing,
    // never has their memory resident.
    if (m_composed)
        m_image.fill(Qt::white);
    m_movieImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_graphics->allocate(size, m_composed);
    m_drawing->allocate(size, m_composed);
    m_movieRevision = ~0ULL;
    m_fresh = true;
}

QRect CanvasRenderer::deviceRect(const QRectF &r) const
{
    if (r.isNull())
        return {};
    const QRectF d(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
    const QRectF clipped = d & QRectF(m_image.rect());
    if (clipped.isEmpty())
        return {};
    return clipped.toAlignedRect().adjusted(-1, -1, 1, 1) & m_image.rect();
}

void CanvasRenderer::paintShape(QPainter &painter, const CanvasShape &shape)
{
    painter.setCompositionMode(shape.blend() == CanvasShape::Blend::Erase
                                   ? QPainter::CompositionMode_DestinationOut
                                   : QPainter::CompositionMode_SourceOver);
    shape.paint(painter);
}

void CanvasRenderer::setBackground(bool shown)
{
    if (m_background == shown)
        return;
    m_background = shown;
    m_fresh = true;
}

QRect CanvasRenderer::render()
{
    m_stats = Stats();
    m_interrupted = false;
    QRect dirty;
    if (m_fresh)
        dirty = m_image.rect();
    m_fresh = false;

    // The movie picture, redrawn whenever the movie, its scale or its frame changes.
    Movie *movie = m_background ? m_canvas->currentMovie() : nullptr;
    if (movie != m_movie || (m_background && m_canvas->movieRevision() != m_movieRevision)) {
        const bool shown = movie != nullptr;
        m_movieImage.fill(Qt::transparent);
        if (movie) {
            QPainter p(&m_movieImage);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.scale(m_scale, m_scale);
            p.translate(m_canvas->movieOffset());
            const double s = m_canvas->currentMovieScale();
            p.scale(s, s);
            movie->paint(&p);
        }
        if (shown || m_movieShown)
            dirty = m_image.rect();
        m_movieShown = shown;
        m_movie = movie;
        m_movieRevision = m_canvas->movieRevision();
    }

    dirty |= renderLayer(*m_graphics, m_canvas->layerGraphics());
    if (!m_interrupted)
        dirty |= renderLayer(*m_drawing, m_canvas->layerDrawing());
    if (m_interrupted) {
        // What was drawn is kept in the layers; the picture is composed whole next time.
        m_fresh = true;
        return {};
    }

    enforceBudget();

    // Composing into image() again after a target: what went only to the target is composed too.
    if (m_composed && m_imageStale && !(m_target && m_target->size() == m_image.size())) {
        dirty = m_image.rect();
        m_imageStale = false;
    }
    dirty &= m_image.rect();
    if (!dirty.isEmpty() && m_composed)
        compose(dirty);
    return dirty;
}

void CanvasRenderer::enforceBudget()
{
    // Keep the checkpoints of both layers within the budget.
    for (;;) {
        const qsizetype bytes = m_graphics->checkpointBytes() + m_drawing->checkpointBytes();
        m_stats.checkpoints = int(m_graphics->checkpoints.size() + m_drawing->checkpoints.size());
        m_stats.checkpointBytes = bytes;
        if (bytes <= m_budget || m_stats.checkpoints <= 2)
            break;
        // From the layer that holds more, as long as it keeps one state.
        LayerCache *fat =
            m_graphics->checkpointBytes() > m_drawing->checkpointBytes() ? m_graphics.get() : m_drawing.get();
        if (fat->checkpoints.size() <= 1)
            fat = fat == m_graphics.get() ? m_drawing.get() : m_graphics.get();
        if (fat->checkpoints.size() <= 1)
            break;
        fat->dropOne();
        m_dropped += bytes - (m_graphics->checkpointBytes() + m_drawing->checkpointBytes());
    }
}

void CanvasRenderer::shareCheckpoints(CanvasRenderer &other)
{
    adoptCheckpoints(other);
    if (other.m_image.size() != m_image.size() || other.m_scale != m_scale)
        return;
    for (auto [mine, theirs] : {std::pair{m_graphics.get(), other.m_graphics.get()},
                                std::pair{m_drawing.get(), other.m_drawing.get()}}) {
        theirs->checkpoints = mine->checkpoints;
        theirs->bytesCache = -1;
    }
}

int CanvasRenderer::adoptCheckpoints(const CanvasRenderer &other)
{
    if (other.m_image.size() != m_image.size() || other.m_scale != m_scale)
        return 0;
    int adopted = 0;
    for (auto [mine, theirs] : {std::pair{m_graphics.get(), other.m_graphics.get()},
                                std::pair{m_drawing.get(), other.m_drawing.get()}}) {
        mine->shapes.insert(theirs->shapes);
        for (const LayerCache::Checkpoint &cp : theirs->checkpoints) {
            const bool have = std::any_of(
                mine->checkpoints.begin(), mine->checkpoints.end(),
                [&](const LayerCache::Checkpoint &c) { return c.count == cp.count && c.chain == cp.chain; });
            if (have)
                continue;
            const auto at =
                std::upper_bound(mine->checkpoints.begin(), mine->checkpoints.end(), cp.count,
                                 [](int n, const LayerCache::Checkpoint &c) { return n < c.count; });
            mine->checkpoints.insert(at, cp);
            mine->bytesCache = -1;
            ++adopted;
        }
        while (mine->checkpoints.size() > size_t(kMaxStates))
            mine->dropOne();
    }
    enforceBudget();
    return adopted;
}

int CanvasRenderer::repairRemoved(LayerCache &c, const std::vector<std::shared_ptr<CanvasShape>> &shapes,
                                  QRect &dirty)
{
    const int have = c.committed();
    const int finished = int(c.scene.size()) - 1;
    // The common prefix: chains differ from the first differing shape on.
    int lo = 0, hi = std::min(have, finished);
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (c.chain[size_t(mid)] == c.scene[size_t(mid)])
            lo = mid;
        else
            hi = mid - 1;
    }
    const int prefix = lo;
    // Work's later shapes must be the scene's in the same order, some of them gone.
    QRect region;
    int j = prefix;
    int removed = 0;
    for (int i = prefix; i < have; ++i) {
        if (j < finished && c.hashes[size_t(i)] == c.sceneHashes[size_t(j)]) {
            ++j;
        } else {
            region |= c.rects[size_t(i)];
            ++removed;
        }
    }
    const qint64 area = qint64(region.width()) * region.height();
    if (removed == 0 || area * 3 > qint64(m_image.width()) * m_image.height())
        return -1;
    const LayerCache::Checkpoint *cp = c.bestCheckpoint(prefix);
    c.restoreRect(cp, region);
    const int from = cp ? cp->count : 0;
    QPainter p(&c.work);
    p.setClipRect(region);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(m_scale, m_scale);
    int painted = 0;
    for (int i = from; i < j; ++i) {
        if (c.sceneRects[size_t(i)].intersects(region)) {
            if (m_interrupt && ++painted % 4 == 0 && m_interrupt()) {
                // Half repaired: back to a state that is a prefix of the scene, and stop.
                p.end();
                m_interrupted = true;
                c.restore(c.bestCheckpoint(finished));
                dirty = m_image.rect();
                return c.committed();
            }
            paintShape(p, *shapes[size_t(i)]);
            c.costSince += shapeCost(*shapes[size_t(i)]);
            ++m_stats.shapesRepainted;
        }
    }
    p.end();
    c.adoptScenePrefix(j);
    c.unsettled = true;
    dirty |= region;
    return j;
}

QRect CanvasRenderer::renderLayer(LayerCache &c, const CanvasLayer &layer)
{
    QRect dirty;
    const auto &shapes = layer.shapes();

    if (c.sceneStructure != layer.structureRevision()) {
        // Shapes still where they were (below a delete, or all of them when one more finished)
        // keep what was read of them.
        size_t keep = 0;
        while (keep < c.sceneSerials.size() && keep < shapes.size() &&
               c.sceneSerials[keep] == shapes[keep]->serial())
            ++keep;
        c.scene.resize(keep + 1);
        c.sceneHashes.resize(keep);
        c.sceneRects.resize(keep);
        c.sceneSerials.resize(keep);
        for (size_t i = keep; i < shapes.size(); ++i) {
            const auto &s = shapes[i];
            if (!s->isFinished())
                break;
            c.scene.push_back(chainNext(c.scene.back(), s->contentHash()));
            c.sceneHashes.push_back(s->contentHash());
            c.sceneRects.push_back(deviceRect(s->bounds()));
            c.sceneSerials.push_back(s->serial());
            c.shapes.insert(s->contentHash(), LayerCache::ShapeInfo{c.sceneRects.back(), shapeCost(*s)});
        }
        c.sceneStructure = layer.structureRevision();
    }
    const int finished = int(c.scene.size()) - 1;

    // Where to resume: what work holds, if it is a prefix of the scene; else repair the area of
    // the shapes that went (a delete) from an earlier state; else the fullest valid checkpoint.
    int start = -1;
    const int have = c.committed();
    if (have <= finished && c.chain.back() == c.scene[size_t(have)])
        start = have;
    const LayerCache::Checkpoint *best = c.bestCheckpoint(finished);
    // No repair when a state holds as many scene shapes as work could keep after it.
    if (start < 0 && !(best && best->count >= have))
        start = repairRemoved(c, shapes, dirty);
    // A fuller state that holds shapes the scene has lost since (deletes) beats a prefix state
    // far back: restore it and repair the area of those shapes.
    {
        const int floor = std::max(start, best ? best->count : 0) + kRestoreShapes;
        const qint64 imageArea = qint64(m_image.width()) * m_image.height();
        const LayerCache::Checkpoint *fuller = nullptr;
        // Matching costs a pass over the state's shapes: only a few candidates, and none that
        // holds so many shapes more than the scene that their repair could not pay.
        constexpr int maxCandidates = 8;
        constexpr int maxRemoved = 32;
        int candidates = 0;
        for (auto it = c.checkpoints.rbegin(); it != c.checkpoints.rend(); ++it) {
            if (it->count <= floor || candidates == maxCandidates)
                break;
            if (it->count - finished > maxRemoved)
                continue;
            ++candidates;
            const LayerCache::Match m = c.match(*it->hashes);
            if (m.removed > 0 && m.matched > floor &&
                qint64(m.region.width()) * m.region.height() * 3 <= imageArea) {
                fuller = &*it;
                break;
            }
        }
        if (fuller) {
            c.restoreHeld(*fuller);
            dirty |= c.restoredArea;
            const int repaired = repairRemoved(c, shapes, dirty);
            if (repaired >= 0) {
                start = repaired;
                m_stats.restoredShapes = std::max(m_stats.restoredShapes, fuller->count);
                best = nullptr;
            } else {
                start = -1;
            }
        }
    }
    if (best && (start < 0 || best->count > start + kRestoreShapes)) {
        c.restore(best);
        m_stats.restoredShapes = std::max(m_stats.restoredShapes, best->count);
        dirty |= c.restoredArea;
        start = best->count;
    } else if (start < 0) {
        c.restore(nullptr);
        m_stats.restoredShapes = std::max(m_stats.restoredShapes, 0);
        dirty |= c.restoredArea;
        start = 0;
    }

    if (start < finished) {
        QPainter p(&c.work);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(m_scale, m_scale);
        double batchCost = 0;
        // A far seek stores only the state at its end: each state costs packing most of the
        // picture, and the warm-up spaces states evenly over the lesson. Shorter batches store
        // them at ever wider intervals.
        double batchTotal = 0;
        for (int i = start; i < finished; ++i)
            batchTotal += shapeCost(*shapes[size_t(i)]);
        const bool far = batchTotal >= 4 * c.interval;
        double interval = c.interval;
        for (int i = start; i < finished; ++i) {
            if (m_interrupt && (i - start) % 2 == 0 && m_interrupt()) {
                m_interrupted = true;
                break;
            }
            const CanvasShape &s = *shapes[size_t(i)];
            const QRect r = c.sceneRects[size_t(i)];
            c.markDirty(r);
            paintShape(p, s);
            dirty |= r;
            c.chain.push_back(c.scene[size_t(i) + 1]);
            c.hashes.push_back(c.sceneHashes[size_t(i)]);
            c.rects.push_back(c.sceneRects[size_t(i)]);
            const double cost = shapeCost(s);
            c.costSince += cost;
            c.redrawn += cost;
            batchCost += cost;
            ++m_stats.shapesDrawn;
            if (!far && c.costSince >= interval) {
                interval *= 2;
                p.end();
                c.takeCheckpoint();
                if (c.checkpoints.size() > size_t(kMaxStates))
                    c.dropOne();
                p.begin(&c.work);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(m_scale, m_scale);
            }
        }
        p.end();
        if (m_interrupted)
            return dirty;
        // A large batch (a seek) ends where the user is likely to seek again: keep it.
        if (batchCost >= c.interval / 2 && c.costSince >= c.interval / 4 &&
            !(c.restored && c.closelyFramed()))
            c.takeCheckpoint();
    }
    // After a delete no state taken before it is a prefix of the scene any more: this one spares
    // every seek between here and the next delete the repair, or the redraw from further back.
    if (c.unsettled || (c.restored && c.redrawn >= c.interval / 8 && !c.closelyFramed())) {
        c.takeCheckpoint();
        if (c.checkpoints.size() > size_t(kMaxStates))
            c.dropOne();
    }

    // Nothing animated shows in a picture that is never composed.
    if (!m_composed)
        return dirty;
    // The unfinished shapes on top: normally the one being animated.
    const int activeCount = int(shapes.size()) - finished;
    const CanvasShape *a = activeCount > 0 ? shapes[size_t(finished)].get() : nullptr;
    if (activeCount == 1 && a->serial() == c.activeSerial && a->generation() == c.activeGeneration &&
        !a->isFilled() && a->elementCount() >= c.activeElements && c.overlayPlain == false) {
        if (a->elementCount() > c.activeElements) {
            QPainter p(&c.overlay);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(m_scale, m_scale);
            a->paintTail(p, c.activeElements - 1, true);
            p.end();
            // The tail's area: its elements' box grown by the stroke.
            const ShapePoints &points = a->points();
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (int i = std::max(0, c.activeElements - 1); i < a->elementCount(); ++i) {
                const QPointF e = points.at(i);
                x0 = std::min(x0, e.x());
                y0 = std::min(y0, e.y());
                x1 = std::max(x1, e.x());
                y1 = std::max(y1, e.y());
            }
            const QRectF box(QPointF(x0, y0), QPointF(x1, y1));
            const double reach = a->thickness() > 0 ? a->thickness() * 1.5 + 1 : 2;
            const QRect r = deviceRect(box.adjusted(-reach, -reach, reach, reach));
            c.activeRect |= r;
            dirty |= r;
            c.activeElements = a->elementCount();
        }
    } else if (a || c.activeSerial || !c.activeRect.isEmpty()) {
        if (!c.activeRect.isEmpty()) {
            QPainter p(&c.overlay);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillRect(c.activeRect, Qt::transparent);
            dirty |= c.activeRect;
            c.activeRect = QRect();
        }
        c.activeSerial = activeCount == 1 ? a->serial() : 0;
        if (a) {
            QPainter p(&c.overlay);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(m_scale, m_scale);
            QRectF box;
            if (activeCount == 1) {
                a->paint(p, true);
                box = a->bounds();
            } else {
                for (size_t i = size_t(finished); i < shapes.size(); ++i) {
                    paintShape(p, *shapes[i]);
                    box |= shapes[i]->bounds();
                }
            }
            c.activeRect = deviceRect(box);
            dirty |= c.activeRect;
            c.activeGeneration = a->generation();
            c.activeElements = a->elementCount();
            c.activeOpacity = activeCount == 1 ? a->opacity() : 1;
            c.activeErases = activeCount == 1 && a->blend() == CanvasShape::Blend::Erase;
            c.overlayPlain = activeCount != 1;
            if (c.activeRect.isEmpty())
                c.activeRect = QRect(); // nothing visible yet
        }
    }
    return dirty;
}

void CanvasRenderer::composeInto(QImage *target, std::mutex *lock)
{
    m_target = target && lock ? target : nullptr;
    m_targetLock = m_target ? lock : nullptr;
}

void CanvasRenderer::compose(const QRect &rect)
{
    LayerCache &g = *m_graphics;
    LayerCache &d = *m_drawing;
    const bool graphicsOverlay = g.activeSerial || !g.activeRect.isEmpty();
    const bool drawingOverlay = d.activeSerial || !d.activeRect.isEmpty();
    // Into the target as one change under its lock: whoever reads it never sees half a picture.
    std::unique_lock<std::mutex> held;
    QImage *out = &m_image;
    if (m_target && m_target->size() == m_image.size()) {
        held = std::unique_lock(*m_targetLock);
        out = m_target;
        // The picture of its own is not needed meanwhile: one never written holds no memory.
        if (!m_imageStale)
            m_image = QImage(m_image.size(), m_image.format());
        m_imageStale = true;
    }
    const PixelRows picture = PixelRows::writable(*out);
    QPainter p(out);
    // Which pictures show in tile i: a layer clear there is skipped, an animated shape is laid on
    // only where it is.
    enum Part { Graphics = 1, GraphicsActive = 2, DrawingActive = 4, Drawing = 8 };
    auto partsOf = [&](int i) {
        const QRect t = d.tileRect(i);
        int parts = 0;
        if (!g.isClear(i))
            parts |= Graphics;
        if (graphicsOverlay && t.intersects(g.activeRect))
            parts |= GraphicsActive;
        if (drawingOverlay && t.intersects(d.activeRect))
            parts |= DrawingActive;
        else if (!d.isClear(i))
            parts |= Drawing;
        return parts;
    };
    // A run of tiles of one row that show the same pictures is composed in one go (long rows blend
    // much faster than short ones), bottom to top: the first picture that shows is copied, the
    // rest are blended over it.
    auto composeRun = [&](const QRect &run, int parts) {
        bool first = true;
        auto put = [&](const QImage &source) {
            if (first)
                picture.copy(PixelRows(source), run);
            else
                p.drawImage(run.topLeft(), source, run);
            first = false;
        };
        if (m_background) {
            picture.fill(run, 0xffffffffu);
            first = false;
        }
        if (m_movieShown)
            put(m_movieImage);
        if (parts & Graphics)
            put(g.work);
        if (parts & GraphicsActive) {
            if (first)
                picture.fill(run, 0);
            first = false;
            const QRect a = run & g.activeRect;
            p.setOpacity(g.activeOpacity);
            p.drawImage(a.topLeft(), g.overlay, a);
            p.setOpacity(1);
        }
        if (parts & DrawingActive) {
            const QRect a = run & d.activeRect;
            if (!d.activeErases || first) {
                // Drawing over is associative: the animated shape over the layer over what lies
                // below is the picture of the two as a group. With nothing below, an eraser being
                // drawn clears the layer's copy in the picture itself.
                put(d.work);
                p.setOpacity(d.activeOpacity);
                if (d.activeErases)
                    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                p.drawImage(a.topLeft(), d.overlay, a);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setOpacity(1);
            } else {
                // An eraser being drawn over something clears this layer only: there the layer
                // and the eraser are a group of their own, as large as their common part.
                QImage group = d.work.copy(a);
                {
                    QPainter e(&group);
                    e.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                    e.setOpacity(d.activeOpacity);
                    e.drawImage(QPoint(0, 0), d.overlay, a);
                }
                for (const QRect &part : QRegion(run).subtracted(a))
                    p.drawImage(part.topLeft(), d.work, part);
                p.drawImage(a.topLeft(), group);
            }
        } else if (parts & Drawing) {
            put(d.work);
        }
        if (first)
            picture.fill(run, 0);
    };
    const QRect r = rect & m_image.rect();
    if (r.isEmpty())
        return;
    for (int ty = r.top() / tileSize; ty <= r.bottom() / tileSize; ++ty) {
        const int x0 = r.left() / tileSize, x1 = r.right() / tileSize;
        int from = x0;
        int parts = partsOf(ty * d.cols + x0);
        for (int tx = x0 + 1; tx <= x1 + 1; ++tx) {
            const int next = tx <= x1 ? partsOf(ty * d.cols + tx) : -1;
            if (next == parts)
                continue;
            const QRect run = (d.tileRect(ty * d.cols + from) | d.tileRect(ty * d.cols + tx - 1)) & r;
            composeRun(run, parts);
            from = tx;
            parts = next;
        }
    }
}

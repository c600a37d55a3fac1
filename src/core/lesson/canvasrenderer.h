#pragma once

#include <QImage>
#include <QRect>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CanvasLayer;
class CanvasShape;
class Movie;
class ViewSWF;

// Raster renderer of a ViewSWF: paints the canvas into one opaque QImage at a device-pixel scale
// and says which part of it changed.
//
// Use from a display item: on the canvas's changed() schedule a frame; in the frame call
// render(), upload image() (at least the returned rect, in device pixels, canvas (0,0) at pixel
// (0,0)) and draw it scaled by 1/deviceScale() in canvas units. The image is at most
// maxImageSide pixels on a side and maxImagePixels in all; deviceScale() reports the scale
// actually used.
//
// The renderer reads the canvas it is given and must not outlive it. A new device scale drops
// every cached state and redraws everything: choose it once per canvas (for instance for the
// largest size the view can take, full screen) and scale the image for smaller views, as pan and
// zoom do.
//
// What makes it cheap: each layer keeps an image of its finished shapes and only draws shapes
// that came since; the shape being animated is drawn into an overlay, a free-hand line one
// segment per update; only the changed rect is composed. States of each layer are kept as tiles
// (checkpoints), each tile stored as its change from the tile's previous state, so that after a
// clear and a redraw (a seek), or a delete of an earlier shape, drawing resumes from the fullest
// state that is still a prefix of the scene instead of from nothing. A state is also taken
// wherever a render had to repair or restore (after a delete no earlier state is a prefix any
// more). Under the memory budget, the state whose loss would cost seeks the least drawing goes.
class CanvasRenderer
{
public:
    // composed false: render() keeps only the finished shapes of the layers and their states up
    // to date, and image() is never drawn (a renderer that draws ahead for another's sake).
    explicit CanvasRenderer(const ViewSWF *canvas, double deviceScale = 1, bool composed = true);
    ~CanvasRenderer();

    void setDeviceScale(double deviceScale);
    double deviceScale() const { return m_scale; }
    QSize imageSize() const { return m_image.size(); }

    // Brings image() up to date with the canvas; returns the rect that changed (empty if none).
    QRect render();
    const QImage &image() const { return m_image; }

    // Bytes that the checkpoints of both layers may hold (default 64 MiB).
    void setCheckpointBudget(qsizetype bytes) { m_budget = bytes; }
    qsizetype checkpointBudget() const { return m_budget; }

    // Without the background the picture is the two layers on transparent: no white fill and no
    // movie (which is then never read), for a view that shows those itself.
    void setBackground(bool shown);
    // Composes the picture straight into target (of imageSize(), holding the picture as of the
    // last render) under lock, instead of into image(): for a caller that would copy image() to
    // target after every render. Null: into image() again.
    void composeInto(QImage *target, std::mutex *lock);
    // Asked between shapes; true abandons the render. The drawing done so far is kept and the
    // next render goes on from it and composes the whole picture.
    void setInterrupt(std::function<bool()> interrupt) { m_interrupt = std::move(interrupt); }
    bool wasInterrupted() const { return m_interrupted; }

    // Takes over the stored states of another renderer of the same canvas size and scale (a
    // warm-up that drew the lesson ahead on a canvas of its own); states of the same shapes are
    // kept once. The budget holds for the whole. Returns how many came.
    int adoptCheckpoints(const CanvasRenderer &other);
    // adoptCheckpoints, then other keeps the same states as this one (within this budget), so
    // that the two hold one set between them.
    void shareCheckpoints(CanvasRenderer &other);

    struct Stats
    {
        int shapesDrawn = 0;     // finished shapes drawn by the last render
        int shapesRepainted = 0; // shapes drawn again where deleted ones were
        int restoredShapes = -1; // shapes in the state resumed from by the last render, -1: none
        int checkpoints = 0;     // states kept, both layers
        qsizetype checkpointBytes = 0;
    };
    Stats stats() const { return m_stats; }
    // State bytes given up under the budget since the renderer began.
    qint64 droppedBytes() const { return m_dropped; }

    static constexpr int maxImageSide = 8192;
    static constexpr qint64 maxImagePixels = 3840LL * 2160; // a 4K screen
    static constexpr int tileSize = 128;

    // Paints a shape the way the layers do, for tools that draw outside a renderer.
    static void paintShape(QPainter &painter, const CanvasShape &shape);

private:
    struct LayerCache;

    void reset();
    QRect renderLayer(LayerCache &cache, const CanvasLayer &layer);
    // Work holds shapes that the scene no longer has (a delete): redraws their area from an
    // earlier state. Returns how many scene shapes work then holds, -1 when not worth it.
    int repairRemoved(LayerCache &cache, const std::vector<std::shared_ptr<CanvasShape>> &shapes,
                      QRect &dirty);
    void compose(const QRect &rect);
    void enforceBudget();
    QRect deviceRect(const QRectF &canvasRect) const;

    const ViewSWF *m_canvas;
    double m_scale = 1;
    QImage m_image;
    QImage m_movieImage;
    Movie *m_movie = nullptr;
    quint64 m_movieRevision = ~0ULL;
    bool m_movieShown = false;
    std::unique_ptr<LayerCache> m_graphics;
    std::unique_ptr<LayerCache> m_drawing;
    qsizetype m_budget = 64 * 1024 * 1024;
    Stats m_stats;
    qint64 m_dropped = 0;
    bool m_fresh = true;
    bool m_background = true;
    bool m_composed = true;
    bool m_interrupted = false;
    std::function<bool()> m_interrupt;
    QImage *m_target = nullptr;
    std::mutex *m_targetLock = nullptr;
    bool m_imageStale = false; // image() missed what went into a target
};

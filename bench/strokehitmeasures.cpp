/*
 * Compares two searches for the shape under a tap, feeding both the same points and the same
 * reach. run does all its timing inside the canvas's inspect callback, where it has the shapes at
 * hand, and prints afterwards. The hit counts of both searches are printed next to each other, so
 * a difference in their answers shows up beside the speeds.
 */
#include "strokehitmeasures.h"

#include "lesson/canvaslayer.h"
#include "lesson/canvasworker.h"
#include "lesson/strokehit.h"
#include "lesson/viewswf.h"
#include "lessonworkloads.h"

#include <QPainterPathStroker>
#include <QTextStream>
#include <algorithm>
#include <random>
#include <vector>

namespace StrokeHitMeasures {

namespace {

using LessonWorkloads::cpuSeconds;

// The baseline search builds a fresh outline for each candidate and keeps nothing between calls.
// The drawing layer is searched before the graphics layer, and each list from its end, so the
// first match is the topmost. The returned pointer refers to a shape the canvas holds; null means
// no hit.
const CanvasShape *plainHit(const ViewSWF &canvas, const QPointF &p, double reach)
{
    for (const CanvasLayer *layer : {&canvas.layerDrawing(), &canvas.layerGraphics()}) {
        const auto &shapes = layer->shapes();
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            const CanvasShape &shape = **it;
            if (shape.blend() == CanvasShape::Blend::Erase || !shape.hasStyle())
                continue;
            // The inside of a filled shape counts as a hit even far from its outline.
            if (shape.isFilled() && shape.path().contains(p))
                return &shape;
            QPainterPathStroker stroker;
            // The stroker takes a full width, so the reach is added on both sides: thickness 4
            // with reach 6 gives 16, which is 8 either side of the path.
            stroker.setWidth(shape.thickness() + 2 * reach);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            if (stroker.createStroke(shape.path()).contains(p))
                return &shape;
        }
    }
    return nullptr;
}

// For an even count this is the upper of the two middle values: thirty samples give index 15.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

void run(CanvasWorker &canvas, double reach, QTextStream &out, const QString &tag)
{
    std::vector<double> fast, plain;
    int shapes = 0, hits = 0, plainHits = 0;
    // The printing below needs the callback to have run by the time inspect returns, since it
    // dereferences the maximum of fast.
    canvas.inspect([&](const ViewSWF &c, const CanvasRenderer &) {
        shapes = int(c.layerDrawing().shapes().size() + c.layerGraphics().shapes().size());
        std::mt19937 random(20261227);
        std::uniform_real_distribution<double> x(0, c.rWidth()), y(0, c.rHeight());
        for (int i = 0; i < 30; ++i) {
            const QPointF p(x(random), y(random));
            double t0 = cpuSeconds();
            hits += StrokeHit::topmost(c.layerGraphics(), c.layerDrawing(), p, reach) != nullptr;
            fast.push_back(cpuSeconds() - t0);
            t0 = cpuSeconds();
            plainHits += plainHit(c, p, reach) != nullptr;
            plain.push_back(cpuSeconds() - t0);
        }
    });
    out << tag << "stroke hit test of a tap over " << shapes << " shapes (30 points, " << hits
        << " hits): CPU p50 " << QStringLiteral("%1 ms").arg(median(fast) * 1000, 0, 'f', 3) << ", max "
        << QStringLiteral("%1 ms").arg(*std::max_element(fast.begin(), fast.end()) * 1000, 0, 'f', 3)
        << "; plain QPainterPathStroker test (" << plainHits << " hits): p50 "
        << QStringLiteral("%1 ms").arg(median(plain) * 1000, 0, 'f', 3) << "; ratio "
        << QString::number(median(plain) > 0 ? median(fast) / median(plain) : 0, 'f', 4) << "\n";
    out.flush();
}

} // namespace StrokeHitMeasures

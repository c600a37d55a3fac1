#pragma once

#include <QString>

class CanvasWorker;
class QTextStream;

// The stroke hit test of a tap in `qor-lesson bench`, on the canvas as the worker holds it: thirty
// seeded points over the canvas, StrokeHit::topmost against a plain Qt hit test doing the same
// search (each shape's stroke outline from QPainterPathStroker, widened by the reach, asked whether
// it contains the point, top shape first, erasers left out). CPU per tap, median and maximum.
namespace StrokeHitMeasures {

void run(CanvasWorker &canvas, double reach, QTextStream &out, const QString &tag);

} // namespace StrokeHitMeasures

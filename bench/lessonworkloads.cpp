/*
 * Generates reproducible lesson documents as XML and drives them through the parser, the canvas
 * and its renderer, next to plain Qt baselines. Seek and Frame both build a document from
 * lessonXml, give it to a canvas and render at the scale that fits 1920 x 1080. Seek plays the
 * lesson through once before it times a jump to the end, then can be sent to any time; Frame keeps
 * one long line animating and moves a manual clock 16 ms per frame. The canvas must be changed or
 * the clock stepped before a render, since render only draws the state it finds.
 */
#include "lessonworkloads.h"

#include "lesson/lessonreplay.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <cmath>
#include <ctime>

namespace LessonWorkloads {

namespace {

constexpr double kWidth = 1024;
constexpr double kHeight = 576;

QString num(double v)
{
    // Decimal commas, as recorded documents have them.
    return QString::number(v, 'f', 2).replace(u'.', u',');
}

// The comma is the decimal sign, so a bar parts the coordinates: po(40, 43) gives
// <po>40,00|43,00</po>.
QString po(double x, double y)
{
    return QStringLiteral("<po>%1|%2</po>").arg(num(x), num(y));
}

} // namespace

// The same seed gives the same text. Each action takes its values from one shared generator, so
// adding or dropping a draw in any branch changes all the actions after it.
QString lessonXml(int actions, quint32 seed)
{
    QRandomGenerator rng(seed);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * rng.generateDouble(); };
    QString xml;
    // Only a size hint: a line has 10 to 39 points of about 22 characters, and the string still
    // grows if that is exceeded.
    xml.reserve(actions * 700);
    xml += QStringLiteral("<lesson><info platform=\"web\">%1|%2|1||</info>\n").arg(kWidth).arg(kHeight);
    double cx = 40, cy = 40; // the writing position moves like handwriting, line by line
    for (int i = 0; i < actions; ++i) {
        const int t1 = 200 * i;
        const int kind = int(rng.bounded(100));
        const QString name = QStringLiteral("s%1").arg(i);
        // The first ten actions are lines whatever was drawn, so the earliest possible delete, at
        // i = 10, names one of s5 to s9.
        if (kind < 78 || i < 10) {
            const int n = 10 + int(rng.bounded(30));
            xml += QStringLiteral(
                       "<obj t1=\"%1\" t2=\"%2\" act=\"line\" name=\"%3\" color=\"%4\" hl=\"%5\" thc=\"%6\">")
                       .arg(t1)
                       .arg(150 + rng.bounded(300))
                       .arg(name)
                       .arg(rng.bounded(0x1000000))
                       .arg(kind % 17 == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(num(2 + rng.bounded(4)));
            // A random walk: the heading turns by up to 0.9 radians per point, and the extra 0.6
            // in x pulls the stroke to the right as writing goes.
            double x = cx, y = cy, a = uniform(0, 6.28);
            for (int k = 0; k < n; ++k) {
                xml += po(x, y);
                a += uniform(-0.9, 0.9);
                x += 3 * std::cos(a) + 0.6;
                y += 3 * std::sin(a);
            }
            xml += QStringLiteral("</obj>\n");
            // Only these strokes move the writing position. Starts run from 40 to 940, 31 to a
            // row, and rows from 40 to 535, 12 in all; after 372 strokes the writing begins again
            // at the top, over the old.
            cx += 30;
            if (cx > kWidth - 60) {
                cx = 40;
                cy += 45;
                if (cy > kHeight - 40)
                    cy = 40;
            }
        } else if (kind < 82) {
            // Eight zigzag points from cx - 30 to cx + 26, which cross the start of the latest
            // stroke unless the row has just changed.
            xml += QStringLiteral("<obj t1=\"%1\" t2=\"300\" act=\"eraser\" name=\"%2\" thc=\"12\">")
                       .arg(t1)
                       .arg(name);
            for (int k = 0; k < 8; ++k)
                xml += po(cx - 30 + 8 * k, cy + 3 * (k % 2));
            xml += QStringLiteral("</obj>\n");
        } else if (kind < 86) {
            xml += QStringLiteral(
                       "<obj t1=\"%1\" t2=\"400\" act=\"line\" dashed=\"true\" name=\"%2\" color=\"255\" "
                       "thc=\"2\">%3%4</obj>\n")
                       .arg(t1)
                       .arg(name, po(cx, cy + 20), po(cx + uniform(-150, 150), cy + uniform(-60, 60)));
        } else if (kind < 90) {
            xml += QStringLiteral("<obj t1=\"%1\" t2=\"300\" act=\"arrow\" name=\"%2\" color=\"16711680\" "
                                  "thc=\"3\">%3%4</obj>\n")
                       .arg(t1)
                       .arg(name, po(cx, cy), po(cx + uniform(-150, 150), cy + uniform(-60, 60)));
        } else if (kind < 93) {
            const double x = uniform(0, kWidth - 100), y = uniform(0, kHeight - 100);
            // %4 stands at both ends of the point list, so the outline closes on its first corner.
            // Of kinds 90 to 92 only 91 is filled.
            xml += QStringLiteral(
                       "<obj t1=\"%1\" t2=\"600\" act=\"rectangle\" name=\"%2\" color=\"32768\" thc=\"2\" "
                       "fill=\"%3\">%4%5%6%7%4</obj>\n")
                       .arg(t1)
                       .arg(name, kind == 91 ? QStringLiteral("true") : QStringLiteral("false"), po(x, y),
                            po(x + 80, y), po(x + 80, y + 50), po(x, y + 50));
        } else if (kind < 95) {
            const double x = uniform(0, kWidth - 100), y = uniform(0, kHeight - 100);
            xml += QStringLiteral(
                       "<obj t1=\"%1\" t2=\"450\" act=\"triangle\" name=\"%2\" color=\"128\" thc=\"2\">"
                       "%3%4%5%3</obj>\n")
                       .arg(t1)
                       .arg(name, po(x, y + 60), po(x + 40, y), po(x + 80, y + 60));
        } else if (kind < 97) {
            xml += QStringLiteral(
                       "<obj t1=\"%1\" t2=\"500\" act=\"circle\" name=\"%2\" color=\"8421504\" thc=\"2\">"
                       "<rect>%3|%4|60|40</rect></obj>\n")
                       .arg(t1)
                       .arg(name, num(uniform(0, kWidth - 60)), num(uniform(0, kHeight - 40)));
        } else {
            // Removes a recent stroke, as a teacher correcting a slip does.
            xml += QStringLiteral("<obj t1=\"%1\" act=\"delete\" name=\"%2\"><id>s%3</id></obj>\n")
                       .arg(t1)
                       .arg(name)
                       .arg(std::max(0, i - 1 - int(rng.bounded(5))));
        }
    }
    xml += QStringLiteral("</lesson>\n");
    return xml;
}

// The smaller ratio keeps the whole canvas inside the picture; 1024 x 576 gives 1.875 on both
// axes.
double fittedScale(const ViewSWF &canvas)
{
    return std::min(1920 / canvas.rWidth(), 1080 / canvas.rHeight());
}

int parse(const QString &xml)
{
    return int(LessonDocument::fromXml(xml).actions.size());
}

int bareXmlPass(const QString &xml)
{
    QXmlStreamReader reader(xml);
    int elements = 0;
    // atEnd is also true after a parse error, so malformed text ends the loop with the elements
    // counted so far.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            ++elements;
    }
    return elements;
}

Seek::Seek(int actions)
    : m_doc(LessonDocument::fromXml(lessonXml(actions)))
{
    // The renderer keeps a plain pointer to the canvas; being declared after it, it is destroyed
    // first.
    m_canvas = std::make_unique<ViewSWF>(QList<MovieEntry>(), m_doc.info, m_doc.mobile);
    m_renderer = std::make_unique<CanvasRenderer>(m_canvas.get(), fittedScale(*m_canvas));
    // One past the last start, because a seek draws what lies before its time and would otherwise
    // leave out the last action.
    m_end = m_doc.actions.isEmpty() ? 0 : m_doc.actions.last().startTime + 1;
    // The lesson has been shown once, as playback does before anyone seeks: a render every
    // few actions.
    for (qsizetype i = 0; i < m_doc.actions.size(); ++i) {
        LessonAction &a = m_doc.actions[i];
        if (a.kind == LessonAction::Kind::Add)
            m_canvas->newProcess(a, true, LessonReplay::addTarget(m_doc.actions, a));
        else
            m_canvas->newProcess(a, true);
        if (i % 4 == 0)
            m_renderer->render();
    }
    m_renderer->render();
    m_naive = QImage(m_renderer->imageSize(), QImage::Format_ARGB32_Premultiplied);
    // Starts the timed seek from the beginning. It can be timed only once, since later seeks may
    // find states this one left.
    seekTo(0);
    const double t0 = cpuSeconds();
    seekTo(m_end);
    m_firstSeek = cpuSeconds() - t0;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void Seek::seekTo(double t)
{
    m_canvas->clearAllShapes();
    LessonReplay::drawBefore(*m_canvas, m_doc.actions, t);
    m_renderer->render();
}

void naivePaint(QPainter &painter, const CanvasShape &shape)
{
    // Besides skipping what can't be drawn, this guarantees the element 0 that is read below.
    if (!shape.hasStyle() || shape.path().elementCount() == 0)
        return;
    painter.setCompositionMode(shape.blend() == CanvasShape::Blend::Erase
                                   ? QPainter::CompositionMode_DestinationOut
                                   : QPainter::CompositionMode_SourceOver);
    QColor c = shape.color();
    c.setAlphaF(float(shape.opacity()));
    // A private copy: the painter keeps a converted copy of each path in the path's data, which
    // would stay with the shape and count in the measured memory.
    QPainterPath once = shape.path();
    // Writes the first point back unchanged: paths share their data until one is modified, so this
    // write is what makes the copy private.
    once.setElementPositionAt(0, once.elementAt(0).x, once.elementAt(0).y);
    if (shape.isFilled()) {
        painter.fillPath(once, c);
        return;
    }
    QPen pen(c, shape.thickness(), Qt::SolidLine, shape.cap(), shape.join());
    pen.setCosmetic(shape.thickness() <= 0);
    painter.strokePath(once, pen);
}

void Seek::naiveStroke()
{
    m_naive.fill(Qt::white);
    QPainter p(&m_naive);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = m_renderer->deviceScale();
    p.scale(k, k);
    for (const CanvasLayer *layer : {&m_canvas->layerGraphics(), &m_canvas->layerDrawing()}) {
        for (const auto &shape : layer->shapes())
            naivePaint(p, *shape);
    }
}

int Seek::shapeCount() const
{
    return int(m_canvas->layerGraphics().shapes().size() + m_canvas->layerDrawing().shapes().size());
}

void ManualAnimationDriver::step(qint64 ms)
{
    // Qt starts its animation timer through a posted event. Delivered before the clock moves,
    // start() notes the old time and the new ms count for the animation; the other way round they
    // would be lost.
    QCoreApplication::sendPostedEvents();
    m_elapsed += ms;
    advance();
}

Frame::Frame(int drawnShapes)
    : m_doc(LessonDocument::fromXml(lessonXml(drawnShapes)))
{
    m_canvas = std::make_unique<ViewSWF>(QList<MovieEntry>(), m_doc.info, m_doc.mobile);
    m_renderer = std::make_unique<CanvasRenderer>(m_canvas.get(), fittedScale(*m_canvas));
    LessonReplay::drawBefore(*m_canvas, m_doc.actions, 1e9);
    m_renderer->render();
    // A long free-hand line across the canvas, drawn over a quarter of an hour.
    m_line.setType(QStringLiteral("line"));
    // Can't clash with the generated names, which are s0, s1 and so on.
    m_line.id = QStringLiteral("animated");
    m_line.size = 3;
    m_line.color = 0x204080;
    m_line.duration = 900;
    for (int k = 0; k < 4000; ++k) {
        const double u = k / 4000.0;
        m_line.points << QPointF(40 + 940 * u + 20 * std::sin(k * 0.3), 288 + 200 * std::sin(u * 20));
    }
    m_canvas->newProcess(m_line);
    // Gets the animation started and the existing shapes drawn here, so that frame() measures only
    // the growing line.
    m_driver.step(16);
    m_renderer->render();
}

Frame::~Frame()
{
    // The line is normally still animating, so the canvas is shut down while the driver and the
    // renderer still exist.
    m_canvas->dispose();
}

void Frame::frame()
{
    m_driver.step(16);
    ++m_frames;
    if (!m_renderer->render().isEmpty())
        ++m_drew;
}

} // namespace LessonWorkloads

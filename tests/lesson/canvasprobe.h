#pragma once

#include "config/frameticker.h"
#include "lesson/canvasrenderer.h"
#include "lesson/lessonaction.h"
#include "lesson/viewswf.h"

#include <QImage>
#include <QPointF>
#include <QStringList>

#include "steppeddriver.h"

// Small builders and pixel probes for the canvas suites.
namespace CanvasProbe {

// The stepped animation clock with Qt's animation timer kept running throughout: when the timer
// stops between two animations, the stepped driver's time would jump on its restart and finish
// the next animation at once.
class SteppedClock
{
public:
    SteppedClock() { m_keepAlive.start(); }
    void step(qint64 ms = 16) { m_driver.step(ms); }
    void run(qint64 totalMs, qint64 frameMs = 16) { m_driver.run(totalMs, frameMs); }

private:
    SteppedAnimationDriver m_driver;
    FrameTicker m_keepAlive;
};

inline LessonAction action(const QString &type, const QList<QPointF> &points = {}, double size = 2,
                           quint32 color = 0x000000, const QString &name = QStringLiteral("s"))
{
    LessonAction a;
    a.setType(type);
    a.points = points;
    a.size = size;
    a.color = color;
    a.id = name;
    return a;
}

inline CanvasInfo info(double w, double h, const QString &rest = QStringLiteral("1"))
{
    return CanvasInfo((QStringList{QString::number(w), QString::number(h)} + rest.split(u'|')));
}

// The colour at a canvas point of a rendered image.
inline QColor at(const QImage &image, double scale, QPointF p)
{
    return QColor::fromRgba(image.pixel(int(p.x() * scale), int(p.y() * scale)));
}

inline bool isWhite(const QColor &c)
{
    return c.red() > 245 && c.green() > 245 && c.blue() > 245;
}

// Share of pixels whose channels differ by more than tolerance.
inline double differingShare(const QImage &a, const QImage &b, int tolerance = 24)
{
    if (a.size() != b.size())
        return 1;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > tolerance ||
                std::abs(qGreen(pa[x]) - qGreen(pb[x])) > tolerance ||
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) > tolerance)
                ++differ;
        }
    }
    return double(differ) / double(a.width() * a.height());
}

} // namespace CanvasProbe

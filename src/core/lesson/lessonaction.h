#pragma once

#include "actionpoints.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <iterator>

class Movie;

// One timed drawing action of a lesson document.
struct LessonAction
{
    // The action kinds, read once from the text kind so that no frame compares strings.
    enum class Kind { Other, Line, Eraser, Arrow, Triangle, Rectangle, Circle, Delete, Add, Scale, Swf };
    static Kind kindOf(const QString &type)
    {
        static const QLatin1String names[] = {QLatin1String("line"),      QLatin1String("eraser"),
                                              QLatin1String("arrow"),     QLatin1String("triangle"),
                                              QLatin1String("rectangle"), QLatin1String("circle"),
                                              QLatin1String("delete"),    QLatin1String("add"),
                                              QLatin1String("scale"),     QLatin1String("swf")};
        for (int i = 0; i < int(std::size(names)); ++i) {
            if (type == names[i])
                return Kind(i + 1);
        }
        return Kind::Other;
    }
    // Sets the text kind and the kind with it.
    void setType(const QString &text)
    {
        type = text;
        kind = kindOf(text);
    }
    // Whether it draws a shape of its own (what a "delete" may later remove).
    bool drawsShape() const { return kind >= Kind::Line && kind <= Kind::Circle; }

    double startTime = 0; // seconds on the narration's time line
    double duration = 0;  // seconds of real time, already divided by the playback speed
    QString type;         // the action kind ("line", "eraser", ...); unknown kinds are kept
    Kind kind = Kind::Other;
    QString id;        // name of the shape it draws
    quint32 color = 0; // 0xRRGGBB
    QString highlight; // "true": a line at half opacity
    double size = 0;   // stroke thickness in canvas units
    QString dashed;    // "true": a dashed straight line
    QString fill;      // "true": a filled triangle, rectangle or ellipse
    ActionPoints points;
    QRectF rectangle;    // box of an ellipse (x, y, width, height); NaN where unreadable
    QString objectID;    // target of "delete", "add", "scale" and "swf"
    bool status = false; // fired since the last seek
};

// One background movie of a lesson; the movie itself belongs to the loader queue.
struct MovieEntry
{
    QString url;
    Movie *swf = nullptr;
};

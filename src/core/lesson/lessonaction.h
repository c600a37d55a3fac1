#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class Movie;

// One timed drawing action of a lesson document.
struct LessonAction
{
    double startTime = 0; // seconds on the narration's time line
    double duration = 0;  // seconds of real time, already divided by the playback speed
    QString type;         // the action kind ("line", "eraser", ...); unknown kinds are kept
    QString id;           // name of the shape it draws
    quint32 color = 0;    // 0xRRGGBB
    QString highlight;    // "true": a line at half opacity
    double size = 0;      // stroke thickness in canvas units
    QString dashed;       // "true": a dashed straight line
    QString fill;         // "true": a filled triangle, rectangle or ellipse
    QList<QPointF> points;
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

#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>

// Writes small GIF files byte by byte, well-formed or not: a logical screen of any size, a
// two-colour table, and frames placed anywhere on it, each filled with one colour index or left
// without pixel data.
class GifWriter
{
public:
    explicit GifWriter(QSize screen, QColor first = Qt::red, QColor second = Qt::green);

    // A frame covering rect; fill: 0 or 1, the colour to paint, or -1 for a frame whose image data
    // is only the end code (the decoder still makes a whole frame of it).
    void addFrame(const QRect &rect, int fill, int delayCs = 10);
    void setLoops(int loops) { m_loops = loops; }
    QByteArray finish() const;

private:
    QSize m_screen;
    QColor m_colors[2];
    int m_loops = 0;
    QByteArray m_frames;
};

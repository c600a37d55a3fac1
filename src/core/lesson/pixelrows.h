#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstring>

// Rows of a 32-bit image, for plain copies, fills and the tile codec's row walks, where no
// painter is needed; each row's start is found without scanLine(), which checks for a detach on
// every call. Written only through one made by writable(), which detaches the image first (before
// a painter begins on it).
struct PixelRows
{
    explicit PixelRows(const QImage &image)
        : bits(const_cast<uchar *>(image.constBits()))
        , stride(image.bytesPerLine())
    {}
    static PixelRows writable(QImage &image)
    {
        image.detach();
        return PixelRows(image);
    }
    quint32 *at(int x, int y) const { return reinterpret_cast<quint32 *>(bits + stride * y) + x; }
    void copy(const PixelRows &from, const QRect &r) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(at(r.left(), y), from.at(r.left(), y), size_t(r.width()) * 4);
    }
    // The pixels of r in from, to the top left corner of this one.
    void copyFrom(const PixelRows &from, const QRect &r) const
    {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(at(0, y), from.at(r.left(), r.top() + y), size_t(r.width()) * 4);
    }
    void fill(const QRect &r, quint32 value) const
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(at(r.left(), y), r.width(), value);
    }
    uchar *bits;
    qsizetype stride;
};

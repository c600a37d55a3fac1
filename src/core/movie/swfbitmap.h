#pragma once

#include "swfcharacter.h"
#include "swfcolortransform.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

class SwfReader;

// A bitmap of the dictionary, decoded at load: JPEG (with the movie's shared JPEG tables),
// JPEG/PNG/GIF with an optional zlib alpha plane, or the zlib-packed lossless forms (8-bit
// colour-mapped, 15-bit and 24-bit, with or without alpha). Dimensions are checked before any
// pixel buffer is made, so a header that claims a huge picture is refused cheaply.
class SwfBitmap : public SwfCharacter
{
public:
    SwfBitmap()
        : SwfCharacter(Kind::Bitmap)
    {}

    // Each returns null and sets *error when the data is unusable. pixelBudget is what the
    // movie still allows; it is reduced by what this bitmap takes.
    static std::shared_ptr<SwfBitmap> fromJpeg(const QByteArray &tables, const QByteArray &data,
                                               qint64 &pixelBudget, QString *error);
    static std::shared_ptr<SwfBitmap> fromJpegWithAlpha(const QByteArray &data, const QByteArray &zlibAlpha,
                                                        qint64 &pixelBudget, QString *error);
    static std::shared_ptr<SwfBitmap> fromLossless(SwfReader &r, bool withAlpha, qint64 &pixelBudget,
                                                   QString *error);

    // Premultiplied ARGB; the colour-transformed copy is kept for the last transform asked for.
    QImage image(const SwfColorTransform &cx = {}) const;
    // The same, reduced to size with area averaging: a picture drawn much smaller than its
    // pixels would otherwise sparkle under bilinear sampling. The last few sizes are kept.
    QImage image(const SwfColorTransform &cx, QSize size) const;
    QSize size() const { return m_image.size(); }

private:
    static QImage decodeImage(const QByteArray &data, qint64 &pixelBudget, QString *error);

    QImage m_image;
    mutable SwfColorTransform m_cachedTransform;
    mutable QImage m_cachedImage;
    struct Reduced
    {
        SwfColorTransform cx;
        QImage image;
    };
    mutable QVector<Reduced> m_reduced;
};

#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

// Writes small SWF files for tests, benchmarks and fuzz seeds: the tags our movies need, in
// plain, zlib or LZMA form. Sizes and positions are in pixels; the writer converts to twips.
class SwfWriter
{
public:
    enum class Compression { None, Zlib, Lzma };

    explicit SwfWriter(QSizeF stage = QSizeF(100, 100), qreal frameRate = 24, int version = 10);

    void setBackground(const QColor &c);
    // DefineShape3: a rectangle with a solid fill and, if lineWidth > 0, an outline.
    void defineRect(int id, const QRectF &r, const QColor &fill, qreal lineWidth = 0,
                    const QColor &line = Qt::black);
    // DefineShape3: a rectangle filled with a clipped, smoothed bitmap drawn at its pixel size.
    void defineBitmapRect(int id, int bitmapId, const QRectF &r);
    // DefineShape3: a rectangle with a linear (or radial) gradient spread over its width (radius
    // half its width), stops as (ratio 0..255, colour) in record order.
    void defineGradientRect(int id, const QRectF &r, const QVector<QPair<int, QColor>> &stops,
                            bool radial = false);
    // DefineShape4: an open polyline stroked with one line style and no fill. Width in pixels
    // (0: a hairline); flags as the style's: no horizontal scale, no vertical scale, hinting.
    struct LineFlags
    {
        bool noHScale = false;
        bool noVScale = false;
        bool pixelHinting = false;
    };
    void defineLine(int id, const QVector<QPointF> &points, qreal width, const QColor &color,
                    LineFlags flags);
    // DefineShape3: a rectangle filled with a bitmap under fillMatrix (bitmap pixels to shape
    // pixels), repeating or clipped, smoothed or not.
    void defineBitmapFill(int id, int bitmapId, const QRectF &r, const QTransform &fillMatrix, bool repeat,
                          bool smooth);
    // DefineMorphShape: a rectangle that moves from one place and colour to another.
    void defineMorphRect(int id, const QRectF &from, const QColor &fromColor, const QRectF &to,
                         const QColor &toColor);
    // DefineEditText with initial text in a system font of the given pixel height.
    void defineEditText(int id, const QRectF &r, const QString &text, const QColor &color, qreal height,
                        bool html = false);
    // DefineButton2 whose up state shows one character.
    void defineButton(int id, int characterId);
    // DefineBitsJPEG2 holding JPEG data (or any format Qt writes, e.g. "PNG").
    void defineJpeg(int id, const QImage &image, int quality = 90, const char *format = "JPEG");
    // DefineBitsJPEG3: the colours as JPEG, the image's alpha as a zlib plane.
    void defineJpegWithAlpha(int id, const QImage &image);
    // DefineBitsLossless (withAlpha false) or DefineBitsLossless2; format 3 (colour map of at most
    // 256 colours) or 5 (one word a pixel).
    void defineLossless(int id, const QImage &image, bool withAlpha = true, int format = 5);
    void place(int depth, int id, const QTransform &m = QTransform(), int clipDepth = 0);
    void moveTo(int depth, const QTransform &m);
    // PlaceObject2 with a character and nothing else (no matrix: the identity).
    void placePlain(int depth, int id);
    // PlaceObject2 that puts another character at a depth, keeping the object's properties.
    void replace(int depth, int id);
    void setRatio(int depth, int ratio);
    void remove(int depth);
    void stopAction();
    void showFrame();
    // Tags between these two go into a sprite.
    void beginSprite(int id);
    void endSprite();
    void rawTag(int code, const QByteArray &body);

    // The file; the header's length field may be overridden to make broken files.
    QByteArray finish(Compression c = Compression::None, qint64 declaredLength = -1) const;

    static QByteArray tag(int code, const QByteArray &body);
    static QByteArray rect(const QRectF &twips);
    static QByteArray matrix(const QTransform &m); // translation in pixels

private:
    QByteArray &out() { return m_inSprite ? m_sprite : m_tags; }

    QSizeF m_stage;
    qreal m_frameRate;
    int m_version;
    QByteArray m_tags;
    QByteArray m_sprite;
    int m_spriteId = 0;
    int m_spriteFrames = 0;
    int m_frames = 0;
    bool m_inSprite = false;
};

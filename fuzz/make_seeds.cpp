// Seeds for the SWF fuzz target, made with the tests' SWF writer: tags the reference corpus lacks.
// usage: fuzz-seeds DIR
#include "swfwriter.h"

#include <QFile>
#include <QGuiApplication>

// A file that cannot be opened is passed over in silence, and main still returns 0.
static void save(const char *name, const QByteArray &b)
{
    QFile f(QString::fromLocal8Bit(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(b);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // The folder must already exist, as nothing here creates it.
    const QString dir = QString::fromLocal8Bit(argv[1]);
    {
        SwfWriter w(QSizeF(100, 40), 10);
        w.defineMorphRect(1, QRectF(0, 0, 20, 20), Qt::red, QRectF(80, 0, 20, 20), Qt::blue);
        w.defineRect(2, QRectF(0, 0, 10, 10), Qt::green, 2, Qt::black);
        // The button uses character 2, so that rectangle has to be defined before it.
        w.defineButton(3, 2);
        w.defineEditText(4, QRectF(0, 0, 90, 30), QStringLiteral("<b>Merhaba</b> dünya"), Qt::black, 12,
                         true);
        w.place(1, 1);
        w.place(2, 3);
        w.place(3, 4);
        w.showFrame();
        // Morph ratios run from 0 to 65535, so 30000 shows the shape at about 46 % of the way from
        // the red square to the blue one.
        w.setRatio(1, 30000);
        w.showFrame();
        save((dir + QStringLiteral("/morph-button-text.swf")).toLocal8Bit().constData(), w.finish());
    }
    {
        SwfWriter w(QSizeF(60, 40), 12);
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(QColor(10, 20, 200, 100));
        w.defineLossless(1, img);
        // The lossless bitmap keeps the picture's alpha of 100, while the JPEG needs an opaque
        // copy.
        w.defineJpeg(2, img.convertToFormat(QImage::Format_RGB32));
        w.defineBitmapRect(3, 1, QRectF(0, 0, 8, 8));
        w.defineBitmapRect(4, 2, QRectF(0, 0, 8, 8));
        // The sprite has a timeline of its own: a second bitmap joins in its second frame, where
        // the stop action holds it.
        w.beginSprite(5);
        w.place(1, 3);
        w.showFrame();
        w.place(2, 4, QTransform::fromTranslate(5, 5));
        w.stopAction();
        w.showFrame();
        w.endSprite();
        w.place(1, 5);
        // Placed at depth 2 with clip depth 3, this shape masks what lies at depth 3, which is
        // taken away again for the second frame.
        w.place(2, 3, QTransform(), 3);
        w.place(3, 4);
        w.showFrame();
        w.remove(3);
        w.showFrame();
        // The same tags are finished twice, so both seeds hold one movie and differ only in
        // compression.
        save((dir + QStringLiteral("/bitmaps-sprite-mask.swf")).toLocal8Bit().constData(),
             w.finish(SwfWriter::Compression::Zlib));
        save((dir + QStringLiteral("/bitmaps-sprite-mask-lzma.swf")).toLocal8Bit().constData(),
             w.finish(SwfWriter::Compression::Lzma));
    }
    return 0;
}

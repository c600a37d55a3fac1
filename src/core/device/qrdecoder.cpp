#include "device/qrdecoder.h"

#include <QImageReader>
#include <QPainter>

// Texts as UTF-8 std::string (the library's coming default).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QString QRDecoder::decode(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage grey = image;
    if (grey.width() > MAX_SIDE || grey.height() > MAX_SIDE)
        grey = grey.scaled(MAX_SIDE, MAX_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Transparent pixels count as white paper, as on a printed page.
    if (grey.hasAlphaChannel()) {
        QImage flat(grey.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, grey);
        painter.end();
        grey = flat;
    }
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}

QString QRDecoder::decodeFile(const QString &path)
{
    QImageReader reader(path);
    // Large files are read at a reduced size rather than expanded whole.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MAX_SIDE || size.height() > MAX_SIDE))
        reader.setScaledSize(size.scaled(MAX_SIDE, MAX_SIDE, Qt::KeepAspectRatio));
    return decode(reader.read());
}

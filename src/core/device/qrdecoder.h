#pragma once

#include <QImage>
#include <QString>

// Reads the first QR code of an image (a camera frame or an image file) with ZXing.
class QRDecoder
{
public:
    // The code's text; empty when the image holds no readable QR code.
    static QString decode(const QImage &image);
    static QString decodeFile(const QString &path);

    // Images larger than this in either side are scaled down before decoding: a code fills a good
    // part of a scan, and a huge picture would only cost time.
    static constexpr int MAX_SIDE = 2048;
};

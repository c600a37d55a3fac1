#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

// The outer form of an SWF file: the signature (FWS plain, CWS zlib, ZWS LZMA), the version, and
// the uncompressed body after the eight-byte header, with its stage rectangle, frame rate and frame
// count read off. Decompression stops at the declared length and at SwfLimits, so a small file
// that claims or expands to gigabytes is refused instead of filling memory.
class SwfFile
{
public:
    static bool isSwf(const QByteArray &bytes);

    bool read(const QByteArray &bytes);
    QString errorString() const { return m_error; }

    int version() const { return m_version; }
    QRectF stageRect() const { return m_stage; } // twips
    qreal frameRate() const { return m_frameRate; }
    int frameCount() const { return m_frameCount; }
    // The tag stream that follows the header fields.
    const QByteArray &tags() const { return m_tags; }

private:
    bool inflateZlib(const QByteArray &bytes, qint64 expected);
    bool inflateLzma(const QByteArray &bytes, qint64 expected);
    bool fail(const QString &why);

    QByteArray m_body; // everything after the eight-byte header, uncompressed
    QByteArray m_tags;
    QString m_error;
    int m_version = 0;
    QRectF m_stage;
    qreal m_frameRate = 0;
    int m_frameCount = 0;
};

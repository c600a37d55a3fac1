#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <utility>

// The XML text of a transport text, produced as it is read: the two extra characters left out,
// the Base64 decoded and decimal commas made points, a small piece at a time. The whole decoded
// document never exists at once, so reading a 30 MB lesson holds little more than its transport
// text. What cannot be decoded ends the text early and error() says why.
class TransportDevice : public QIODevice
{
public:
    enum class Error { None, NotBase64, NotUtf8 };

    // text: the received text, trimmed, which must outlive the device; positions: the two
    // characters to remove (the first from the text, the second from the text without the first).
    TransportDevice(QByteArrayView text, std::pair<int, int> positions);

    Error error() const { return m_error; }
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool decodeMore();
    bool checkUtf8(QByteArrayView piece, bool last);

    QByteArrayView m_text;
    qsizetype m_first = -1; // positions in m_text of the two characters removed, -1 for none
    qsizetype m_second = -1;
    qsizetype m_next = 0;   // the next character of m_text to decode
    QByteArray m_chunk;     // Base64 characters of the piece being decoded
    QByteArray m_decoded;   // decoded bytes not yet read
    qsizetype m_offset = 0; // how much of m_decoded has been read
    QByteArray m_utf8Carry; // the start of a UTF-8 sequence cut by the end of a piece
    Error m_error = Error::None;
    bool m_done = false;
};

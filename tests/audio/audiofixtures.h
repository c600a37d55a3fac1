#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

class Mp3Source;

// The MP3 fixtures under tests/data/audio (made by scripts/make-audio-fixtures).
namespace AudioFixtures {
QString path(const QString &name);
QByteArray bytes(const QString &name);
// Frames at the file's own rate that gapless decoding must give, and that rate (frames.txt).
qint64 sourceFrames(const QString &name);
int sourceRate(const QString &name);
// Every frame of a source, read front to back in blocks of `block` frames.
std::vector<float> decodeAll(Mp3Source &source, int block = 1000);
} // namespace AudioFixtures

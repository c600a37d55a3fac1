#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The player measures of `qor-lesson bench`, on any lesson: the real loader queue, panel and
// render worker over a hand-stepped sound card. Each figure is CPU time, quoted as a ratio to its
// baseline measured in the same run:
//   - a cold seek to the end (fresh panel, nothing cached) against a naive QPainter stroke of the
//     same finished scene into one 1920 x 1080 image;
//   - GUI-thread CPU per display frame over the whole lesson at 1x (p50, p99, max);
//   - after that pass, 30 seeded random seeks, to the shown picture (p50, p90) against the naive
//     stroke;
//   - the progress bar's previews at ten times, cold and warm, against the full-size seek to the
//     same times (previewmeasures.h); the stroke hit test of a tap (strokehitmeasures.h);
//   - a speed change at 25 %, 50 % and 90 %, render included, against a seek to the same place
//     from 10 s away;
//   - the peak resident memory against the 1080p images, the state budget and 64 MB.
namespace PlayerMeasures {

struct Lesson
{
    QString name;
    QString document;
    QString key;
    QString audio;
    QStringList movies;
};

// Prints every measure of the lesson to out; false, with the reason in error, when it cannot be
// played.
bool run(const Lesson &lesson, QTextStream &out, QString *error);

} // namespace PlayerMeasures

#pragma once

#include <QString>
#include <functional>

class PanelTamiroVideo;
class QTextStream;

// The progress bar's previews in `qor-lesson bench`: for ten seeded times, the full-size seek of the
// panel's own worker (CPU of all threads until its picture is shown) is the baseline; against it,
// a preview of the same time from a preview renderer of its own, cold (nothing drawn ahead) and
// warm (after its warm-up), each until the picture is composed for the screen. Ratios are per time
// (preview / seek to that time), quoted as their median and maximum.
namespace PreviewMeasures {

// settle: until the panel's worker has drawn and published everything handed to it.
void run(PanelTamiroVideo &panel, const std::function<void()> &settle, QTextStream &out, const QString &tag);

} // namespace PreviewMeasures

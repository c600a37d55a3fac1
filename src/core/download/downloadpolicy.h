#pragma once

#include "download/downloadtimer.h"

#include <QList>

// How hard a lesson file is tried: a transfer with no byte for stallMs fails as stalled, and a
// file that failed for a transient reason is tried again after each pause in turn (three tries
// with the default pauses). The partial file of a broken transfer is resumed by the next try.
struct DownloadPolicy
{
    int stallMs = 20000;
    QList<int> pausesMs{1000, 4000};
    DownloadTimers timers; // empty: QTimer
};

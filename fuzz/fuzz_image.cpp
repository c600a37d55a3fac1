// libFuzzer target for the image movie: load, play a few frames, paint.
#include "fuzzapp.h"
#include "movie/imagemovie.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ImageMovie movie;
    if (!movie.load(fuzzBytes(data, size)))
        return 0;
    movie.advance(3);
    QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    // Stretches the frame to fill the target, each axis by itself: 64 x 16 gets factors 0.5 and 2.
    // The lower bound of 1 prevents division by zero for an empty frame size.
    painter.scale(32 / qMax<qreal>(1, movie.frameSize().width()),
                  32 / qMax<qreal>(1, movie.frameSize().height()));
    movie.paint(&painter);
    return 0;
}

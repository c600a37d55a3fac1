// libFuzzer target for the SWF reader: load, run a few frames, render small.
#include "movie/swfmovie.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Image decoding goes through Qt's plugins, which want an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SwfMovie movie;
    if (!movie.load(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    movie.advance(3);
    movie.renderFrame(0.25);
    return 0;
}

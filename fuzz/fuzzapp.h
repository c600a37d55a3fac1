#pragma once

#include "config/imagelimits.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>

// The application object the targets share: image decoding goes through Qt's plugins, which want
// one, and the picture limit is the app's.
inline void startFuzzApp(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    ImageLimits::apply();
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

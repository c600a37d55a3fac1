#pragma once

#include <QtGlobal>

// Caps that keep a hostile or broken movie from taking unbounded memory or time. A background
// movie of a lesson is a few megabytes at most; these leave a wide margin above that.
struct SwfLimits
{
    static constexpr qint64 maxUncompressedBytes = 64 * 1024 * 1024;
    static constexpr int maxStageSide = 8192;                        // pixels
    static constexpr qint64 maxBitmapPixels = 4096 * 4096;           // one bitmap
    static constexpr qint64 maxTotalBitmapPixels = 64 * 1024 * 1024; // all bitmaps of a movie
    static constexpr int maxSpriteNesting = 32;
    static constexpr int maxLiveObjects = 100000; // display objects of all timelines together
    static constexpr int maxGlyphsPerFont = 65535;
    static constexpr qint64 maxRenderPixels = 8192 * 8192; // one rendered picture
    // What the tag stream may unpack to: a few bytes of input become a hundred or more of
    // paths and commands, so these are counted as well as the bytes.
    static constexpr qint64 maxEdges = 2000000;
    static constexpr qint64 maxCommands = 500000; // place and remove commands of all timelines
    static constexpr qint64 maxFrames = 500000;   // frames of all timelines
};

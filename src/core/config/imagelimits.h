#pragma once

#include <QSize>

// Bounds on decoded pictures, wherever a picture from outside is decoded: the movie layer, the
// image solutions, advertisements, covers and icons. A small file can announce or decode to a
// picture far larger than any screen, so the decoded size is what is charged.
namespace ImageLimits {

// One decoded picture may take at most this many megabytes (4096 x 4096 at 32 bits a pixel).
inline constexpr int allocationLimitMb = 64;

// Puts the per-picture limit into Qt's image readers, QML's image loading included. Called once
// by each program before it decodes anything.
void apply();

// Whether a picture of this size fits the per-picture limit at 32 bits a pixel.
bool fits(const QSize &size);

} // namespace ImageLimits

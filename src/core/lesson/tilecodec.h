#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

// The stored form of a tile of a layer picture (premultiplied ARGB32): per row, runs of
// transparent pixels and runs of pixels as they are, each run headed by its length, and that
// stream compressed with LZ4. Strokes on a transparent layer shrink many times over, and
// decoding is little more than LZ4 and memset and memcpy.
namespace TileCodec {

// The pixels of rect; empty when all of them are fully transparent.
QByteArray pack(const QImage &image, const QRect &rect);

// The pixels of rect XOR those of the same-sized baseRect of base: what changed, as a tile of the
// same form (unchanged pixels are zero). Empty when nothing changed.
QByteArray packChange(const QImage &image, const QRect &rect, const QImage &base, const QRect &baseRect);

// XORs a packed tile (pixels or a change) into rect of image: onto transparent pixels that is
// unpack, onto the tile's earlier pixels it applies a change.
void applyChange(const QByteArray &packed, QImage &image, const QRect &rect);

// The length of the run stream a packed tile holds: about the work of reading it.
qsizetype runLength(const QByteArray &packed);

// Writes the pixels of part (inside rect, the rect that was packed) back into image; an empty
// packed tile is transparent. A damaged tile writes what it can read and never beyond rect.
void unpack(const QByteArray &packed, QImage &image, const QRect &rect, const QRect &part);

} // namespace TileCodec

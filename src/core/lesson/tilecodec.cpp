#include "tilecodec.h"

#include "pixelrows.h"

#include <algorithm>
#include <cstring>
#include <lz4.h>
#include <vector>

namespace TileCodec {

namespace {

// Header of a packed tile: the length of the run stream that LZ4 restores.
constexpr int kHeader = int(sizeof(quint32));

// The run stream of one row of pixels.
void appendRuns(std::vector<char> &runs, const quint32 *px, int width, bool &any)
{
    int x = 0;
    while (x < width) {
        int zeros = 0;
        while (x + zeros < width && px[x + zeros] == 0)
            ++zeros;
        int literal = 0;
        while (x + zeros + literal < width && px[x + zeros + literal] != 0)
            ++literal;
        const quint16 head[2] = {quint16(zeros), quint16(literal)};
        const char *h = reinterpret_cast<const char *>(head);
        runs.insert(runs.end(), h, h + sizeof head);
        const char *lit = reinterpret_cast<const char *>(px + x + zeros);
        runs.insert(runs.end(), lit, lit + size_t(literal) * 4);
        any = any || literal > 0;
        x += zeros + literal;
    }
}

QByteArray compress(const std::vector<char> &runs)
{
    // Into a scratch buffer, then a block of the exact size: states live long and are many, and
    // a large block cut down in place leaves its rest free between them.
    const int size = int(runs.size());
    thread_local std::vector<char> scratch;
    scratch.resize(size_t(LZ4_compressBound(size)));
    const int packed =
        std::max(0, LZ4_compress_default(runs.data(), scratch.data(), size, int(scratch.size())));
    QByteArray out(kHeader + packed, Qt::Uninitialized);
    const quint32 length = quint32(size);
    std::memcpy(out.data(), &length, sizeof length);
    std::memcpy(out.data() + kHeader, scratch.data(), size_t(packed));
    return out;
}

} // namespace

QByteArray pack(const QImage &image, const QRect &r)
{
    thread_local std::vector<char> runs;
    runs.clear();
    bool any = false;
    for (int y = 0; y < r.height(); ++y) {
        const quint32 *px = reinterpret_cast<const quint32 *>(image.constScanLine(r.top() + y)) + r.left();
        appendRuns(runs, px, r.width(), any);
    }
    return any ? compress(runs) : QByteArray();
}

QByteArray packChange(const QImage &image, const QRect &r, const QImage &base, const QRect &baseRect)
{
    thread_local std::vector<char> runs;
    thread_local std::vector<quint32> row;
    runs.clear();
    row.resize(size_t(r.width()));
    bool any = false;
    for (int y = 0; y < r.height(); ++y) {
        const quint32 *px = reinterpret_cast<const quint32 *>(image.constScanLine(r.top() + y)) + r.left();
        const quint32 *was =
            reinterpret_cast<const quint32 *>(base.constScanLine(baseRect.top() + y)) + baseRect.left();
        for (int x = 0; x < r.width(); ++x)
            row[size_t(x)] = px[x] ^ was[x];
        appendRuns(runs, row.data(), r.width(), any);
    }
    return any ? compress(runs) : QByteArray();
}

namespace {

// The run stream of a packed tile of rect, in a buffer of this thread; empty when the tile is.
std::pair<const char *, const char *> runsOf(const QByteArray &packed, const QRect &r)
{
    // Grown, never shrunk: a resize to each tile's length would clear the buffer every time.
    thread_local std::vector<char> runs;
    if (packed.size() <= kHeader)
        return {nullptr, nullptr};
    quint32 length = 0;
    std::memcpy(&length, packed.constData(), sizeof length);
    // No tile of that size needs more than this.
    length = std::min<quint32>(length, quint32(r.height()) * (quint32(r.width()) * 8 + 8));
    if (runs.size() < length)
        runs.resize(length);
    const int got = LZ4_decompress_safe(packed.constData() + kHeader, runs.data(),
                                        int(packed.size()) - kHeader, int(length));
    return {runs.data(), runs.data() + std::max(0, got)};
}

// dst ^= src over n pixels, eight bytes at a time.
void xorPixels(quint32 *dst, const char *src, int n)
{
    auto *d = reinterpret_cast<unsigned char *>(dst);
    const size_t bytes = size_t(n) * 4;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 a, b;
        std::memcpy(&a, d + i, 8);
        std::memcpy(&b, src + i, 8);
        a ^= b;
        std::memcpy(d + i, &a, 8);
    }
    if (i < bytes) {
        quint32 a, b;
        std::memcpy(&a, d + i, 4);
        std::memcpy(&b, src + i, 4);
        a ^= b;
        std::memcpy(d + i, &a, 4);
    }
}

} // namespace

qsizetype runLength(const QByteArray &packed)
{
    if (packed.size() <= kHeader)
        return 0;
    quint32 length = 0;
    std::memcpy(&length, packed.constData(), sizeof length);
    return qsizetype(length);
}

namespace {

// Walks the runs of one row of width pixels from p, calling run(x, zeros, literal pixels, their
// count) for each, never reading past end; returns where the next row starts.
template <typename Run> const char *walkRow(const char *p, const char *end, int width, Run &&run)
{
    int x = 0;
    while (x < width && p + 4 <= end) {
        quint16 head[2];
        std::memcpy(head, p, sizeof head);
        p += sizeof head;
        const int zeros = std::min<int>(head[0], width - x);
        const int literal = std::min<int>({int(head[1]), width - x - zeros, int((end - p) / 4)});
        run(x, zeros, p, literal);
        p += std::min<qsizetype>(qsizetype(head[1]) * 4, end - p);
        x += zeros + literal;
    }
    return p;
}

} // namespace

void applyChange(const QByteArray &packed, QImage &image, const QRect &r)
{
    auto [p, end] = runsOf(packed, r);
    if (p == end)
        return;
    const PixelRows rows = PixelRows::writable(image);
    for (int y = 0; y < r.height() && p + 4 <= end; ++y) {
        quint32 *row = rows.at(r.left(), r.top() + y);
        p = walkRow(p, end, r.width(), [row](int x, int zeros, const char *lit, int literal) {
            xorPixels(row + x + zeros, lit, literal);
        });
    }
}

void unpack(const QByteArray &packed, QImage &image, const QRect &r, const QRect &part)
{
    auto [p, end] = runsOf(packed, r);
    const bool empty = p == end;
    const int c0 = part.left() - r.left(), c1 = part.right() - r.left() + 1;
    const PixelRows rows = PixelRows::writable(image);
    for (int y = 0; y < r.height(); ++y) {
        const int wy = r.top() + y;
        const bool wanted = wy >= part.top() && wy <= part.bottom();
        quint32 *row = rows.at(r.left(), wy);
        if (empty) {
            if (wanted)
                std::memset(row + c0, 0, size_t(c1 - c0) * 4);
            continue;
        }
        p = walkRow(p, end, r.width(), [&](int x, int zeros, const char *lit, int literal) {
            if (!wanted)
                return;
            // Only the columns inside part.
            const int z0 = std::max(x, c0), z1 = std::min(x + zeros, c1);
            if (z1 > z0)
                std::memset(row + z0, 0, size_t(z1 - z0) * 4);
            const int l0 = std::max(x + zeros, c0), l1 = std::min(x + zeros + literal, c1);
            if (l1 > l0)
                std::memcpy(row + l0, lit + qsizetype(l0 - x - zeros) * 4, size_t(l1 - l0) * 4);
        });
    }
}

} // namespace TileCodec

// The stored tile versions of the renderer: each kept as a change from an earlier one, restored
// exactly, from nothing or from a version already shown, and still exact after a version in the
// middle is folded away.
#include "lesson/tileversions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

class TestTileVersions : public QObject
{
    Q_OBJECT

    // A layer picture with antialiased strokes, as the renderer draws them.
    static void stroke(QImage &image, QRandomGenerator &rng, bool erase)
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(erase ? QPainter::CompositionMode_DestinationOut
                                   : QPainter::CompositionMode_SourceOver);
        QPainterPath path(QPointF(rng.bounded(300.0), rng.bounded(200.0)));
        for (int k = 0; k < 6; ++k)
            path.lineTo(rng.bounded(300.0), rng.bounded(200.0));
        QColor c = QColor::fromRgb(rng.generate());
        c.setAlphaF(0.4 + rng.bounded(0.6));
        p.setPen(QPen(c, 1 + rng.bounded(erase ? 20.0 : 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }

    static QImage tileOf(const QImage &image, const QRect &r) { return image.copy(r); }

private Q_SLOTS:
    void versionsRestoreExactly_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("versions");
        QTest::addColumn<int>("fold"); // version folded away, -1: none
        QTest::newRow("inner tile, short chain") << QRect(128, 0, 128, 128) << 5 << -1;
        QTest::newRow("edge tile of 44 x 72") << QRect(256, 128, 44, 72) << 5 << -1;
        QTest::newRow("past the depth bound")
            << QRect(0, 0, 128, 128) << TileVersions::maxDepth * 2 + 3 << -1;
        QTest::newRow("a middle version folded") << QRect(128, 0, 128, 128) << 8 << 3;
        QTest::newRow("the first, whole version folded") << QRect(128, 0, 128, 128) << 8 << 0;
    }
    void versionsRestoreExactly()
    {
        QFETCH(QRect, rect);
        QFETCH(int, versions);
        QFETCH(int, fold);
        QRandomGenerator rng(7);
        QImage layer(300, 200, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        std::vector<TilePtr> kept;
        std::vector<QImage> truth;
        TilePtr base;
        QImage before = tileOf(layer, rect);
        for (int n = 0; n < versions; ++n) {
            stroke(layer, rng, n % 4 == 3);
            base = TileVersions::record(layer, rect, base, before);
            QVERIFY(base);
            QVERIFY(base->depth < TileVersions::maxDepth);
            kept.push_back(base);
            truth.push_back(tileOf(layer, rect));
            before = truth.back();
        }
        if (fold >= 0) {
            // Version fold goes: the one built on it no longer needs it.
            TileVersion *gone = kept[size_t(fold)].get();
            TileVersion *child = kept[size_t(fold) + 1].get();
            QCOMPARE(child->base.get(), gone);
            TileVersions::fold(*child, *gone, rect.size());
            QVERIFY(child->base.get() != gone);
            kept.erase(kept.begin() + fold);
            truth.erase(truth.begin() + fold);
            QSet<const TileVersion *> seen;
            TileVersions::newBytes(kept, seen);
            QVERIFY(!seen.contains(gone));
        }
        QImage shown(300, 200, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::red); // whatever was there
        for (size_t n = 0; n < kept.size(); ++n) {
            TileVersions::decode(kept[n], shown, rect);
            QCOMPARE(tileOf(shown, rect), truth[n]);
        }
        // From the version shown, only the later changes: the same pixels.
        TileVersions::decode(kept.front(), shown, rect);
        for (size_t n = 1; n < kept.size(); ++n) {
            TileVersions::decode(kept[n], shown, rect, kept[n - 1].get());
            QCOMPARE(tileOf(shown, rect), truth[n]);
        }
        // Back from the last version to each earlier one, as a seek back does.
        for (size_t n = 0; n < kept.size(); ++n) {
            TileVersions::decode(kept.back(), shown, rect);
            TileVersions::decode(kept[n], shown, rect, kept.back().get());
            QCOMPARE(tileOf(shown, rect), truth[n]);
        }
    }

    // Two versions built on one earlier version (a seek and a delete take different ways): from
    // either, the other, through the version they share.
    void fromASiblingVersion()
    {
        QRandomGenerator rng(11);
        const QRect rect(0, 0, 128, 128);
        QImage layer(128, 128, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        stroke(layer, rng, false);
        const TilePtr root = TileVersions::record(layer, rect, nullptr, QImage());
        const QImage rootPixels = tileOf(layer, rect);
        auto branch = [&](int strokes) {
            QImage l = rootPixels;
            TilePtr v = root;
            QImage before = rootPixels;
            for (int k = 0; k < strokes; ++k) {
                stroke(l, rng, k == 1);
                v = TileVersions::record(l, rect, v, before);
                before = tileOf(l, rect);
            }
            return std::pair{v, before};
        };
        const auto [a, aPixels] = branch(3);
        const auto [b, bPixels] = branch(2);
        QVERIFY(a != b && a->depth > 0 && b->depth > 0);
        QImage shown(128, 128, QImage::Format_ARGB32_Premultiplied);
        TileVersions::decode(a, shown, rect);
        QCOMPARE(shown, aPixels);
        TileVersions::decode(b, shown, rect, a.get());
        QCOMPARE(shown, bPixels);
        TileVersions::decode(a, shown, rect, b.get());
        QCOMPARE(shown, aPixels);
        TileVersions::decode(root, shown, rect, a.get());
        QCOMPARE(shown, rootPixels);
    }

    // Nothing drawn since: the same version; a tile cleared by erasers: the transparent one.
    void unchangedAndClearedTiles()
    {
        QRandomGenerator rng(3);
        QImage layer(300, 200, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        const QRect r(0, 0, 128, 128);
        stroke(layer, rng, false);
        const TilePtr first = TileVersions::record(layer, r, nullptr, QImage());
        QVERIFY(first && !first->data.isEmpty());
        QCOMPARE(TileVersions::record(layer, r, first, tileOf(layer, r)), first);
        layer.fill(Qt::transparent);
        const TilePtr maxed =
            std::make_shared<TileVersion>(TileVersion{first->data, nullptr, TileVersions::maxDepth});
        QCOMPARE(TileVersions::record(layer, r, maxed, QImage()), TilePtr());
    }
};

QTEST_GUILESS_MAIN(TestTileVersions)
#include "tst_tileversions.moc"

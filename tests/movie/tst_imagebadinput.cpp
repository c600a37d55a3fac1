#include "config/imagelimits.h"
#include "gifwriter.h"
#include "movie/imagemovie.h"
#include "testpaths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

namespace {
// 2 KB that Qt's GIF decoder turns into frames of 2117 x 10256 while its size scan reports
// 16 x 10256: the logical screen is wide, every frame is a narrow strip with no pixel data.
QByteArray wideScreenStrips(QSize screen = QSize(2117, 10256), int frames = 90)
{
    GifWriter gif(screen);
    for (int i = 0; i < frames; ++i)
        gif.addFrame(QRect(0, 0, 16, screen.height()), -1);
    return gif.finish();
}
} // namespace

// Pictures whose decoded size is not what they announce, or more than memory allows.
class TestImageBadInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ImageLimits::apply(); }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // Each frame would take 87 MB: more than one picture may.
        QTest::newRow("frames past the allocation limit")
            << wideScreenStrips() << QStringLiteral("cannot be decoded");
        // Frames of 2010 x 400 under an announced 16 x 400: within the per-picture limit, but not
        // what was announced.
        QTest::newRow("frames wider than announced")
            << wideScreenStrips(QSize(2010, 400), 40) << QStringLiteral("larger than the announced 16 x 400");
        GifWriter huge(QSize(9000, 9000));
        huge.addFrame(QRect(0, 0, 9000, 9000), -1);
        QTest::newRow("announced past the limit") << huge.finish() << QStringLiteral("exceeds the limit");
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(bytes.size() < 2500);
        ImageMovie movie;
        QVERIFY(!movie.load(bytes));
        QVERIFY2(movie.errorString().contains(reason), qPrintable(movie.errorString()));
        QCOMPARE(movie.frameCount(), 0);
    }

    // Honest frames beyond the budget: the animation keeps the frames that fit.
    void longAnimationKeepsWhatFits()
    {
        GifWriter gif(QSize(2048, 2048));
        for (int i = 0; i < 12; ++i)
            gif.addFrame(QRect(0, 0, 2048, 2048), -1);
        ImageMovie movie;
        QVERIFY2(movie.load(gif.finish()), qPrintable(movie.errorString()));
        QCOMPARE(qint64(movie.frameCount()), ImageMovie::maxTotalPixels / (2048 * 2048));
        QCOMPARE(movie.frameSize(), QSizeF(2048, 2048));
    }

    // The whole load in a program of its own: it fails with a reason and its peak resident
    // memory stays far below what the frames would take.
    void wideScreenStripsStayWithinMemory()
    {
        QTemporaryDir dir;
        const QString gif = dir.filePath(QStringLiteral("strips.gif"));
        QFile f(gif);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wideScreenStrips());
        f.close();
        QProcess p;
        p.start(
            TestPaths::binDir() + QStringLiteral("/qor-lesson"),
            {QStringLiteral("movie"), gif, QStringLiteral("--out"), dir.filePath(QStringLiteral("x.png"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(err.contains("cannot be decoded"), err.constData());
#if defined(__SANITIZE_ADDRESS__)
        // Shadow memory and quarantine of a sanitizer build are no measure of the app's memory.
        return;
#endif
        rusage usage{};
        QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
        QVERIFY2(usage.ru_maxrss < 256 * 1024,
                 qPrintable(QStringLiteral("%1 MB").arg(usage.ru_maxrss / 1024)));
    }
};

QTEST_MAIN(TestImageBadInput)
#include "tst_imagebadinput.moc"

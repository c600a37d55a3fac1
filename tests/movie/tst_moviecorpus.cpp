/*
 * Runs over a folder of cases, each with a test.toml, a test.swf and an expected.png, and compares
 * renderings pixel by pixel. The toml gives the frame count, window size and quality; these set up
 * a SwfMovie, whose image is measured against the expected one. A second pass renders the same
 * cases in process and through the qor-lesson command and requires identical images. Both passes
 * load before they advance or work out the scale, because the scale depends on the loaded movie's
 * frame size.
 */
#include "movie/swfmovie.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Renders every case of the reference corpus at its stage size after the case's frame count (and
// at the quality the reference used: hard edges for its "low" cases) and
// compares it with the reference rendering: the share of pixels differing by more than 32 in some
// channel must stay within 1 % for all but a few cases. The reference suite's own tolerances,
// made for its own renderer, are reported alongside.
class TestMovieCorpus : public QObject
{
    Q_OBJECT

    struct Check
    {
        // A key missing from the toml leaves zero, the strictest setting: no difference allowed in
        // any pixel.
        int tolerance = 0;
        qint64 maxOutliers = 0;
    };
    struct Case
    {
        // A count of frames, not of steps: the tests advance by one less, so 1 stays on the first
        // frame.
        int frames = 1;
        QVector<Check> checks;
        QSize viewport;          // the window the movie is shown in, when not its stage size
        bool lowQuality = false; // the reference rendered without antialiasing
    };

    // Scans the file line by line for the few keys needed instead of parsing TOML in full. A file
    // that cannot be opened gives the defaults: one frame, no checks, stage size, high quality.
    static Case readToml(const QString &path)
    {
        Case c;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return c;
        bool inOutput = false;
        const QRegularExpression keyValue(QStringLiteral("^\\s*(\\w+)\\s*=\\s*(\\S+)"));
        for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Matches by prefix, so any name after "output" is accepted. Any other section
                // header switches inOutput off, which keeps a tolerance key elsewhere from
                // changing a check.
                inOutput = line.startsWith(QLatin1String("[image_comparisons.output")) ||
                           line.startsWith(QLatin1String("[[image_comparisons.output"));
                // Each output section starts a check of its own. This also guarantees that
                // checks.last() exists whenever inOutput is true.
                if (inOutput)
                    c.checks.append(Check());
                continue;
            }
            // Expects the whole inline table on one line, width before height, and is tried on
            // lines of any section.
            static const QRegularExpression viewport(QStringLiteral(
                "viewport_dimensions\\s*=\\s*\\{\\s*width\\s*=\\s*(\\d+),\\s*height\\s*=\\s*(\\d+)"));
            if (line.contains(QLatin1String("quality = \"low\"")))
                c.lowQuality = true;
            const auto v = viewport.match(line);
            if (v.hasMatch())
                c.viewport = QSize(v.captured(1).toInt(), v.captured(2).toInt());
            const auto m = keyValue.match(line);
            if (!m.hasMatch())
                continue;
            if (m.captured(1) == QLatin1String("num_frames"))
                c.frames = m.captured(2).toInt();
            else if (inOutput && m.captured(1) == QLatin1String("tolerance"))
                c.checks.last().tolerance = m.captured(2).toInt();
            else if (inOutput && m.captured(1) == QLatin1String("max_outliers"))
                c.checks.last().maxOutliers = m.captured(2).toLongLong();
        }
        return c;
    }

    // Pixels whose largest channel difference exceeds tolerance.
    static qint64 outliers(const QImage &a, const QImage &b, int tolerance)
    {
        // Both images must have the same size and 32-bit pixels: the loops take their bounds from
        // a and read the same rows and columns of b.
        qint64 n = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = la[x], q = lb[x];
                const int d = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                   qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
                // Strictly greater, so a difference equal to the tolerance passes. If green
                // differs by 40 and the other channels less, the pixel counts at tolerance 32 but
                // not at 40.
                if (d > tolerance)
                    ++n;
            }
        }
        return n;
    }

    // The corpus lies beside the source tree; a worktree sits one level deeper than the main
    // checkout, so look upwards too.
    static QString corpusFolder()
    {
        const QString direct = TestPaths::corpusDir() + QStringLiteral("/swf-visual");
        if (QDir(direct).exists())
            return direct;
        QDir d(TestPaths::sourceDir());
        // Goes up before it looks, so the nearest folder above the source tree wins. The loop ends
        // at the file system root, and the direct path is then returned although it does not
        // exist, to appear in the failure message.
        while (d.cdUp()) {
            if (d.exists(QStringLiteral("shared/corpus/swf-visual")))
                return d.filePath(QStringLiteral("shared/corpus/swf-visual"));
        }
        return direct;
    }

    // A window larger than the stage shows the movie scaled to fit.
    static qreal viewScale(const Case &c, const Movie &movie)
    {
        // A default QSize is invalid, which stands for a case without a window size.
        if (!c.viewport.isValid())
            return 1;
        // The smaller ratio keeps the whole stage visible and undistorted: a 550 x 400 stage in a
        // 1100 x 1200 window has ratios 2 and 3 and is scaled by 2.
        return qMin(c.viewport.width() / movie.frameSize().width(),
                    c.viewport.height() / movie.frameSize().height());
    }

private Q_SLOTS:
    void corpus()
    {
        const QDir root(corpusFolder());
        const QStringList cases = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Without a minimum, a missing or half-copied corpus would leave the loop little to check.
        QVERIFY2(cases.size() >= 30, qPrintable(root.path()));
        const QString dump = qEnvironmentVariable("QOR_MOVIE_DUMP");
        int within = 0, ownHolds = 0;
        QStringList failedToRender, misses;
        for (const QString &name : cases) {
            const QDir dir(root.filePath(name));
            const Case c = readToml(dir.filePath(QStringLiteral("test.toml")));
            QFile f(dir.filePath(QStringLiteral("test.swf")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            SwfMovie movie;
            movie.setAntialiased(!c.lowQuality);
            // Failures are collected rather than asserted here, so one bad case does not hide the
            // report on the others.
            if (!movie.load(f.readAll())) {
                failedToRender << name + QStringLiteral(": ") + movie.errorString();
                continue;
            }
            movie.advance(c.frames - 1);
            const qreal scale = viewScale(c, movie);
            const QImage got = movie.renderFrame(scale).convertToFormat(QImage::Format_ARGB32);
            const QImage expected =
                QImage(dir.filePath(QStringLiteral("expected.png"))).convertToFormat(QImage::Format_ARGB32);
            // Saved before the size check, so a rendering of the wrong size can still be looked
            // at.
            if (!dump.isEmpty())
                got.save(QDir(dump).filePath(name + QStringLiteral(".png")));
            // Comparing images of different sizes would read outside the smaller one. A missing
            // expected.png loads as a null image of size 0 x 0 and is reported here too.
            if (got.size() != expected.size()) {
                failedToRender << QStringLiteral("%1: size %2x%3, expected %4x%5")
                                      .arg(name)
                                      .arg(got.width())
                                      .arg(got.height())
                                      .arg(expected.width())
                                      .arg(expected.height());
                continue;
            }
            const qint64 total = qint64(got.width()) * got.height();
            // A percentage of all pixels: in a 550 x 400 image, 2200 differing pixels are exactly
            // 1 % and still count as within.
            const double share = 100.0 * double(outliers(got, expected, 32)) / double(total);
            // Stays true for a case that lists no checks, which then counts as holding its own
            // tolerance.
            bool own = true;
            for (const Check &check : c.checks)
                own = own && outliers(got, expected, check.tolerance) <= check.maxOutliers;
            ownHolds += own;
            if (share <= 1.0)
                ++within;
            else
                misses << QStringLiteral("%1 %2 %").arg(name).arg(share, 0, 'f', 2);
            // For information: the same case with the app's own antialiased drawing.
            movie.setAntialiased(true);
            const QImage smooth = movie.renderFrame(scale).convertToFormat(QImage::Format_ARGB32);
            const double smoothShare = 100.0 * double(outliers(smooth, expected, 32)) / double(total);
            qInfo("%-55s %6.2f %% differ   own tolerance %-6s (antialiased: %.2f %%)", qPrintable(name),
                  share, own ? "holds" : "misses", smoothShare);
        }
        qInfo("%d of %d within 1 %%; reference tolerance holds for %d", within, int(cases.size()), ownHolds);
        for (const QString &m : misses)
            qInfo("over 1 %%: %s", qPrintable(m));
        // A case that did not load or came out in the wrong size fails the test outright, whereas
        // those over 1 % are only limited in number, by the check below.
        QVERIFY2(failedToRender.isEmpty(), qPrintable(failedToRender.join(QLatin1Char('\n'))));
        QVERIFY2(within >= 27, qPrintable(QStringLiteral("only %1 cases within 1 %").arg(within)));
    }

    // The content team's command renders every case as the comparison above does, pixel for
    // pixel, given the case's frame count, scale and quality.
    void movieCommandRendersTheSame()
    {
        const QDir root(corpusFolder());
        // Receives the command's images and is deleted with them when the test ends.
        QTemporaryDir out;
        for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir dir(root.filePath(name));
            const Case c = readToml(dir.filePath(QStringLiteral("test.toml")));
            const QString swf = dir.filePath(QStringLiteral("test.swf"));
            QFile f(swf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            SwfMovie movie;
            movie.setAntialiased(!c.lowQuality);
            QVERIFY(movie.load(f.readAll()));
            movie.advance(c.frames - 1);
            const qreal scale = viewScale(c, movie);
            const QImage inProcess = movie.renderFrame(scale).convertToFormat(QImage::Format_ARGB32);

            const QString png = out.filePath(name + QStringLiteral(".png"));
            QProcess p;
            // The command takes the number of frames, while advance() above takes steps, hence
            // c.frames here and c.frames - 1 there. Seventeen significant digits carry the scale
            // through text without changing the double, which an exact pixel match relies on.
            p.start(TestPaths::binDir() + QStringLiteral("/qor-lesson"),
                    {QStringLiteral("movie"), swf, QStringLiteral("--frames"), QString::number(c.frames),
                     QStringLiteral("--out"), png, QStringLiteral("--scale"), QString::number(scale, 'g', 17),
                     QStringLiteral("--quality"),
                     c.lowQuality ? QStringLiteral("low") : QStringLiteral("high")});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0,
                     qPrintable(name + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError())));
            // Both sides are brought to the same format first, since QImage's comparison treats
            // images of different formats as unequal.
            const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(written == inProcess, qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestMovieCorpus)
#include "tst_moviecorpus.moc"

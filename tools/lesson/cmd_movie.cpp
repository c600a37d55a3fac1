#include "commands.h"
#include "movie/movie.h"
#include "movie/swfmovie.h"

#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <cmath>

// qor-lesson movie FILE --frames N --out PNG [--scale K] [--quality low|high]
// Writes the frame shown after N frames have run (N = 1: the first frame) at the stage size
// times K, on the movie's background colour (white for pictures). "low" draws hard edges, as a
// player's low quality setting does; "high" (the default) antialiases.
int runMovie(const QStringList &args)
{
    QTextStream err(stderr);
    QString file, out;
    int frames = 1;
    qreal scale = 1;
    bool antialiased = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--frames") && hasValue) {
            frames = args[++i].toInt(&ok);
            ok = ok && frames >= 1;
        } else if (a == QLatin1String("--out") && hasValue) {
            out = args[++i];
        } else if (a == QLatin1String("--scale") && hasValue) {
            scale = args[++i].toDouble(&ok);
            ok = ok && scale > 0 && scale <= 16;
        } else if (a == QLatin1String("--quality") && hasValue) {
            const QString &q = args[++i];
            ok = q == QLatin1String("low") || q == QLatin1String("high");
            antialiased = q != QLatin1String("low");
        } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "movie: bad argument " << a << '\n';
            return 2;
        }
    }
    if (file.isEmpty() || out.isEmpty()) {
        err << "usage: qor-lesson movie FILE --frames N --out PNG [--scale K] [--quality low|high]\n";
        return 2;
    }
    QString error;
    std::unique_ptr<Movie> movie = Movie::createFromFile(file, &error);
    if (!movie) {
        err << "movie: " << file << ": " << error << '\n';
        return 1;
    }
    auto *swf = qobject_cast<SwfMovie *>(movie.get());
    if (swf)
        swf->setAntialiased(antialiased);
    movie->advance(frames - 1);
    QImage image;
    if (swf) {
        image = swf->renderFrame(scale);
    } else {
        const QSizeF size = movie->frameSize() * scale;
        image = QImage(qMax(1, int(std::ceil(size.width()))), qMax(1, int(std::ceil(size.height()))),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(scale, scale);
        movie->paint(&p);
    }
    if (image.isNull()) {
        err << "movie: a frame of that size cannot be rendered\n";
        return 1;
    }
    if (!image.save(out, "PNG")) {
        err << "movie: cannot write " << out << '\n';
        return 1;
    }
    return 0;
}

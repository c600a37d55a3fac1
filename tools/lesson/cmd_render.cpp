/*
 * Draws one still picture of a lesson without opening a window. The arguments are checked first,
 * with exit code 2 for a bad one; then the document is decoded with the key and the movies are
 * opened, where a failure gives 1. The actions are replayed onto a canvas up to the wanted time,
 * and a renderer turns that canvas into the image that is saved.
 */
#include "commands.h"
#include "lesson/canvasrenderer.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "options.h"

#include <cmath>
#include <memory>
#include <vector>

// render DOC --key KEY --at SECONDS --out PNG [--scale K] [--movie FILE]...: the canvas as a seek
// to SECONDS leaves it, K device pixels per canvas unit.
int runRender(const QStringList &args)
{
    const CommandOptions o =
        CommandOptions::parse(args, {QStringLiteral("key"), QStringLiteral("at"), QStringLiteral("out"),
                                     QStringLiteral("scale"), QStringLiteral("movie")});
    if (!o.error.isEmpty() || o.positional.size() != 1 || !o.has(QStringLiteral("key")) ||
        !o.has(QStringLiteral("at")) || !o.has(QStringLiteral("out"))) {
        printError(o.error.isEmpty()
                       ? QStringLiteral("usage: qor-lesson render DOC --key KEY --at SECONDS --out PNG "
                                        "[--scale K] [--movie FILE]...")
                       : o.error);
        return 2;
    }
    bool ok = false;
    const double at = o.value(QStringLiteral("at")).toDouble(&ok);
    if (!ok || std::isnan(at)) {
        printError(QStringLiteral("--at must be a number of seconds"));
        return 2;
    }
    double scale = 1;
    if (o.has(QStringLiteral("scale"))) {
        scale = o.value(QStringLiteral("scale")).toDouble(&ok);
        // Written as a negation because a comparison with NaN is false: !(scale > 0) catches NaN
        // as well as zero and negative values.
        if (!ok || !(scale > 0) || !std::isfinite(scale)) {
            printError(QStringLiteral("--scale must be a positive number"));
            return 2;
        }
    }

    QString text;
    if (!readTextFile(o.positional.first(), &text))
        return 1;
    LessonDocument doc = LessonDocument::fromTransport(text, o.value(QStringLiteral("key")));
    if (!doc.isValid()) {
        printError(QStringLiteral("%1: %2").arg(o.positional.first(), doc.error));
        return 1;
    }

    // Owns the movies, while list holds raw pointers to them. Growth of the vector moves only the
    // unique_ptrs, so those pointers stay valid, and being declared before the canvas it is
    // destroyed after it.
    std::vector<std::unique_ptr<Movie>> movies;
    QList<MovieEntry> list;
    for (const QString &path : o.all(QStringLiteral("movie"))) {
        QString error;
        std::unique_ptr<Movie> movie = Movie::createFromFile(path, &error);
        if (!movie) {
            printError(QStringLiteral("%1: %2").arg(path, error));
            return 1;
        }
        list.append(MovieEntry{path, movie.get()});
        movies.push_back(std::move(movie));
    }

    ViewSWF canvas(list, doc.info, doc.mobile);
    LessonReplay::drawBefore(canvas, doc.actions, at);
    CanvasRenderer renderer(&canvas, scale);
    renderer.render();
    // RGB32 has no alpha channel, so the saved picture is opaque.
    const QImage image = renderer.image().convertToFormat(QImage::Format_RGB32);
    if (!image.save(o.value(QStringLiteral("out")), "PNG")) {
        printError(QStringLiteral("cannot write %1").arg(o.value(QStringLiteral("out"))));
        return 1;
    }
    return 0;
}

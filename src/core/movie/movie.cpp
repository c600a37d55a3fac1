/*
 * Gets a movie from a path or from bytes: the file is read whole under a size cap, the kind is
 * chosen by signature, and the chosen object's own load() decides whether the bytes are usable.
 * Callers receive either a loaded movie or null with the reason.
 */
#include "movie.h"

#include "imagemovie.h"
#include "swffile.h"
#include "swfmovie.h"

#include <QFile>

// A movie file is read whole; one larger than any movie could be is refused unread.
static constexpr qint64 maxFileBytes = 128 * 1024 * 1024;

static bool readMovieFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > maxFileBytes) {
        *error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxFileBytes);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool Movie::loadFile(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (!readMovieFile(path, &bytes, &error)) {
        setErrorString(error);
        return false;
    }
    return load(bytes);
}

std::unique_ptr<Movie> Movie::createFromFile(const QString &path, QString *error)
{
    QByteArray bytes;
    // readMovieFile() writes its error without testing the pointer, while this function's error
    // may be null, so a local string stands between them.
    QString why;
    if (!readMovieFile(path, &bytes, &why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    return create(bytes, error);
}

std::unique_ptr<Movie> Movie::create(const QByteArray &bytes, QString *error)
{
    std::unique_ptr<Movie> movie;
    // Whatever is not SWF goes to ImageMovie, so unknown data is refused by its load().
    if (SwfFile::isSwf(bytes))
        movie = std::make_unique<SwfMovie>();
    else
        movie = std::make_unique<ImageMovie>();
    if (!movie->load(bytes)) {
        if (error)
            *error = movie->errorString();
        return nullptr;
    }
    return movie;
}

#include "movie.h"

#include "imagemovie.h"
#include "swffile.h"
#include "swfmovie.h"

#include <QFile>

bool Movie::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setErrorString(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    return load(file.readAll());
}

std::unique_ptr<Movie> Movie::createFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    return create(file.readAll(), error);
}

std::unique_ptr<Movie> Movie::create(const QByteArray &bytes, QString *error)
{
    std::unique_ptr<Movie> movie;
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

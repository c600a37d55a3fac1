#include "movie.h"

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

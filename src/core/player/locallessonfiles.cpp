/*
 * Reads a lesson's files into memory and hands them out by name: "xml", "mp3", or a movie's index
 * in decimal. load() reads every file before loadData() decodes any, so an unreadable file leaves
 * the earlier contents in place. The movies stay owned here; a pointer from movie() ends with the
 * next successful reload or with this object.
 */
#include "locallessonfiles.h"

#include "audio/mp3source.h"
#include "movie/movie.h"

#include <QFile>

LocalLessonFiles::LocalLessonFiles() = default;
// Defined where movie.h is included: deleting through unique_ptr needs the complete Movie type.
LocalLessonFiles::~LocalLessonFiles() = default;

static bool readFile(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool LocalLessonFiles::load(const QString &documentPath, const QString &narrationPath,
                            const QStringList &moviePaths)
{
    QByteArray document;
    QByteArray narration;
    if (!readFile(documentPath, &document, &m_error) || !readFile(narrationPath, &narration, &m_error))
        return false;
    QList<QByteArray> movies;
    for (const QString &path : moviePaths) {
        QByteArray bytes;
        if (!readFile(path, &bytes, &m_error))
            return false;
        movies << bytes;
    }
    return loadData(QString::fromUtf8(document), narration, movies);
}

bool LocalLessonFiles::loadData(const QString &document, const QByteArray &narration,
                                const QList<QByteArray> &movies)
{
    // Contents are replaced step by step, not all at once: when the second movie fails to decode,
    // the new document, the narration and the first movie are already in place.
    m_error.clear();
    m_document = document;
    m_narration = Mp3Source::load(narration, &m_error);
    if (!m_narration)
        return false;
    m_movies.clear();
    for (const QByteArray &bytes : movies) {
        std::unique_ptr<Movie> movie = Movie::create(bytes, &m_error);
        if (!movie)
            return false;
        // Loaded stopped; the canvas shows each by its own timeline once placed.
        movie->stop();
        m_movies.push_back(std::move(movie));
    }
    return true;
}

QString LocalLessonFiles::text(const QString &name) const
{
    return name == QLatin1String("xml") ? m_document : QString();
}

std::shared_ptr<Mp3Source> LocalLessonFiles::audio(const QString &name) const
{
    return name == QLatin1String("mp3") ? m_narration : nullptr;
}

Movie *LocalLessonFiles::movie(const QString &name) const
{
    bool ok = false;
    // Text that is no number clears ok, and with two movies "2" is out of range; both give null.
    const int i = name.toInt(&ok);
    return ok && i >= 0 && i < int(m_movies.size()) ? m_movies[size_t(i)].get() : nullptr;
}

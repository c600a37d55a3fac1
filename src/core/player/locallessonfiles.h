#pragma once

#include "player/lessonfiles.h"

#include <QStringList>
#include <memory>
#include <vector>

// A lesson's files read at once from local paths (the content team's files, fixtures): the
// document, the narration and the movies in list order.
class LocalLessonFiles : public LessonFiles
{
public:
    LocalLessonFiles();
    ~LocalLessonFiles() override;

    // Reads every file; false with the reason in error() when one cannot be read or decoded.
    bool load(const QString &documentPath, const QString &narrationPath, const QStringList &moviePaths);
    // The same from contents already in memory (the document's transport text, the MP3 bytes).
    bool loadData(const QString &document, const QByteArray &narration, const QList<QByteArray> &movies);
    QString error() const { return m_error; }

    QString text(const QString &name) const override;
    std::shared_ptr<Mp3Source> audio(const QString &name) const override;
    Movie *movie(const QString &name) const override;
    int movieCount() const { return int(m_movies.size()); }

private:
    QString m_document;
    std::shared_ptr<Mp3Source> m_narration;
    std::vector<std::unique_ptr<Movie>> m_movies;
    QString m_error;
};

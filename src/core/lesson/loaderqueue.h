#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Movie;
class Mp3Source;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;

// A queue of named files loaded one after another, in the order appended, as text, audio (an MP3
// file opened for decoding, not started) or a movie (loaded stopped). Opening an MP3 (which
// scans all its frames) and decoding a movie run on a pool thread, so the GUI thread keeps
// drawing the loading display; the movie is handed over to the queue's thread. Sources are web
// addresses or local files (file: URLs); a local source never touches the network. Reports
// the overall progress, from 0 to 1 over all its files with an equal share each; the first file
// that fails stops the queue and drops everything it loaded.
class LoaderQueue : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Text, Audio, Movie };
    using MovieFactory = std::function<std::unique_ptr<Movie>(const QByteArray &bytes, QString *error)>;

    // A file larger than this fails rather than fill the memory.
    static constexpr qint64 maxFileSize = 256LL * 1024 * 1024;

    LoaderQueue(const QString &name, QNetworkAccessManager *network, MovieFactory movies,
                QObject *parent = nullptr);
    ~LoaderQueue() override;

    QString name() const { return m_name; }
    void append(const QString &name, const QUrl &source, Kind kind);
    QStringList names() const;
    QUrl source(const QString &name) const;

    void start();
    // Stops loading and releases every loaded file (movies included). An opening still running
    // is abandoned: what it makes is dropped.
    void release();
    // Where MP3s are opened and movies decoded; the global pool unless set before start().
    void setOpenPool(QThreadPool *pool) { m_openPool = pool; }

    bool isLoading() const { return m_loading; }
    bool isComplete() const { return m_complete; }
    double progress() const;

    QString text(const QString &name) const;     // a text entry's bytes read as UTF-8
    QByteArray bytes(const QString &name) const; // the file's bytes (text and audio entries)
    // A text entry's bytes handed over, the queue keeping none: a lesson document is read once,
    // and its transport text (tens of MB) would only sit in memory beside the parsed actions.
    QByteArray takeBytes(const QString &name);
    // An audio entry's narration, opened once by the queue for every reader.
    std::shared_ptr<Mp3Source> narration(const QString &name) const;
    Movie *movie(const QString &name) const;

Q_SIGNALS:
    void progressChanged(double progress);
    void completed();
    void failed(const QString &name, const QString &error);

private:
    struct Entry
    {
        QString name;
        QUrl source;
        Kind kind;
        QByteArray bytes;
        std::unique_ptr<Movie> movie;
        std::shared_ptr<Mp3Source> audio;
        bool done = false;
    };

    struct Opening;

    void loadNext();
    void finishEntry(QByteArray bytes);
    void openEntry(QByteArray bytes);
    void opened(const std::shared_ptr<Opening> &opening);
    void entryDone();
    void abandonOpening();
    void fail(const QString &error);
    const Entry *find(const QString &name) const;

    QString m_name;
    QNetworkAccessManager *m_network;
    MovieFactory m_movies;
    std::vector<std::unique_ptr<Entry>> m_entries;
    int m_current = -1;
    double m_currentFraction = 0;
    QPointer<QNetworkReply> m_reply;
    bool m_loading = false;
    bool m_complete = false;
    quint64 m_generation = 0; // queued reads of a released queue do nothing
    QThreadPool *m_openPool = nullptr;
    std::shared_ptr<Opening> m_opening; // the opening under way
};

#pragma once

#include "lessonaction.h"
#include "loaderqueue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
struct QuestionRecord;

// The loading side of the drawn-lesson view: builds the loader queue "mainQueue" of a question's
// files ("xml" as text, "mp3" as audio, "0", "1", ... as movies, in that order), reads them from
// the storage folder when the question is stored for offline use and from their addresses
// otherwise, and reports progress. On success the panel factory runs (the view layer creates the
// lesson panel with the queue and the movie list), loading ends and ready() is raised; on any
// failure the queue is released, close() is raised and alert() asks for the error alert.
//
// The view layer shows "Yükleniyor", the spinner and the bar (progress()) while isLoading().
class LumTamiroVideoPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
public:
    using PanelFactory = std::function<void(LoaderQueue *queue, const QList<MovieEntry> &movies)>;

    // storageFolder: the folder of stored lesson files ("qor/" in the app's private storage).
    LumTamiroVideoPlayer(QNetworkAccessManager *network, const QString &storageFolder,
                         LoaderQueue::MovieFactory movies, QObject *parent = nullptr);
    ~LumTamiroVideoPlayer() override;

    // Builds the queue for the record's files; loading starts with startLoad().
    void setData(const QuestionRecord &record);
    // The same from plain inputs: the document, narration and movie addresses (joined by ",")
    // and whether the lesson is stored.
    void setData(const QString &video, const QString &audio, const QString &swf, bool stored);
    void startLoad();
    // Releases the queue with everything loaded; the panel is the view layer's to dispose.
    void dispose();

    void setPanelFactory(PanelFactory factory) { m_panelFactory = std::move(factory); }

    LoaderQueue *queue() const { return m_queue.get(); }
    const QList<MovieEntry> &movieList() const { return m_movies; }
    double progress() const { return m_progress; }
    bool isLoading() const { return m_loading; }
    bool hasPanel() const { return m_panelCreated; }

    // Where a file of the lesson comes from: the stored file named after the last segment of the
    // address when stored, else the address, which must be an http or https address. An invalid
    // URL when no safe name can be made or the address is no web address.
    QUrl sourceFor(const QString &address, bool stored) const;
    // Sets each movie entry's swf to the movie loaded under its position.
    static void fillMovies(QList<MovieEntry> &movies, const LoaderQueue &queue);

Q_SIGNALS:
    void progressChanged(double progress);
    void loadingChanged(bool loading);
    void ready();
    void close();
    void alert(const QString &text);

private:
    void onComplete();
    void onFailed(const QString &name, const QString &error);
    void setProgress(double p);
    void setLoading(bool loading);

    QNetworkAccessManager *m_network;
    QString m_storageFolder;
    LoaderQueue::MovieFactory m_movieFactory;
    PanelFactory m_panelFactory;
    std::unique_ptr<LoaderQueue> m_queue;
    QList<MovieEntry> m_movies;
    double m_progress = 0;
    bool m_loading = false;
    bool m_panelCreated = false;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class PanelTamiroVideo;
class WatchHistory;

// Keeps one lesson's place in the watch history while it plays (at every pause, at the end, on
// leaving and after every 10 s of narration in between) and opens it where the student left it,
// with a short notice over the canvas that offers to start again.
class LessonResume : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeShownChanged)
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)
    Q_PROPERTY(QString restartText READ restartText CONSTANT)
public:
    // Narration seconds between two writes while it plays.
    static constexpr double SAVE_EVERY = 10;
    static constexpr int NOTICE_MS = 4000;

    LessonResume(WatchHistory *history, const QString &key, QObject *parent = nullptr);

    // Follows the panel from its first start: opens it at the stored place and writes its places.
    void follow(PanelTamiroVideo *panel);
    // Writes the current place now (before the panel is torn down).
    void save();

    bool noticeShown() const { return m_noticeShown; }
    static QString noticeText();
    static QString restartText();
    // Where the first start opened the lesson (0: at its start).
    double openedAt() const { return m_openedAt; }

public Q_SLOTS:
    // "Baştan izle": the lesson from its start.
    void restart();

Q_SIGNALS:
    void noticeShownChanged();

private:
    void onStarted();
    void onProgress();
    void setNoticeShown(bool shown);

    QPointer<WatchHistory> m_history;
    QString m_key;
    QPointer<PanelTamiroVideo> m_panel;
    QTimer m_noticeTimer;
    double m_lastSaved = 0;
    double m_openedAt = 0;
    bool m_opened = false;
    bool m_noticeShown = false;
};

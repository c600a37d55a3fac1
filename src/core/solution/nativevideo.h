#pragma once

#include "net/records.h"
#include "solution/solutionviewer.h"
#include "solution/videoplayerextension.h"

#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <optional>

class Browser;
class VideoPlayerExtension;
class VideoPlayerView;

// The video and link viewer of the solution screen: a placeholder over the viewer area, and 0.75 s
// after it shows (or at once on "İZLE") either the platform's player view laid exactly over the
// placeholder ("video") or the record's address in the browser ("youtube", "browser"). The view
// (the placeholder in ScreenSolution.qml) reports the placeholder's screen bounds and its presses.
class NativeVideo : public SolutionViewer
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool linkMode READ linkMode NOTIFY shownChanged)
    Q_PROPERTY(QString label READ label NOTIFY shownChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY fullScreenChanged)
public:
    static constexpr int START_DELAY_MS = 750;
    // Bounds of this size or less in either direction leave the player view as it is.
    static constexpr qreal MIN_RESIZE = 20;

    NativeVideo(VideoPlayerExtension *player, Browser *browser, std::function<qreal()> contentScale,
                QObject *parent = nullptr);
    ~NativeVideo() override;

    // setNativeVideo: shows the placeholder for the record and schedules the start.
    void show(const QuestionRecord &record);
    // clearNativeVideo: safe when nothing is shown.
    void clear();
    // The start procedure (also what the delayed call runs).
    void start();

    // The placeholder was pressed: "İZLE" starts; "Yükleniyor" does nothing.
    Q_INVOKABLE void pressed();
    // The placeholder's bounds on the screen, in points.
    Q_INVOKABLE void placeholderResized(const QRectF &sceneBounds);

    bool shown() const { return m_record.has_value(); }
    bool linkMode() const;
    QString label() const;
    bool fullScreen() const override { return m_fullScreen; }
    bool startPending() const { return m_pending.isActive(); }
    VideoPlayerView *view() const { return m_view; }
    // Tells the player view to leave full screen (the back handling).
    void leaveFullScreen() override;
    // The screen keeps this viewer for every showing: releasing it is clearing it.
    void dispose() override { clear(); }
    // The viewport of screen bounds in device pixels.
    static QRect viewport(const QRectF &bounds, qreal scale);

Q_SIGNALS:
    void shownChanged();
    void fullScreenChanged();
    void linkOpened(const QUrl &url);
    void viewCreated();

private:
    void setFullScreenFlag(bool on);

    VideoPlayerExtension *m_player;
    Browser *m_browser;
    std::function<qreal()> m_contentScale;
    std::optional<QuestionRecord> m_record;
    QRectF m_bounds;
    QPointer<VideoPlayerView> m_view;
    bool m_fullScreen = false;
    QTimer m_pending;
};

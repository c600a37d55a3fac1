#pragma once

#include "net/records.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/panelads.h"
#include "solution/solutionlesson.h"
#include "solution/solutionviewer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class AudioDevice;
class Browser;
class LumImageLoader;
class LumSWF;
class NativeVideo;
class Overlays;
class PanelADS;
class PictureViewer;
class QNetworkAccessManager;
class ShareSheet;
class WatchHistory;
class SolutionLesson;
class VideoPlayerExtension;

// The solution screen: one question of a list at a time, its advertisement first when the list
// brought one, then its viewer by solution kind (drawn lesson, video or link, movie, image); the
// bottom bar that steps through the list, sharing, commenting and the back handling. Overlays go
// through the Overlays service; the view (ScreenSolution.qml) shows the viewer that viewerKind names
// and the advertisement panel as a pop-up, and reports the navigator's transitions.
class ScreenSolution : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("solution/nativevideo.h")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // "" (nothing), "tamiro", "native" (video and link viewer), "swf", "image" or "none" (a kind
    // this app cannot show).
    Q_PROPERTY(QString viewerKind READ viewerKind NOTIFY viewerChanged)
    Q_PROPERTY(SolutionLesson *lesson READ lesson NOTIFY viewerChanged)
    Q_PROPERTY(LumSWF *movieViewer READ movieViewer NOTIFY viewerChanged)
    Q_PROPERTY(LumImageLoader *imageViewer READ imageViewer NOTIFY viewerChanged)
    Q_PROPERTY(NativeVideo *nativeVideo READ nativeVideo CONSTANT)
    Q_PROPERTY(PanelADS *ad READ ad NOTIFY adChanged)
    Q_PROPERTY(bool barShown READ barShown NOTIFY barChanged)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY buttonsChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY buttonsChanged)
    Q_PROPERTY(bool previousEnabled READ previousEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(bool shareVisible READ shareVisible NOTIFY headerButtonsChanged)
    Q_PROPERTY(bool commentVisible READ commentVisible NOTIFY headerButtonsChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(QStringList questionNames READ questionNames NOTIFY listChanged)
public:
    struct Services
    {
        QNetworkAccessManager *network = nullptr;
        Overlays *overlays = nullptr;                        // loading indicator, alerts
        QString storageFolder;                               // stored lesson files ("qor/")
        Browser *browser = nullptr;                          // links, advertisement redirects
        ShareSheet *shareSheet = nullptr;                    // null: no share sheet on this device
        VideoPlayerExtension *videoPlayer = nullptr;         // null: no platform video player
        std::function<QString()> manufacturer;               // the platform's manufacturer text
        std::function<QJsonArray()> treePath;                // the source list's mainTreePath
        std::function<std::unique_ptr<AudioDevice>()> audio; // a narration output per lesson
        std::function<qreal()> contentScale;                 // device pixels per point
        std::function<qreal()> videoScale; // the video views' device pixels per point (contentScale if unset)
        std::function<QMarginsF()> cutout; // safe insets in points; empty: none
        WatchHistory *history = nullptr;   // where lessons keep their places; null: nowhere
        bool audibleAds = true;
    };

    explicit ScreenSolution(Services services, QObject *parent = nullptr);
    ~ScreenSolution() override;

    // {list, index, ads}: read on each opening. A map, so that a view's JavaScript object arrives
    // as one (a QVariant parameter would receive it wrapped as a QJSValue).
    Q_INVOKABLE void setData(const QVariantMap &data);
    // The navigator's transition events of the screen.
    Q_INVOKABLE void openingStarted();
    Q_INVOKABLE void openingFinished();
    Q_INVOKABLE void closingStarted();

    Q_INVOKABLE void previous() { step(m_index - 1); }
    Q_INVOKABLE void next() { step(m_index + 1); }
    // A question of the list picked directly (the side list of wide screens), opened as the bar's
    // buttons open theirs; the one shown stays as it is.
    Q_INVOKABLE void openQuestion(int index)
    {
        if (index != m_index)
            step(index);
    }
    // The header's back button, the device's back key and the lesson player's "close".
    Q_INVOKABLE void back();
    Q_INVOKABLE void share();
    Q_INVOKABLE void comment();

    // The video and link viewer's operations.
    void setNativeVideo(const QuestionRecord &record);
    void clearNativeVideo();

    QString title() const { return m_title; }
    QString viewerKind() const { return m_viewerKind; }
    SolutionViewer *viewer() const { return m_viewer; }
    SolutionLesson *lesson() const { return qobject_cast<SolutionLesson *>(m_viewer); }
    LumSWF *movieViewer() const { return qobject_cast<LumSWF *>(m_viewer); }
    LumImageLoader *imageViewer() const { return qobject_cast<LumImageLoader *>(m_viewer); }
    NativeVideo *nativeVideo() const { return m_native; }
    PanelADS *ad() const { return m_adPanel; }
    bool barShown() const { return m_barShown; }
    QString previousLabel() const { return m_previousLabel; }
    QString nextLabel() const { return m_nextLabel; }
    bool previousEnabled() const { return m_previousEnabled; }
    bool nextEnabled() const { return m_nextEnabled; }
    bool shareVisible() const { return m_shareVisible; }
    bool commentVisible() const { return m_commentVisible; }
    int index() const { return m_index; }
    int count() const { return int(m_list.size()); }
    QStringList questionNames() const;
    QJsonObject advertisement() const { return m_adRecord; }

    // Whether a question can be opened from the bar.
    static bool canOpen(const QuestionRecord &record);
    // The last advertisement whose id equals the question's id, as a number or as text.
    static QJsonObject advertisementFor(const QJsonArray &ads, const QJsonValue &questionId);
    // The shared text: publisher, path of the catalogue nodes and the question, share link.
    static QString shareText(const QJsonArray &treePath, const QuestionRecord &record);
    // URI encoding that keeps letters, digits and @-_.!~*'();/?:&=+$,#.
    static QString encodeUri(const QString &text);

Q_SIGNALS:
    void titleChanged();
    void listChanged();
    void viewerChanged();
    void adChanged();
    void barChanged();
    void buttonsChanged();
    void headerButtonsChanged();
    void indexChanged();
    // The navigator pops the screen.
    void complete();
    // OPEN_COMMENT with the question's id.
    void openComment(const QString &id);
    void viewLogSent(const QString &id);

private:
    void show(bool fromTransition);
    void buildViewer(bool loadNow);
    void tearDown();
    void step(int target);
    void viewerReady();
    void viewerFailed();
    void setButtons();
    void showAdPanel();
    void removeAdPanel();
    void forgetAd();
    void sendViewLog(const QuestionRecord &record);
    void setBar(bool shown);
    void setHeaderButtons(bool share, bool comment);
    void setTitle(const QString &title);
    void adopt(SolutionViewer *viewer);
    SolutionViewer *makeLesson(const QuestionRecord &record);
    SolutionViewer *makePicture(const QString &kind, const QuestionRecord &record);
    const QuestionRecord *current() const;

    Services m_services;
    QList<QuestionRecord> m_list;
    QJsonArray m_ads;
    bool m_hasAds = false;
    int m_index = 0;
    QString m_title;
    QString m_viewerKind;
    // The viewer shown, whichever kind it is; the video and link viewer (m_native) is kept
    // between showings and only cleared.
    QPointer<SolutionViewer> m_viewer;
    NativeVideo *m_native = nullptr;
    QJsonObject m_adRecord;
    QPointer<PanelADS> m_adPanel;
    QMetaObject::Connection m_adChanging;
    QMetaObject::Connection m_adChanged;
    QMetaObject::Connection m_viewerTurn;
    QMetaObject::Connection m_overlay;
    bool m_opening = false;
    bool m_barShown = false;
    bool m_barConnected = false;
    QString m_previousLabel;
    QString m_nextLabel;
    bool m_previousEnabled = false;
    bool m_nextEnabled = false;
    bool m_shareVisible = false;
    bool m_commentVisible = false;
};

/*
 * Shows one question of a list at a time. setData() stores the list, the index and the
 * advertisements; show() tears down what was there, puts a matching advertisement first and then
 * builds a viewer chosen by the record's solved type. Once the viewer is ready or has failed, the
 * loading overlay goes and the bar appears, and step() runs the same path for another question.
 * tearDown() is shared by stepping, closing and destruction and leaves the object ready for the
 * next show().
 */
#include "screens/screensolution.h"

#include "audio/audiodevice.h"
#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "device/qorstageorientation.h"
#include "net/jsonvalues.h"
#include "net/qorjson.h"
#include "net/requests.h"
#include "net/webaddress.h"
#include "overlays/overlays.h"
#include "solution/browser.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/nativevideo.h"
#include "solution/panelads.h"
#include "solution/sharesheet.h"
#include "solution/solutionlesson.h"
#include "solution/videoplayerextension.h"

#include <QJsonValue>
#include <QUrl>

namespace {
bool present(const std::optional<QString> &v)
{
    return v && !v->isEmpty();
}
} // namespace

ScreenSolution::ScreenSolution(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Built once and reused for every video or link question, unlike the other viewers, which are
    // made per question; tearDown() therefore clears it but never deletes it.
    m_native = new NativeVideo(m_services.videoPlayer, m_services.browser,
                               m_services.videoScale ? m_services.videoScale : m_services.contentScale, this);
}

ScreenSolution::~ScreenSolution()
{
    // At the end of the run the overlays and the views may be gone already: release quietly.
    blockSignals(true);
    // tearDown() tests this pointer, so clearing it first keeps it from calling hideLoading() on
    // overlays that are gone.
    m_services.overlays = nullptr;
    tearDown();
}

// ---- input ----

void ScreenSolution::setData(const QVariantMap &data)
{
    const QJsonObject input = QJsonObject::fromVariantMap(data);
    m_list.clear();
    for (const QJsonValue &v : input.value(QLatin1String("list")).toArray()) {
        // An entry that is no record keeps its place, so the index still names the same question.
        m_list << QuestionRecord::fromAppJson(v).value_or(QuestionRecord{});
    }
    const QJsonValue ads = input.value(QLatin1String("ads"));
    m_hasAds = ads.isArray();
    m_ads = ads.toArray();
    const QJsonValue index = input.value(QLatin1String("index"));
    // The index may come as a number or as text: 2 and "2" both give 2, and text that is no number
    // gives 0. The range is not checked here but in current().
    m_index = index.isDouble() ? int(index.toDouble()) : index.toString().toInt();
    Q_EMIT listChanged();
    Q_EMIT indexChanged();
}

QStringList ScreenSolution::questionNames() const
{
    QStringList names;
    names.reserve(m_list.size());
    for (const QuestionRecord &q : m_list)
        names << q.nm;
    return names;
}

const QuestionRecord *ScreenSolution::current() const
{
    // Null for an empty list or an index outside it. The pointer leads into m_list, so it holds
    // only until the list changes.
    if (m_index < 0 || m_index >= m_list.size())
        return nullptr;
    return &m_list.at(m_index);
}

bool ScreenSolution::canOpen(const QuestionRecord &record)
{
    if (!present(record.solvedType))
        return false;
    // A lesson needs all three files. For other kinds a type is enough, even one buildViewer() has
    // no viewer for.
    if (*record.solvedType == QLatin1String("tamiro"))
        return present(record.video) && present(record.audio) && present(record.swf);
    return true;
}

QJsonObject ScreenSolution::advertisementFor(const QJsonArray &ads, const QJsonValue &questionId)
{
    QJsonObject found;
    if (questionId.isNull() || questionId.isUndefined())
        return found;
    for (const QJsonValue &v : ads) {
        const QJsonObject ad = v.toObject();
        if (ad.isEmpty() || !ad.contains(QLatin1String("id")))
            continue;
        const QJsonValue adId = ad.value(QLatin1String("id"));
        // The search goes on after a match, so of two advertisements for the same question the
        // later one is returned. An empty object means there is none.
        if (JsonValues::sameId(adId, questionId))
            found = ad;
    }
    return found;
}

QString ScreenSolution::encodeUri(const QString &text)
{
    // The listed characters stay as they are so that the link keeps its structure: "a b/c" becomes
    // "a%20b/c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("@!*'();/?:&=+$,#")));
}

QString ScreenSolution::shareText(const QJsonArray &treePath, const QuestionRecord &record)
{
    QString path;
    // Nodes "A" and "B" with a question "C" give "A/B/C", the middle one of the text's three
    // lines.
    for (const QJsonValue &node : treePath)
        path += node.toObject().value(QLatin1String("nm")).toVariant().toString() + QLatin1Char('/');
    path += record.nm;
    const QString link = encodeUri(QString(Server::SHARE).replace(QStringLiteral("{0}"), record.idText()));
    return Server::PUBLISHER + QLatin1Char('\n') + path + QLatin1Char('\n') + link;
}

// ---- transitions ----

void ScreenSolution::openingStarted()
{
    // Set before show(), so that a lesson built during the entrance does not start loading yet.
    m_opening = true;
    show(true);
}

void ScreenSolution::openingFinished()
{
    m_opening = false;
    // While an advertisement is up there is no viewer to tell; the one built after it is started
    // by buildViewer(true).
    if (m_viewer)
        m_viewer->openingFinished();
}

void ScreenSolution::closingStarted()
{
    m_opening = false;
    tearDown();
}

// ---- showing ----

void ScreenSolution::show(bool fromTransition)
{
    // Must come before showLoading(), because it hides the loading overlay. After step() it runs a
    // second time and finds nothing left to release.
    tearDown();
    if (m_services.overlays)
        m_services.overlays->showLoading();
    const QuestionRecord *q = current();
    if (!q) {
        // Nothing to show: the indicator must not stay.
        if (m_services.overlays)
            m_services.overlays->hideLoading();
        return;
    }
    m_adRecord = m_hasAds ? advertisementFor(m_ads, q->id) : QJsonObject();
    if (m_adRecord.isEmpty()) {
        // Opened by a transition, a lesson waits for the entrance to end; reached by stepping, it
        // loads at once.
        buildViewer(!fromTransition);
        return;
    }
    Logger::log(this, "advertisement for", q->idText());
    QORStageOrientation *turns = QORStageOrientation::instance();
    // The panel is taken away before a turn and built anew after it. m_adRecord survives the turn,
    // which is what lets showAdPanel() rebuild it.
    m_adChanging =
        connect(turns, &QORStageOrientation::orientationChanging, this, &ScreenSolution::removeAdPanel);
    m_adChanged =
        connect(turns, &QORStageOrientation::orientationChanged, this, &ScreenSolution::showAdPanel);
    showAdPanel();
}

void ScreenSolution::showAdPanel()
{
    // Does nothing once the advertisement is over, and does not stack a second panel on one
    // already up.
    if (m_adRecord.isEmpty() || m_adPanel)
        return;
    PanelADS::Services ads{m_services.network, m_services.browser, m_services.audibleAds};
    m_adPanel = new PanelADS(
        m_adRecord, ads,
        [this](bool) {
            // The finish may come from inside the panel: build once it has returned.
            QMetaObject::invokeMethod(
                this, [this] { buildViewer(true); }, Qt::QueuedConnection);
        },
        this);
    Q_EMIT adChanged();
}

void ScreenSolution::removeAdPanel()
{
    if (!m_adPanel)
        return;
    PanelADS *panel = m_adPanel;
    // Cleared before the signal, so its handlers find no panel, while the object itself is
    // disposed only after they have run.
    m_adPanel = nullptr;
    // The view takes it out of the pop-ups on adChanged.
    Q_EMIT adChanged();
    panel->clear();
    panel->dispose();
}

void ScreenSolution::forgetAd()
{
    // The turn connections go first, so a later turn cannot bring back an advertisement that has
    // ended.
    disconnect(m_adChanging);
    disconnect(m_adChanged);
    m_adRecord = QJsonObject();
    removeAdPanel();
}

void ScreenSolution::buildViewer(bool loadNow)
{
    forgetAd();
    const QuestionRecord *q = current();
    if (!q)
        return;
    // A copy, because handlers of the signals below could change m_list and leave the pointer
    // dangling.
    const QuestionRecord record = *q;
    setTitle(record.nm);
    const QString kind = record.solvedType.value_or(QString());
    if (kind == QLatin1String("tamiro")) {
        adopt(makeLesson(record));
        m_viewerKind = kind;
        Q_EMIT viewerChanged();
        if (m_services.overlays)
            m_services.overlays->hideLoading();
        // Loading starts after viewerChanged(), so the view knows the lesson by then. During the
        // entrance it is left to openingFinished().
        if (loadNow || !m_opening)
            lesson()->startLoad();
    } else if (kind == QLatin1String("youtube") || kind == QLatin1String("browser") ||
               kind == QLatin1String("video")) {
        // The shared viewer does not go through adopt(), so nothing listens for its readiness;
        // viewerReady() is called directly below and the bar appears at once.
        m_viewer = m_native;
        m_viewerKind = QStringLiteral("native");
        Q_EMIT viewerChanged();
        setNativeVideo(record);
        viewerReady();
    } else if (kind == QLatin1String("swf") || kind == QLatin1String("image")) {
        // The loading overlay stays up here until the picture reports ready or failed.
        adopt(makePicture(kind, record));
        m_viewerKind = kind;
        Q_EMIT viewerChanged();
    } else {
        // A kind this app cannot show: no viewer, the bar to step on, and the same alert as for a
        // question without a solution.
        Logger::log(this, "no viewer for", kind);
        m_viewerKind = QStringLiteral("none");
        Q_EMIT viewerChanged();
        if (m_services.overlays)
            m_services.overlays->showAlert(Texts::fill(Texts::ALERT_EMPTY_QUESTION, record.nm));
        viewerFailed();
    }
    // The receiver is the viewer, not this object, so tearDown() must cut this connection by its
    // handle. Otherwise m_native, which outlives the question, would gather one more connection
    // with each video.
    if (m_viewer)
        m_viewerTurn = connect(QORStageOrientation::instance(), &QORStageOrientation::orientationChanged,
                               m_viewer, &SolutionViewer::changeOrientation);
    sendViewLog(record);
    setButtons();
}

void ScreenSolution::adopt(SolutionViewer *viewer)
{
    m_viewer = viewer;
    // Followed before the view sees the viewer: an image in the cache is ready at once. Only the
    // current viewer's readiness counts; a late one of a torn-down viewer is dropped.
    connect(viewer, &SolutionViewer::ready, this, [this, viewer] {
        if (viewer == m_viewer)
            viewerReady();
    });
}

SolutionViewer *ScreenSolution::makeLesson(const QuestionRecord &record)
{
    Overlays *overlays = m_services.overlays;
    auto *lesson = new SolutionLesson(m_services.network, m_services.storageFolder, Server::DOCUMENT_KEY,
                                      m_services.audio, this);
    lesson->setCutoutProvider(m_services.cutout);
    lesson->setHistory(m_services.history);
    // A close from a lesson that is no longer the current viewer is ignored, so it cannot leave
    // the screen while another question shows.
    connect(lesson, &SolutionLesson::close, this, [this, lesson] {
        if (lesson == m_viewer)
            back();
    });
    connect(lesson, &SolutionLesson::alert, this, [overlays](const QString &text) {
        if (overlays)
            overlays->showAlert(text);
    });
    if (overlays)
        m_overlay = connect(overlays, &Overlays::overlayStatus, lesson, &SolutionLesson::overlayStatus);
    // Comes after the connections, so an alert raised while the data is set already reaches the
    // overlays.
    lesson->setData(record);
    return lesson;
}

SolutionViewer *ScreenSolution::makePicture(const QString &kind, const QuestionRecord &record)
{
    const qreal scale = m_services.contentScale ? m_services.contentScale() : 1;
    PictureViewer *viewer = nullptr;
    if (kind == QLatin1String("swf"))
        viewer = new LumSWF(WebAddress::from(record.url), m_services.network, scale, this);
    else
        viewer = new LumImageLoader(WebAddress::from(record.url), scale, this);
    // Only the current picture's failure counts; one from a picture already stepped away from
    // would raise an alert over the next question.
    connect(viewer, &PictureViewer::failed, this, [this, viewer] {
        if (viewer != m_viewer)
            return;
        if (m_services.overlays)
            m_services.overlays->showAlert(Texts::ALERT_ERROR);
        viewerFailed();
    });
    return viewer;
}

void ScreenSolution::sendViewLog(const QuestionRecord &record)
{
    // Questions marked local are not logged.
    if (record.local || !m_services.network)
        return;
    const QString manufacturer = m_services.manufacturer ? m_services.manufacturer() : QString();
    // Owned by the screen and untouched by tearDown(), so stepping on does not cut the log short.
    auto *request =
        new QORJSON(m_services.network, Requests::viewLog(record.idText(), manufacturer), true, this);
    // Reply and failure are of no interest.
    request->start();
    Q_EMIT viewLogSent(record.idText());
}

void ScreenSolution::setButtons()
{
    const int last = int(m_list.size()) - 1;
    // With three questions and index 0, previous is off with its default label and next carries
    // the name of question 1. An index outside the list turns both off, so neither at() can
    // overrun.
    m_previousEnabled = m_index > 0 && m_index <= last;
    m_previousLabel = m_previousEnabled ? m_list.at(m_index - 1).nm : Texts::BUTTON_PREVIOUS;
    m_nextEnabled = m_index >= 0 && m_index < last;
    m_nextLabel = m_nextEnabled ? m_list.at(m_index + 1).nm : Texts::BUTTON_NEXT;
    Q_EMIT buttonsChanged();
}

void ScreenSolution::viewerReady()
{
    if (m_services.overlays)
        m_services.overlays->hideLoading();
    setButtons();
    setBar(true);
    // Opens the gate that step() checks: steps are ignored from tearDown() until the next viewer
    // is ready or has failed.
    m_barConnected = true;
    setHeaderButtons(Server::STATUS_SHARE, Server::STATUS_COMMENT);
}

void ScreenSolution::viewerFailed()
{
    // Nothing to share or comment on, but the user can step on or go back.
    if (m_services.overlays)
        m_services.overlays->hideLoading();
    setButtons();
    setBar(true);
    m_barConnected = true;
    setHeaderButtons(false, false);
}

// ---- stepping, back, share, comment ----

void ScreenSolution::step(int target)
{
    if (!m_barConnected || target < 0 || target >= m_list.size())
        return;
    const QuestionRecord &record = m_list.at(target);
    // Tested before tearDown(), so a refused step raises the alert and leaves the present question
    // on screen.
    if (!canOpen(record)) {
        if (m_services.overlays)
            m_services.overlays->showAlert(Texts::fill(Texts::ALERT_EMPTY_QUESTION, record.nm));
        return;
    }
    tearDown();
    m_index = target;
    Q_EMIT indexChanged();
    show(false);
}

void ScreenSolution::back()
{
    // Back does nothing while an advertisement is up. In full screen the first back only leaves
    // full screen, and the next one completes.
    if (m_adPanel)
        return;
    if (m_viewer && m_viewer->fullScreen()) {
        m_viewer->leaveFullScreen();
        return;
    }
    // Only announces the wish to leave; the viewer is released in closingStarted().
    Q_EMIT complete();
}

void ScreenSolution::share()
{
    const QuestionRecord *q = current();
    if (!q)
        return;
    if (q->local) {
        if (m_services.overlays)
            m_services.overlays->showAlert(Texts::SHARE_OFFLINE);
        return;
    }
    ShareSheet *sheet = m_services.shareSheet;
    if (!sheet || !sheet->isAvailable())
        return;
    const QString text = shareText(m_services.treePath ? m_services.treePath() : QJsonArray(), *q);
    // Shared so that the handler can cut its own connection after one finish: the handle is
    // assigned only once connect() has returned, too late for a copy captured by value.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(sheet, &ShareSheet::finished, this, [connection] { QObject::disconnect(*connection); });
    sheet->share(text);
}

void ScreenSolution::comment()
{
    if (const QuestionRecord *q = current())
        Q_EMIT openComment(q->idText());
}

// ---- the video and link viewer ----

void ScreenSolution::setNativeVideo(const QuestionRecord &record)
{
    m_native->show(record);
}

void ScreenSolution::clearNativeVideo()
{
    m_native->clear();
}

// ---- tear-down ----

void ScreenSolution::tearDown()
{
    if (m_services.overlays)
        m_services.overlays->hideLoading();
    disconnect(m_viewerTurn);
    disconnect(m_overlay);
    forgetAd();
    setBar(false);
    // Judged by the kind and not by m_viewer, since the kind "none" has no viewer but was
    // announced to the view all the same.
    const bool hadViewer = !m_viewerKind.isEmpty();
    if (m_viewer) {
        SolutionViewer *viewer = m_viewer;
        // Cleared before dispose(), so that code running while the viewer ends no longer takes it
        // for the current one.
        m_viewer = nullptr;
        viewer->disconnect(this);
        viewer->dispose();
        // Deleted later and not at once, because the call may have started in one of the viewer's
        // own signals.
        if (viewer != m_native)
            viewer->deleteLater();
    }
    clearNativeVideo();
    m_viewerKind.clear();
    if (hadViewer)
        Q_EMIT viewerChanged();
    m_barConnected = false;
    setHeaderButtons(false, false);
}

void ScreenSolution::setBar(bool shown)
{
    // Signals only a real change, so repeated tear-downs stay silent.
    if (shown == m_barShown)
        return;
    m_barShown = shown;
    Q_EMIT barChanged();
}

void ScreenSolution::setHeaderButtons(bool share, bool comment)
{
    if (share == m_shareVisible && comment == m_commentVisible)
        return;
    m_shareVisible = share;
    m_commentVisible = comment;
    Q_EMIT headerButtonsChanged();
}

void ScreenSolution::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

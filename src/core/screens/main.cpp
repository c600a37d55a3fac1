/*
 * Takes the app from launch to its first screen and then keeps the stack of open screens. Start-up
 * is a chain in which each step starts the next from its reply: configuration, permission,
 * database, storage tidying, first screen, and last either a pending deep link or the delayed
 * start check. Navigation is driven by a table: a view's report is looked up under its screen id,
 * turned into a handler, and the handler stores the target's data before it asks for the push. The
 * stack changes before the signals go out, so listeners that read the active screen get the new
 * one.
 */
#include "screens/main.h"

#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "device/qorpermission.h"
#include "device/qorstageorientation.h"
#include "net/jsonvalues.h"
#include "net/qorjson.h"
#include "net/records.h"
#include "net/replies.h"
#include "overlays/overlays.h"
#include "screens/deeplinksource.h"
#include "screens/qorevent.h"
#include "screens/screenids.h"
#include "store/localstore.h"
#include "store/qordatabase.h"
#include "store/storenames.h"

#include <QDir>
#include <QJsonArray>

using namespace ScreenIds;

// The table is built on the first call and lives until the program ends, so the pointers that
// entry() returns stay valid. The first handler of a row answers screenOpen(), the map answers
// screenEvent() by event name; OPEN_COMMENT from the solution screen, for example, leads to
// Handler::Comment. Of the two transitions, the first plays when the screen comes on and the
// second when it leaves.
const QList<Main::ScreenEntry> &Main::screenTable()
{
    // One row per screen: its open handler, its other events and its transitions.
    static const QList<ScreenEntry> table = {
        {SCREEN_LIST,
         Handler::QuestionList,
         {{QOREvent::OPEN_DOWNLOADED_CONTENTS, Handler::DownloadedContent}},
         QStringLiteral("cube-left"),
         QStringLiteral("cube-right")},
        {SCREEN_QUESTION_LIST,
         Handler::Solution,
         {{QOREvent::OPEN_INFO, Handler::DownloadInfo}},
         QStringLiteral("cube-left"),
         QStringLiteral("cube-right")},
        {SCREEN_SOLUTION,
         Handler::None,
         {{QOREvent::OPEN_COMMENT, Handler::Comment}},
         QStringLiteral("iris-open"),
         QStringLiteral("iris-close")},
        {SCREEN_DOWNLOAD_INFO, Handler::None, {}, QStringLiteral("cover-up"), QStringLiteral("reveal-down")},
        {SCREEN_DOWNLOADED_LIST,
         Handler::Solution,
         {{QOREvent::OPEN_DOWNLOADED_QUESTION_LIST, Handler::DownloadedQuestionList}},
         QStringLiteral("slide-left"),
         QStringLiteral("slide-right")},
        {SCREEN_DOWNLOADED_QUESTION_LIST,
         Handler::Solution,
         {{QOREvent::OPEN_INFO, Handler::DownloadInfo}},
         QStringLiteral("cube-left"),
         QStringLiteral("cube-right")},
        {SCREEN_COMMENT, Handler::None, {}, QStringLiteral("cover-up"), QStringLiteral("reveal-down")},
        {SCREEN_QR, Handler::QuestionList, {}, QStringLiteral("cube-left"), QStringLiteral("cube-right")},
        {SCREEN_CODE, Handler::SourceList, {}, QStringLiteral("cube-left"), QStringLiteral("cube-right")},
    };
    return table;
}

// Returns null for an id without a row. Callers take that as nothing to do, or as an empty
// transition name.
const Main::ScreenEntry *Main::entry(const QString &id)
{
    for (const ScreenEntry &e : screenTable()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

// The tests run in order of precedence. The QR switch wins over every code mode; "filter" asks for
// a code at each start; "filter-single" asks only while none is stored. With "filter-single", an
// empty stored code gives the code screen and a stored "12" gives the list. Any other mode starts
// at the list.
QString Main::chooseRootScreen(bool qrApp, const QString &codeMode, const QString &storedCode)
{
    if (qrApp)
        return SCREEN_QR;
    if (codeMode == QLatin1String("filter"))
        return SCREEN_CODE;
    if (codeMode == QLatin1String("filter-single"))
        return storedCode.isEmpty() ? SCREEN_CODE : SCREEN_LIST;
    return SCREEN_LIST;
}

Main::Main(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Precise: a coarse timer may fire up to 5 % early, and both delays are promised in full.
    m_permissionRetry.setTimerType(Qt::PreciseTimer);
    m_startCheck.setTimerType(Qt::PreciseTimer);
    m_permissionRetry.setSingleShot(true);
    m_permissionRetry.setInterval(PERMISSION_RETRY_MS);
    connect(&m_permissionRetry, &QTimer::timeout, this, &Main::askPermission);
    m_startCheck.setSingleShot(true);
    m_startCheck.setInterval(START_CHECK_DELAY_MS);
    connect(&m_startCheck, &QTimer::timeout, this, &Main::runStartCheck);
    if (m_services.permission) {
        connect(m_services.permission, &QORPermission::granted, this, &Main::onPermissionGranted);
        connect(m_services.permission, &QORPermission::refused, this, &Main::onPermissionRefused);
    }
    if (m_services.database) {
        connect(m_services.database, &QORDatabase::complete, this, &Main::onDatabaseReady);
        // Without its index the app still serves the online catalogue; the index's users are answered
        // with errors rather than left waiting.
        connect(m_services.database, &QORDatabase::openFailed, this, &Main::onDatabaseReady);
    }
}

Main::~Main() = default;

void Main::setDeepLinkSource(DeepLinkSource *source)
{
    // Without this, a replaced source that still exists could go on triggering checks here.
    if (m_deepLink)
        disconnect(m_deepLink, nullptr, this, nullptr);
    m_deepLink = source;
    if (m_deepLink) {
        connect(m_deepLink, &DeepLinkSource::opened, this, [this] {
            // A link that opens before the first screen is left pending: setFirstScreen() ends
            // with the same check and picks it up there.
            if (m_firstScreenSet)
                deepLinkCheck();
        });
    }
}

QStringList Main::screenIds() const
{
    QStringList ids;
    for (const ScreenEntry &e : screenTable())
        ids << e.id;
    return ids;
}

// ---- start-up ----

void Main::start()
{
    // A repeated call is ignored, so the start-up chain runs once per controller.
    if (m_started)
        return;
    Logger::log(this, "start");
    m_started = true;
    Q_EMIT startedChanged();
    QORStageOrientation::initialize(m_stage);
    if (m_services.database)
        m_services.database->initialize();
    // The indicator stays up across the whole chain until onDatabaseReady() hides it.
    showLoading();
    readConfiguration();
}

void Main::readConfiguration()
{
    auto *request = new QORJSON(m_services.network, QORRequest(m_services.publisherFile), true, this);
    m_configRequest = request;
    connect(request, &QORJSON::completed, this, [this](const QJsonValue &value) {
        if (!value.isObject()) {
            // JSON, but no configuration: as unreadable as a missing file.
            Logger::log(this, "publisher.json holds no object:", m_services.publisherFile.toString());
            return;
        }
        // Comes before the later steps because they read what it sets: the push switch just below,
        // and the switches that choose the first screen.
        Server::setPublisher(value.toObject());
        Q_EMIT configurationRead();
        if (Server::STATUS_PUSH)
            Q_EMIT pushRegistrationRequested();
        askPermission();
    });
    connect(request, &QORJSON::failed, this, [this] {
        // The file is part of the installation; start-up cannot go on without it.
        Logger::log(this, "publisher.json could not be read:", m_services.publisherFile.toString());
    });
    request->start();
}

void Main::askPermission()
{
    // Raised before the question is put, because the answer may arrive within the call. It does
    // when there is no permission service: onPermissionGranted() runs directly and would return at
    // once if the flag were still down.
    m_awaitingPermission = true;
    Q_EMIT permissionRequested();
    if (!m_services.permission) {
        onPermissionGranted();
        return;
    }
    m_services.permission->checkPermission(QORPermission::WRITE_EXTERNAL_STORAGE);
}

void Main::onPermissionRefused()
{
    // Only the answer to the start-up question counts; other users may ask the same service.
    if (!m_awaitingPermission)
        return;
    m_awaitingPermission = false;
    showAlert(Texts::PERMISSION_DB);
    // The timer fires once, 7000 ms later, and asks again. Each refusal starts it anew, so
    // start-up waits here until permission is granted.
    m_permissionRetry.start();
}

void Main::onPermissionGranted()
{
    if (!m_awaitingPermission)
        return;
    m_awaitingPermission = false;
    // Once a first screen stands, a further grant must not open the database again.
    if (m_firstScreenSet)
        return;
    // The chain goes on in onDatabaseReady() whether the database reports success or failure;
    // without a database it is called directly.
    if (m_services.database)
        m_services.database->connectDB();
    else
        onDatabaseReady();
}

void Main::onDatabaseReady()
{
    // Two signals and a direct call lead here. Once the first screen is set, none of them may
    // build it again.
    if (m_firstScreenSet)
        return;
    hideLoading();
    // The folder is made before tidying and before the first screen, so both find it in place.
    if (!m_services.storageDir.isEmpty())
        QDir(m_services.storageDir).mkpath(Server::FOLDER);
    if (!m_services.tidyStorage) {
        setFirstScreen();
        return;
    }
    // The callback may run long after this call, even after the controller is gone. The weak
    // pointer is tested before any member is touched, and the flag keeps a second call from
    // resetting the stack.
    m_services.tidyStorage([this, alive = QPointer<Main>(this)] {
        if (alive && !m_firstScreenSet)
            setFirstScreen();
    });
}

void Main::setFirstScreen()
{
    // Raised first, because push() refuses to work while it is down and the deep-link check at the
    // end may lead to a push. From here on, an opened link is also checked at once.
    m_firstScreenSet = true;
    QORStageOrientation::setAutoOrients(true);
    const LocalStore codeStore(StoreNames::code(), m_services.storeFolder);
    const QString root = chooseRootScreen(Server::STATUS_QR_APP, Server::STATUS_CODE_APP,
                                          codeStore.text(QStringLiteral("code")));
    Logger::log(this, "first screen", root);
    // The root is the bottom of the stack, and pop() never takes it off.
    m_stack = {root};
    Q_EMIT firstScreenSet(root);
    Q_EMIT rootScreenChanged();
    Q_EMIT activeScreenChanged();
    deepLinkCheck();
}

// A pending link takes the place of the start check: this pass fetches the question and returns,
// and the timer is started only when no link is held. The link is cleared on either outcome of the
// request, so the next check does not fetch it again.
void Main::deepLinkCheck()
{
    if (m_deepLink && m_deepLink->hasPending()) {
        const QString id = m_deepLink->pendingId();
        // A newer link replaces a request still running, so the older question cannot open after
        // it.
        if (m_questionRequest)
            m_questionRequest->dispose();
        QORRequest get(Server::GET_QUESTION);
        get.addParameter(QStringLiteral("id"), id);
        auto *request = new QORJSON(m_services.network, get, true, this);
        m_questionRequest = request;
        // The id is captured by value because the link is cleared first, while the id is still
        // needed for the log and the question.
        connect(request, &QORJSON::completed, this, [this, id](const QJsonValue &value) {
            if (m_deepLink)
                m_deepLink->clearPending();
            // The student followed a link on purpose: a question the service does not know, or
            // turns down with its own message, is said, not dropped without a word.
            const QString refusal =
                value.isObject() ? JsonValues::message(value.toObject().value(u"error")) : QString();
            // A refusal is settled before the reply is read as a question, so its message wins
            // over anything else the reply holds.
            const std::optional<QuestionRecord> record =
                refusal.isEmpty() ? Replies::getQuestion(value) : std::nullopt;
            if (!record) {
                Logger::log(this, "deep link without a question", id);
                showAlert(refusal.isEmpty() ? Texts::DEEP_LINK_MISSING : refusal);
                return;
            }
            // The question's own fields, and the link's id as its id.
            const QJsonObject read = record->toJson();
            QJsonObject question;
            for (const char *key :
                 {"nm", "solved_id", "solved_type", "swf", "video", "audio", "order", "url"}) {
                // A field that the record lacks stays out of the question, instead of being added
                // as null.
                if (read.contains(QLatin1String(key)))
                    question.insert(QLatin1String(key), read.value(QLatin1String(key)));
            }
            question.insert(QStringLiteral("id"), id);
            // The question travels as a list of one, with index 0 pointing at it.
            const QVariantMap data{{QStringLiteral("list"), QJsonArray{question}.toVariantList()},
                                   {QStringLiteral("index"), 0},
                                   {QStringLiteral("ads"), QVariantList()}};
            // push() does nothing when its screen is already on top. Taking the old solution off
            // first makes the new question a real opening: list, solution becomes list, and then
            // list, solution again. If a comment lies over the solution, nothing is popped here
            // and push() goes back down to the solution.
            if (activeScreen() == SCREEN_SOLUTION)
                pop();
            setScreenData(SCREEN_SOLUTION, data);
            push(SCREEN_SOLUTION);
        });
        connect(request, &QORJSON::failed, this, [this] {
            if (m_deepLink)
                m_deepLink->clearPending();
        });
        request->start();
        return;
    }
    // Calling start() while the timer runs begins the 3000 ms afresh, so repeated checks within
    // that time lead to one request.
    m_startCheck.start();
}

void Main::runStartCheck()
{
    // Only the latest check may answer; one still running is dropped.
    if (m_checkRequest)
        m_checkRequest->dispose();
    auto *request = new QORJSON(m_services.network, QORRequest(Server::CHECK_ADS), true, this);
    m_checkRequest = request;
    // A reply that is no object arrives as an empty object.
    connect(request, &QORJSON::completed, this,
            [this](const QJsonValue &value) { onStartCheckReply(value.toObject()); });
    // A failed start check shows nothing.
    request->start();
    Q_EMIT startCheckSent();
}

void Main::onStartCheckReply(const QJsonObject &reply)
{
    const std::optional<AdRecord> check = Replies::checkAds(reply);
    if (!check)
        return;
    // The advertisement and the version notice are independent, so one reply can bring both. The
    // whole reply is kept for the view, not the parsed record.
    if (check->status) {
        // The advertisement panel shows it; it comes with the solution screen's panels.
        m_startAd = reply;
        Q_EMIT startAdvertisementChanged();
    }
    if (check->versionStatus)
        showAlert(check->versionText);
}

// ---- overlays of start-up ----

void Main::showLoading()
{
    if (m_services.overlays)
        m_services.overlays->showLoading();
}

void Main::hideLoading()
{
    if (m_services.overlays)
        m_services.overlays->hideLoading();
}

void Main::showAlert(const QString &message)
{
    if (m_services.overlays)
        m_services.overlays->showAlert(message);
}

// ---- navigation ----

QString Main::pushTransitionOf(const QString &screenId) const
{
    const ScreenEntry *e = entry(screenId);
    return e ? e->pushTransition : QString();
}

QString Main::popTransitionOf(const QString &screenId) const
{
    const ScreenEntry *e = entry(screenId);
    return e ? e->popTransition : QString();
}

void Main::screenOpen(const QString &screenId, const QVariant &payload)
{
    if (const ScreenEntry *e = entry(screenId))
        handle(e->open, payload);
}

// Only the screen on top can close itself. A close reported twice, or by a screen already covered,
// would otherwise take off a different one.
void Main::screenClose(const QString &screenId)
{
    if (screenId == activeScreen())
        pop();
}

void Main::screenEvent(const QString &screenId, const QString &event, const QVariant &payload)
{
    // An unknown screen, or an event missing from its row, ends in Handler::None and does nothing.
    if (const ScreenEntry *e = entry(screenId))
        handle(e->events.value(event, Handler::None), payload);
}

// Data is stored before the push, so that the target finds it when it appears. Handlers that take
// no data leave in place whatever was last stored for their screen.
void Main::handle(Handler handler, const QVariant &payload)
{
    switch (handler) {
    case Handler::None:
        return;
    case Handler::QuestionList: {
        // A payload that is no map converts to an empty one, so it takes the question list branch
        // and is passed on unchanged.
        const QVariantMap map = payload.toMap();
        if (map.contains(QStringLiteral("qr_object"))) {
            // The catalogue node that a code stands for becomes the source list's current node.
            setScreenData(SCREEN_LIST, map.value(QStringLiteral("qr_object")));
            push(SCREEN_LIST);
        } else {
            setScreenData(SCREEN_QUESTION_LIST, payload);
            push(SCREEN_QUESTION_LIST);
        }
        return;
    }
    case Handler::Solution:
        setScreenData(SCREEN_SOLUTION, payload);
        push(SCREEN_SOLUTION);
        return;
    case Handler::DownloadedContent:
        push(SCREEN_DOWNLOADED_LIST);
        return;
    case Handler::DownloadedQuestionList:
        setScreenData(SCREEN_DOWNLOADED_QUESTION_LIST, payload);
        push(SCREEN_DOWNLOADED_QUESTION_LIST);
        return;
    case Handler::Comment:
        setScreenData(SCREEN_COMMENT, payload.toString());
        push(SCREEN_COMMENT);
        return;
    case Handler::SourceList:
        push(SCREEN_LIST);
        return;
    case Handler::DownloadInfo:
        push(SCREEN_DOWNLOAD_INFO);
        return;
    }
}

void Main::setScreenData(const QString &screenId, const QVariant &data)
{
    // Replaces the earlier data and announces it even if it is equal. Closing a screen does not
    // remove its entry, so screenData() still returns it afterwards.
    m_screenData.insert(screenId, data);
    Q_EMIT screenDataChanged(screenId);
}

void Main::push(const QString &screenId)
{
    if (!m_firstScreenSet)
        return;
    // Every screen exists once, so a screen already in the stack cannot go on top again: the
    // navigator goes back down to it instead, and it shows its new data.
    if (const qsizetype at = m_stack.indexOf(screenId); at >= 0) {
        // The screen is already showing; its new data has reached it through screenDataChanged.
        if (at == m_stack.size() - 1)
            return;
        // The screen now on top is the one seen leaving, so its pop transition is used. Pushing B
        // onto A, B, C, D finds B at 1, cuts the stack to A, B and plays the transition of D,
        // whatever C would have used.
        const QString top = m_stack.last();
        m_stack.resize(at + 1);
        Q_EMIT popToRequested(screenId, popTransitionOf(top));
        Q_EMIT activeScreenChanged();
        return;
    }
    m_stack << screenId;
    Q_EMIT pushRequested(screenId, pushTransitionOf(screenId));
    Q_EMIT activeScreenChanged();
}

void Main::pop()
{
    // The root stays: with one screen or none there is nothing to go back to.
    if (m_stack.size() < 2)
        return;
    const QString top = m_stack.takeLast();
    Q_EMIT popRequested(popTransitionOf(top));
    Q_EMIT activeScreenChanged();
}

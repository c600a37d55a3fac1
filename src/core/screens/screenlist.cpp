/*
 * Drives the catalogue: m_current is the node whose children are wanted, m_path the chain of nodes
 * down to the level on screen. showing() starts the entry sequence, which reads the downloaded
 * lessons, has outdated ones removed and then loads the level; levelLoaded() fills the model and
 * the search field and extends m_path. A tap goes one level down or builds the tree path and emits
 * open(). The update check, the level loads and the code lookup share one ScreenRequest, so
 * whoever drops it must also reset the overlay and the spinner.
 */
#include "screens/screenlist.h"

#include "net/jsonvalues.h"

#include "config/logger.h"
#include "config/qoros.h"
#include "config/server.h"
#include "config/texts.h"
#include "controls/imageloaderwithcache.h"
#include "device/qorscanner.h"
#include "download/outdatedlessons.h"
#include "net/jsonvalues.h"
#include "net/replies.h"
#include "net/requests.h"
#include "net/webaddress.h"
#include "screens/codelookup.h"
#include "screens/screenqr.h"
#include "screens/screenrequest.h"
#include "screens/sourcelistmodel.h"
#include "search/qorautocomplete.h"
#include "store/qordatabase.h"

#include <cmath>

namespace {
const QLatin1String ID("id");
const QLatin1String NM("nm");
const QString ROOT_ID = QStringLiteral("-1");

QString idOf(const QJsonObject &node)
{
    return JsonValues::text(node.value(ID));
}
} // namespace

QJsonObject ScreenList::rootNode()
{
    return QJsonObject{{ID, ROOT_ID}, {NM, QStringLiteral("Videolar")}};
}

// CodeLookup works on m_request, the same object that loads levels, so busy() also covers a
// lookup. The banner has a request of its own, so dropping a level load or leaving the screen does
// not stop it.
ScreenList::ScreenList(const ScreenServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_model(new SourceListModel(this))
    , m_search(new QORAutoComplete(this))
    , m_request(new ScreenRequest(services.network, this))
    , m_lookup(new CodeLookup(m_request, this))
    , m_bannerRequest(new ScreenRequest(services.network, this))
    , m_bannerImage(new ImageLoaderWithCache(services.network, {}, this))
    , m_current(rootNode())
{
    connect(m_search, &QORAutoComplete::popupClosed, this, &ScreenList::openByName);
    connect(m_lookup, &CodeLookup::loadingRequested, this, &ScreenList::loadingRequested);
    connect(m_lookup, &CodeLookup::alertRequested, this, &ScreenList::alertRequested);
    connect(m_lookup, &CodeLookup::settled, this, &ScreenList::busyChanged);
    connect(m_lookup, &CodeLookup::browserLink, this, &ScreenList::openUrlRequested);
    connect(m_lookup, &CodeLookup::catalogueNode, this, [this](const QJsonObject &node) {
        // The path is set before the load and already ends in the node, so levelLoaded() does not
        // append it again. The scanned root in front carries id "-1", so one back action loads the
        // top of the catalogue.
        m_path = QJsonArray{scannedRoot(), node};
        m_current = node;
        loadLevel();
    });
    connect(m_lookup, &CodeLookup::leaf, this, [this](const QJsonObject &source) {
        // Stored before open() goes out, so that a receiver asking for mainTreePath() gets the
        // chain of this source and not of the one before.
        m_treePath = ScreenQR::leafTreePath(source);
        setDeviceBack(false);
        Q_EMIT open(source);
    });
}

QJsonObject ScreenList::scannedRoot()
{
    return QJsonObject{
        {ID, ROOT_ID}, {QStringLiteral("pid"), ROOT_ID}, {NM, QStringLiteral("Taratılmış Karekodlar")}};
}

ScreenList::~ScreenList()
{
    unsubscribeScanner();
}

QString ScreenList::offlineText() const
{
    return downloadsEnabled() ? Texts::OFFLINE_MODE_0 : Texts::OFFLINE_MODE_1;
}

bool ScreenList::busy() const
{
    // While the lesson table is being read no request runs yet, so the flag is needed to keep taps
    // and back actions out during that first step.
    return m_readingTable || m_request->isRunning();
}

bool ScreenList::downloadsEnabled() const
{
    return Server::STATUS_DOWNLOAD;
}

QString ScreenList::secondAppButton() const
{
    return Server::SECOND_PLUMORA_APP_BUTTON == QLatin1String("none") ? QString()
                                                                      : Server::SECOND_PLUMORA_APP_BUTTON;
}

bool ScreenList::leaveButtonVisible() const
{
    return Server::STATUS_CODE_APP == QLatin1String("filter");
}

bool ScreenList::closeAppButtonVisible() const
{
    return Server::STATUS_CLOSE_BUTTON && QOROs::os() == QOROs::ANDROID;
}

void ScreenList::showNode(const QVariantMap &node)
{
    const QJsonObject object = QJsonObject::fromVariantMap(node);
    if (!object.contains(ID))
        return;
    m_current = object;
    // With an empty path, levelLoaded() makes this node the first entry. A back action from it
    // then empties the path again and leaves the screen instead of climbing to a parent. Nothing
    // is loaded here.
    m_path = {};
}

void ScreenList::setCodeEntryOpen(bool open)
{
    if (open == m_codeEntryOpen)
        return;
    m_codeEntryOpen = open;
    Q_EMIT codeEntryOpenChanged();
}

int ScreenList::pullFrame(double ratio, int frames)
{
    if (frames <= 0 || !std::isfinite(ratio))
        return 0;
    // For 12 frames, a ratio of 1.3 gives 15.6, rounded to 16, so frame 4. A ratio of -0.25 gives
    // -3, and because the remainder keeps its sign in C++, 12 is added to reach frame 9.
    const long long frame = std::llround(ratio * frames) % frames;
    return int(frame < 0 ? frame + frames : frame);
}

void ScreenList::showing()
{
    if (!m_built) {
        m_built = true;
        requestBanner();
    }
    // Unlike m_built, which stays set for the life of the object, this flag is set again by
    // leave(). Coming back from an opened source therefore keeps the level without a reload.
    if (m_entryArmed) {
        m_entryArmed = false;
        entrySequence();
    }
}

void ScreenList::entranceFinished()
{
    setDeviceBack(true);
}

void ScreenList::retry()
{
    entrySequence();
}

// A. Entry: connection check, the update check of downloaded lessons, then the current level.
void ScreenList::entrySequence()
{
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        setOffline(true);
        return;
    }
    setOffline(false);
    Q_EMIT loadingRequested(true);
    // Set before busyChanged() goes out, because listeners read busy() in answer to it.
    m_readingTable = true;
    Q_EMIT busyChanged();
    m_services.db->select_data(this, [this](const QORDatabase::Result &result) {
        m_readingTable = false;
        Q_EMIT busyChanged();
        updateCheck(result.list());
    });
}

// B. Asks which downloaded lessons are outdated and removes them; the level load follows in every
// case.
void ScreenList::updateCheck(const QVariantList &rows)
{
    // Also used when there is nothing to check, since entrySequence() has already raised the
    // loading overlay and it must come down before the level load shows its own spinner.
    const auto goOn = [this]() {
        endUpdateCheck();
        loadLevel();
    };
    if (rows.isEmpty() || !Server::STATUS_DOWNLOAD) {
        goOn();
        return;
    }
    // Marks the running request as the update check. If something else takes over or drops the
    // request, its callbacks can't be relied on to close the overlay, so loadLevel(), leave() and
    // dropRequest() look at this flag.
    m_checking = true;
    m_request->start(
        Requests::checkUpdate(OutdatedLessons::checkRows(rows)),
        [this, rows, goOn](const QJsonValue &reply) {
            OutdatedLessons::remove(m_services.db, rows, reply);
            Q_EMIT busyChanged();
            goOn();
        },
        [this, goOn]() {
            Q_EMIT busyChanged();
            goOn();
        });
    Q_EMIT busyChanged();
}

// The loading overlay of the entry goes with the update check, also when a later load or a leave
// drops the check's request.
void ScreenList::endUpdateCheck()
{
    m_checking = false;
    Q_EMIT loadingRequested(false);
}

// C. Loads the children of the current node.
void ScreenList::loadLevel()
{
    // True only if a load starts while the check is still pending, for instance by a pull. On the
    // normal way goOn has cleared the flag, so the overlay is not ended twice.
    if (m_checking)
        endUpdateCheck();
    Q_EMIT hideAlertRequested();
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        setRefreshing(false);
        return;
    }
    setRefreshing(true);
    m_request->start(
        Requests::sourceList(idOf(m_current), m_services.storedCode()),
        [this](const QJsonValue &reply) { levelLoaded(reply); },
        [this]() {
            setRefreshing(false);
            Q_EMIT busyChanged();
            Q_EMIT alertRequested(Texts::ALERT_ERROR);
        });
    Q_EMIT busyChanged();
}

void ScreenList::levelLoaded(const QJsonValue &replyValue)
{
    setRefreshing(false);
    Q_EMIT busyChanged();
    const std::optional<Replies::SourceList> read = Replies::sourceList(replyValue);
    if (!read) {
        Q_EMIT alertRequested(Texts::ALERT_ERROR);
        return;
    }
    if (!read->hata.isEmpty()) {
        Q_EMIT alertRequested(read->hata);
        return;
    }
    if (!read->hasSources)
        return;
    if (read->sources) {
        m_search->setText(QString());
        m_model->setNodes(read->nodes());
        m_search->setSource(m_model->names());
    }
    setBackVisible(idOf(m_current) != ROOT_ID);
    // A refresh or a back action loads the node that already ends the path, so it must not be
    // added twice. With the path -1, 5, reloading 5 changes nothing, while going down to 9 gives
    // -1, 5, 9.
    if (m_path.isEmpty() || idOf(m_path.last().toObject()) != idOf(m_current))
        m_path.append(m_current);
}

void ScreenList::refresh()
{
    loadLevel();
}

// D. A tap on a row, its arrow button, or a pick in the search field.
void ScreenList::select(int row)
{
    const QJsonObject node = m_model->node(row);
    if (busy() || node.isEmpty()) {
        // Sent for ignored taps too, so that the view does not keep a row marked.
        Q_EMIT selectionCleared();
        return;
    }
    const QJsonValue blockAlert = node.value(QLatin1String("block_alert"));
    if (blockAlert.isString() && !blockAlert.toString().isEmpty()) {
        // The flag is compared with the string "true"; a JSON boolean would not match, and the
        // node would be opened as a leaf.
        Q_EMIT alertRequested(blockAlert.toString());
    } else if (node.value(QLatin1String("parent")) == QJsonValue(QStringLiteral("true"))) {
        // m_path is left alone until the reply arrives, so a failed load does not add a level that
        // was never shown.
        m_current = node;
        loadLevel();
    } else {
        QJsonArray tree;
        // A walk that starts at a node reached from a code has no root above it: that node hangs
        // under the top of the catalogue, so that the downloaded catalogue reaches what lies below.
        if (!m_path.isEmpty() && idOf(m_path.first().toObject()) != ROOT_ID) {
            const QJsonObject first = m_path.first().toObject();
            tree.append(
                QJsonObject{{ID, first.value(ID)}, {QStringLiteral("pid"), ROOT_ID}, {NM, first.value(NM)}});
        }
        // Starts at 1 because entry 0 is either the root, which is left out, or was added above.
        // With the path -1, 5, 9 and a tapped leaf 12, the tree holds 5 under -1, 9 under 5 and 12
        // under 9, the last with status true.
        for (qsizetype i = 1; i < m_path.size(); ++i) {
            const QJsonObject entry = m_path.at(i).toObject();
            tree.append(QJsonObject{{ID, entry.value(ID)},
                                    {QStringLiteral("pid"), m_path.at(i - 1).toObject().value(ID)},
                                    {NM, entry.value(NM)}});
        }
        tree.append(QJsonObject{{ID, node.value(ID)},
                                {QStringLiteral("pid"),
                                 m_path.isEmpty() ? QJsonValue(ROOT_ID) : m_path.last().toObject().value(ID)},
                                {NM, node.value(NM)},
                                {QStringLiteral("status"), true}});
        m_treePath = tree;
        // The device back key stays off from here until entranceFinished() reports that this
        // screen is in place again.
        setDeviceBack(false);
        Q_EMIT open(node);
    }
    Q_EMIT selectionCleared();
}

// The pop-up of the search field closed: open the first row whose name is exactly the text.
void ScreenList::openByName()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    // The position in names() is used as the row number, so names() must keep the order of the
    // model's rows. The match is case-sensitive, and text that fits no name is ignored.
    const int row = int(m_model->names().indexOf(text));
    if (row >= 0)
        select(row);
}

// E. The back arrow and the device back button.
void ScreenList::back()
{
    if (busy())
        return;
    if (m_codeEntryOpen) {
        Q_EMIT closeCodeEntryRequested();
        return;
    }
    // Matches the plain root and the scanned root alike, as both have id "-1". At the top, the app
    // status "none" makes back do nothing.
    if (!m_path.isEmpty() && idOf(m_path.last().toObject()) == ROOT_ID) {
        if (Server::STATUS_CODE_APP != QLatin1String("none"))
            leave();
        return;
    }
    // The path is shortened before the load. From -1, 5, 9 it becomes -1, 5, then 5 is loaded and
    // levelLoaded() finds it already at the end.
    if (!m_path.isEmpty())
        m_path.removeLast();
    if (m_path.isEmpty()) {
        leave();
        return;
    }
    m_current = m_path.last().toObject();
    loadLevel();
}

void ScreenList::deviceBack()
{
    if (m_deviceBack)
        back();
}

// F. Back to the previous screen; the next showing starts afresh.
void ScreenList::leave()
{
    // Dropped first, so that a late reply does not refill the model cleared below. complete()
    // comes last, when the state is reset and the next showing() is armed.
    m_request->drop();
    if (m_checking)
        endUpdateCheck();
    setRefreshing(false);
    Q_EMIT busyChanged();
    m_current = rootNode();
    m_path = {};
    m_treePath = {};
    setBackVisible(false);
    m_search->clearSource();
    m_model->clear();
    m_entryArmed = true;
    setDeviceBack(false);
    Q_EMIT complete();
}

void ScreenList::openDownloaded()
{
    Q_EMIT openDownloadedContents();
}

void ScreenList::openSecondApp()
{
    Q_EMIT openUrlRequested(QUrl(Server::SECOND_PLUMORA_APP));
}

void ScreenList::closeApp()
{
    Q_EMIT quitRequested();
}

void ScreenList::requestBanner()
{
    m_bannerRequest->start(
        Requests::banner(),
        [this](const QJsonValue &value) {
            const std::optional<BannerRecord> banner = Replies::banner(value);
            // A missing or switched-off banner, like a failed request, leaves the banner hidden
            // without an alert.
            if (!banner || !banner->status)
                return;
            m_bannerVisible = true;
            m_bannerUrl = WebAddress::filter(banner->url);
            m_bannerImage->loadAndCheckCache(
                banner->image, ImageLoaderWithCache::expectedSize(
                                   banner->imageSize ? QVariant(*banner->imageSize) : QVariant()));
            Q_EMIT bannerChanged();
        },
        []() {});
}

void ScreenList::bannerTouched()
{
    if (!m_bannerUrl.isEmpty())
        Q_EMIT openUrlRequested(QUrl(m_bannerUrl));
}

ImageLoaderWithCache *ScreenList::createImageLoader() const
{
    return new ImageLoaderWithCache(m_services.network);
}

void ScreenList::setRefreshing(bool on)
{
    if (on == m_refreshing)
        return;
    m_refreshing = on;
    Q_EMIT refreshingChanged();
}

void ScreenList::setOffline(bool on)
{
    if (on == m_offline)
        return;
    m_offline = on;
    Q_EMIT offlineChanged();
}

void ScreenList::setBackVisible(bool on)
{
    if (on == m_backVisible)
        return;
    m_backVisible = on;
    Q_EMIT backVisibleChanged();
}

void ScreenList::setDeviceBack(bool on)
{
    if (on == m_deviceBack)
        return;
    m_deviceBack = on;
    Q_EMIT deviceBackEnabledChanged();
}

// ---- the QR row ----

bool ScreenList::qrVisible() const
{
    return Server::STATUS_QR;
}

// A running request of the screen goes; the list keeps the level it shows.
void ScreenList::dropRequest()
{
    // Read before setRefreshing(false) clears it. Only a dropped level load moves m_current back:
    // with 5 on screen and 9 loading, it returns to 5, so a later refresh reloads what is shown.
    const bool loading = m_refreshing;
    m_request->drop();
    if (m_checking)
        endUpdateCheck();
    setRefreshing(false);
    if (loading && !m_path.isEmpty())
        m_current = m_path.last().toObject();
    Q_EMIT busyChanged();
}

void ScreenList::scanQR()
{
    dropRequest();
    QORScanner *scanner = m_services.scanner;
    if (!scanner)
        return;
    // Ends a subscription left from an earlier scan; otherwise one scanned code would be looked up
    // twice.
    unsubscribeScanner();
    m_scanComplete = connect(scanner, &QORScanner::complete, this, [this](const QString &code) {
        unsubscribeScanner();
        lookupCode(code);
    });
    m_scanCancel = connect(scanner, &QORScanner::cancel, this, &ScreenList::unsubscribeScanner);
    scanner->scan();
}

void ScreenList::unsubscribeScanner()
{
    disconnect(m_scanComplete);
    disconnect(m_scanCancel);
}

void ScreenList::openCodeEntry()
{
    if (m_codeEntryOpen)
        Q_EMIT closeCodeEntryRequested();
    Q_EMIT codeEntryRequested();
}

void ScreenList::enterCode(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    Q_EMIT closeCodeEntryRequested();
    lookupCode(code);
}

void ScreenList::lookupCode(const QString &code)
{
    // Checked before dropRequest(), so a code typed without a connection leaves a running load
    // alone.
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        return;
    }
    Logger::log(this, "code lookup");
    // Dropped first: a dropped update check takes its own loading overlay with it.
    dropRequest();
    m_lookup->lookup(code);
    // Sent after the lookup has started, because busy() reads the request's state; the end is
    // reported through settled.
    Q_EMIT busyChanged();
}

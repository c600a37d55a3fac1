#include "screens/screenquestionlist.h"

#include "net/jsonvalues.h"

#include "config/logger.h"
#include "config/server.h"
#include "config/texts.h"
#include "download/lessonfiles.h"
#include "download/paneldownloader.h"
#include "net/jsonvalues.h"
#include "net/replies.h"
#include "net/requests.h"
#include "net/richtextfilter.h"
#include "net/webaddress.h"
#include "screens/extraiconregistry.h"
#include "screens/questionlistmodel.h"
#include "screens/screenrequest.h"
#include "search/qorautocomplete.h"
#include "store/qordatabase.h"

#include <QPointer>

namespace {
bool present(const QJsonObject &record, QLatin1String key)
{
    const QJsonValue v = record.value(key);
    return !v.isUndefined() && !v.isNull();
}
bool isLesson(const QJsonObject &record)
{
    return record.value(QLatin1String("solved_type")).toString() == QLatin1String("tamiro");
}
} // namespace

ScreenQuestionList::ScreenQuestionList(const ScreenServices &services, TreePath treePath, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_treePath(std::move(treePath))
    , m_model(new QuestionListModel(this))
    , m_search(new QORAutoComplete(this))
    , m_request(new ScreenRequest(services.network, this))
    , m_icons(new ExtraIconRegistry(services.network, this))
{
    connect(m_search, &QORAutoComplete::popupClosed, this, &ScreenQuestionList::openByName);
}

ScreenQuestionList::~ScreenQuestionList()
{
    if (m_panel)
        m_panel->dispose();
}

void ScreenQuestionList::setSourceData(const QVariantMap &source)
{
    m_source = QJsonObject::fromVariantMap(source);
}

bool ScreenQuestionList::busy() const
{
    return m_request->isRunning();
}

bool ScreenQuestionList::downloadsEnabled() const
{
    return Server::STATUS_DOWNLOAD;
}

bool ScreenQuestionList::hasSolution(const QJsonObject &record)
{
    if (isLesson(record))
        return present(record, QLatin1String("video")) && present(record, QLatin1String("audio")) &&
               present(record, QLatin1String("swf"));
    return present(record, QLatin1String("url"));
}

// A. Showing after being built or left: the title and an empty list; the load waits for the
// entrance to finish.
void ScreenQuestionList::showing()
{
    if (!m_showArmed)
        return;
    m_showArmed = false;
    m_title = JsonValues::text(m_source.value(QLatin1String("nm")));
    Q_EMIT titleChanged();
    m_model->clear();
    m_loadOnEntrance = true;
}

void ScreenQuestionList::entranceFinished()
{
    if (!m_loadOnEntrance)
        return;
    m_loadOnEntrance = false;
    load();
}

void ScreenQuestionList::refresh()
{
    load();
}

// B. Loads the source's questions.
void ScreenQuestionList::load()
{
    Q_EMIT hideAlertRequested();
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
        setRefreshing(false);
        return;
    }
    setRefreshing(true);
    m_request->start(
        Requests::contentList(JsonValues::text(m_source.value(QLatin1String("id")))),
        [this](const QJsonValue &reply) { listLoaded(reply); },
        [this]() {
            setRefreshing(false);
            Q_EMIT alertRequested(Texts::ALERT_ERROR);
            back();
        });
}

void ScreenQuestionList::listLoaded(const QJsonValue &value)
{
    setRefreshing(false);
    const std::optional<Replies::ContentList> read = Replies::contentList(value);
    if (!read) {
        Q_EMIT alertRequested(Texts::ALERT_ERROR);
        back();
        return;
    }
    if (!read->hata.isEmpty()) {
        Q_EMIT alertRequested(read->hata);
        return;
    }
    m_model->setRecords(read->contentObjects);
    m_ads = read->adsJson ? QJsonValue(*read->adsJson) : QJsonValue();
    buildRows();
}

// C. Builds the rows from the records; download states are read anew from the offline table. The
// rows are updated in place, never reset, so the list keeps the student's place after a download.
void ScreenQuestionList::buildRows()
{
    const quint64 build = ++m_build;
    m_icons->clear();
    m_search->setText(QString());
    const QJsonArray records = m_model->records();
    QStringList names;
    for (int row = 0; row < records.size(); ++row) {
        const QJsonObject record = records.at(row).toObject();
        names.append(JsonValues::text(record.value(QLatin1String("nm"))));
        // A lesson that cannot be downloaded (a file of it is not given) is offered no download.
        if (isLesson(record) && Server::STATUS_DOWNLOAD &&
            LessonFiles::isDownloadable(record.toVariantMap())) {
            m_services.db->check_data(
                record.value(QLatin1String("id")).toVariant(), this,
                [this, build, row](const QORDatabase::Result &r) {
                    if (build != m_build)
                        return;
                    // A row whose files are not all there names no stored lesson.
                    m_model->setStored(row, !r.failed() && !r.list().isEmpty() &&
                                                LessonFiles::isComplete(r.list().constFirst().toMap()));
                });
        }
        const QJsonArray buttons = record.value(QLatin1String("buttons")).toArray();
        for (int b = 0; b < buttons.size(); ++b) {
            const QString icon = buttons.at(b).toObject().value(QLatin1String("icon")).toString();
            m_icons->request(icon, [this, build, row, b](const QUrl &file) {
                if (build == m_build)
                    m_model->setExtraIcon(row, b, file);
            });
        }
    }
    m_search->setSource(names);
}

// E. Leaving: the running request goes, the list empties, the next showing starts afresh.
void ScreenQuestionList::back()
{
    m_request->drop();
    setRefreshing(false);
    Q_EMIT complete();
    ++m_build;
    m_icons->clear();
    m_search->clearSource();
    m_model->clear();
    m_ads = QJsonValue();
    m_showArmed = true;
    m_loadOnEntrance = false;
    Q_EMIT loadingRequested(false);
}

// F. A tap on a row, its play button, or a pick in the search field.
void ScreenQuestionList::select(int row)
{
    const QJsonObject record = m_model->record(row);
    if (busy() || record.isEmpty()) {
        Q_EMIT selectionCleared();
        return;
    }
    if (!m_services.isConnected()) {
        Q_EMIT alertRequested(Texts::ALERT_CONNECTION);
    } else if (hasSolution(record)) {
        Q_EMIT open(m_model->records(), row, m_ads);
    } else {
        Q_EMIT alertRequested(
            Texts::fill(Texts::ALERT_EMPTY_QUESTION, JsonValues::text(record.value(QLatin1String("nm")))));
    }
    Q_EMIT selectionCleared();
}

void ScreenQuestionList::openByName()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (JsonValues::text(m_model->record(row).value(QLatin1String("nm"))) == text) {
            select(row);
            m_search->setText(QString());
            return;
        }
    }
}

// I. Downloads.
void ScreenQuestionList::downloadRow(int row)
{
    if (m_model->storeButton(row) != QuestionListModel::StoreButton::Download)
        return;
    openPanel(QJsonArray{m_model->record(row)});
}

void ScreenQuestionList::downloadAll()
{
    if (m_model->rowCount() == 0)
        return;
    QJsonArray batch;
    for (const QJsonValue &v : m_model->records()) {
        const QJsonObject record = v.toObject();
        if (record.value(QLatin1String("status")) == QJsonValue(true))
            continue;
        // A lesson without all its files has nothing to download; other kinds go to the panel,
        // which skips them and says so.
        if (isLesson(record) && !LessonFiles::isDownloadable(record.toVariantMap()))
            continue;
        batch.append(v);
    }
    openPanel(batch);
}

void ScreenQuestionList::openPanel(const QJsonArray &batch)
{
    if (m_panel)
        return;
    m_panel = new PanelDownloader(m_services.network, m_services.db, batch,
                                  m_treePath ? m_treePath() : QJsonArray(), m_services.freeSpace, this);
    m_panel->setConnected([services = m_services] { return services.isConnected(); });
    connect(m_panel, &PanelDownloader::alertRequested, this, &ScreenQuestionList::alertRequested);
    connect(m_panel, &PanelDownloader::complete, this, [this](bool skipped) { panelEnded(true, skipped); });
    connect(m_panel, &PanelDownloader::close, this, [this]() { panelEnded(false, false); });
    Q_EMIT panelChanged(); // the view shows it as a modal pop-up
    PanelDownloader *panel = m_panel;
    panel->start(); // may end at once (an empty batch); the panel is then already released
}

void ScreenQuestionList::panelEnded(bool completed, bool skipped)
{
    PanelDownloader *panel = m_panel;
    m_panel = nullptr;
    const QStringList failed = panel->failedNames();
    const int stored = panel->storedCount();
    panel->disconnect(this);
    panel->dispose();
    panel->deleteLater();
    Q_EMIT panelChanged();
    buildRows();
    if (completed)
        Q_EMIT alertRequested(endMessage(failed, stored, skipped));
}

// "Completed" only when nothing failed or something was stored; the failed questions are named.
QString ScreenQuestionList::endMessage(const QStringList &failed, int stored, bool skipped)
{
    QString message;
    if (failed.isEmpty() || stored > 0)
        message = Texts::DOWNLOAD_COMPLETE;
    if (!failed.isEmpty()) {
        if (!message.isEmpty())
            message += QStringLiteral("\n\n");
        message += failed.size() == 1
                       ? Texts::fill(Texts::DOWNLOAD_FAILED_ONE, failed.constFirst())
                       : Texts::fill(Texts::DOWNLOAD_FAILED_SOME, failed.join(QStringLiteral(", ")));
    }
    if (skipped)
        message += Texts::DOWNLOAD_TYPE_ALERT;
    return message;
}

// J. Deleting asks first.
void ScreenQuestionList::deleteRow(int row)
{
    if (m_model->storeButton(row) != QuestionListModel::StoreButton::Delete)
        return;
    m_pending = Pending::One;
    m_pendingRow = row;
    Q_EMIT confirmRequested(Texts::DOWNLOAD_DELETE);
}

void ScreenQuestionList::deleteAll()
{
    if (m_model->rowCount() == 0)
        return;
    m_pending = Pending::All;
    Q_EMIT confirmRequested(Texts::DOWNLOAD_DELETE_ALL);
}

void ScreenQuestionList::confirm(bool yes)
{
    const Pending pending = std::exchange(m_pending, Pending::None);
    if (!yes)
        return;
    if (pending == Pending::One) {
        deleteQuestion(m_pendingRow);
    } else if (pending == Pending::All) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->record(row).value(QLatin1String("status")) == QJsonValue(true))
                deleteQuestion(row);
        }
    }
}

// K. One question's files and its row go; files another stored lesson names stay.
void ScreenQuestionList::deleteQuestion(int row)
{
    const QJsonObject record = m_model->record(row);
    if (record.isEmpty() || m_model->storeButton(row) != QuestionListModel::StoreButton::Delete)
        return;
    const QVariant id = QORDatabase::idValue(record.value(QLatin1String("id")));
    LessonFiles::removeUnshared(m_services.db, LessonFiles::storedNamesOf(record.toVariantMap()), id);
    m_model->setStored(row, false);
    m_services.db->delete_data(id);
}

// H. Extra buttons open an image or an HTML text in a full-screen panel.
void ScreenQuestionList::openExtra(int row, int button)
{
    const QJsonArray buttons = m_model->record(row).value(QLatin1String("buttons")).toArray();
    if (button < 0 || button >= buttons.size())
        return;
    const QJsonObject b = buttons.at(button).toObject();
    const QString type = b.value(QLatin1String("type")).toString();
    const QString content = b.value(QLatin1String("content")).toString();
    // The panel's image and the text's images and links load only from web addresses.
    if (type == QLatin1String("image"))
        Q_EMIT extraPanelRequested(type, WebAddress::filter(content));
    else if (type == QLatin1String("text"))
        Q_EMIT extraPanelRequested(type, RichTextFilter::webOnly(content));
    else
        Q_EMIT extraPanelRequested(type, content);
}

void ScreenQuestionList::openInfo()
{
    Q_EMIT openInfoRequested();
}

void ScreenQuestionList::setRefreshing(bool on)
{
    if (on == m_refreshing)
        return;
    m_refreshing = on;
    Q_EMIT refreshingChanged();
}

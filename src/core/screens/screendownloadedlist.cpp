/*
 * Rebuilds a catalogue tree from the paths stored with the downloaded rows and lets the user walk
 * it level by level. showing() starts a read, rowsRead() fills the rows and the node index, and
 * showLevel() lists the children of the current node; selecting a node goes deeper or hands out
 * its lessons. File sizes arrive later from a worker and are laid over the level on display. The
 * load number and m_loaded guard both asynchronous results, so one that belongs to a closed screen
 * or an earlier read is dropped.
 */
#include "screens/screendownloadedlist.h"

#include "config/logger.h"
#include "config/texts.h"
#include "download/lessonfiles.h"
#include "download/sizetext.h"
#include "net/jsonvalues.h"
#include "screens/screendownloadedquestionlist.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QDir>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {
const QLatin1String ID("id");
const QLatin1String PID("pid");
const QLatin1String NM("nm");
const QLatin1String STATUS("status");
const QString TOP_ID = QStringLiteral("-1");
} // namespace

QJsonObject ScreenDownloadedList::topNode()
{
    return QJsonObject{{ID, TOP_ID}, {NM, QStringLiteral("root")}};
}

ScreenDownloadedList::ScreenDownloadedList(QORDatabase *db, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_model(new SourceListModel(this))
    , m_search(new QORAutoComplete(this))
    , m_current(topNode())
{
    connect(m_search, &QORAutoComplete::popupClosed, this, &ScreenDownloadedList::openByName);
}

ScreenDownloadedList::~ScreenDownloadedList() = default;

void ScreenDownloadedList::showing()
{
    if (!m_loaded) {
        m_loaded = true;
        reset();
        load();
    } else if (ScreenDownloadedQuestionList::deleteStatus) {
        // The flag is shared by the two screens: raised when lessons are deleted there and lowered
        // here, so one deletion causes one new read.
        ScreenDownloadedQuestionList::deleteStatus = false;
        reset();
        load();
    }
}

// Empties what was derived from the rows but leaves m_load alone. A result still on its way is
// kept out by m_loaded after a close, or by the new number that load() takes.
void ScreenDownloadedList::reset()
{
    setTitle(QString());
    m_model->clear();
    m_search->clearSource();
    m_rows = {};
    m_rowSources.clear();
    m_nodes.clear();
    m_nodeOrder.clear();
    m_path = {};
    setBackVisible(false);
    m_current = topNode();
    m_sizesKnown = false;
    if (!m_sizesText.isEmpty()) {
        m_sizesText.clear();
        Q_EMIT sizesChanged();
    }
}

void ScreenDownloadedList::load()
{
    // Each read captures its own number: if reads 1 and 2 are both under way, m_load is 2 and the
    // result of read 1 is dropped.
    const quint64 load = ++m_load;
    m_db->select_data(this, [this, load](const QORDatabase::Result &result) {
        // A closed screen or a newer read: this result is stale.
        if (!m_loaded || load != m_load)
            return;
        rowsRead(result.list());
    });
}

// Appends to the members, so a reset() must come before the read. Nodes shared by several paths
// are indexed once: lessons with the paths 5, 8 and 5, 9 give the order 5, 8, 9.
void ScreenDownloadedList::rowsRead(const QVariantList &rows)
{
    for (const QVariant &value : rows) {
        QJsonObject row = QJsonObject::fromVariantMap(value.toMap());
        const QJsonDocument doc =
            QJsonDocument::fromJson(row.value(QLatin1String("tree_path")).toString().toUtf8());
        // A row whose tree path cannot be read has no place in the catalogue: it is left out.
        if (!doc.isArray()) {
            Logger::log(this, QStringLiteral("tree path unreadable for"),
                        row.value(ID).toVariant().toString());
            continue;
        }
        row.insert(QLatin1String("solved_type"), QStringLiteral("tamiro"));
        row.insert(QLatin1String("local"), true);
        m_rows.append(row);
        // The source is the last node of the path, in the form the service gave its id; the pid
        // column is only its stored copy, and older rows hold 0 there for an id that is no number.
        const QJsonObject last = doc.array().isEmpty() ? QJsonObject() : doc.array().last().toObject();
        // Appended once for each row kept, in step with m_rows, because selectNode() pairs the two
        // lists by index.
        m_rowSources.append(last.contains(ID) ? last.value(ID) : row.value(PID));
        for (const QJsonValue &n : doc.array()) {
            const QJsonObject node = n.toObject();
            if (!node.contains(ID))
                continue;
            const QString key = JsonValues::text(node.value(ID));
            if (!m_nodes.contains(key))
                m_nodeOrder.append(key);
            m_nodes.insert(key, node); // the row read last names the node
        }
    }
    // Also reached when every row was left out for its tree path.
    if (m_rows.isEmpty()) {
        close();
        Q_EMIT alertRequested(Texts::DOWNLOADED_EMPTY_ALERT);
        return;
    }
    showLevel();
    measureSizes();
}

// The files are measured on a worker; a result for an earlier read is dropped.
void ScreenDownloadedList::measureSizes()
{
    const quint64 load = m_load;
    auto *watcher = new QFutureWatcher<StoredSizes>(this);
    // Connected before setFuture(), so that even a measurement that ends at once is reported.
    connect(watcher, &QFutureWatcher<StoredSizes>::finished, this, [this, watcher, load] {
        watcher->deleteLater();
        if (!m_loaded || load != m_load)
            return;
        m_sizes = watcher->result();
        // A function set through setFreeSpace() overrides the figure that came with the
        // measurement.
        if (m_freeSpace)
            m_sizes.free = m_freeSpace();
        m_sizesKnown = true;
        // A negative free space is shown as zero.
        m_sizesText = QString(Texts::DOWNLOADED_SIZES)
                          .replace(QLatin1String("{0}"), sizeText(m_sizes.total))
                          .replace(QLatin1String("{1}"), sizeText(qMax<qint64>(0, m_sizes.free)));
        Q_EMIT sizesChanged();
        showSizes();
    });
    // The worker gets its own copy of the rows, so m_rows may be emptied or refilled while it
    // runs.
    watcher->setFuture(QtConcurrent::run([rows = m_rows] { return StoredSizes::measure(rows); }));
}

// Called when the measurement ends and again for each level shown, since either can come first;
// until the sizes are known it does nothing.
void ScreenDownloadedList::showSizes()
{
    if (!m_sizesKnown)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString id = JsonValues::text(m_model->node(row).value(ID));
        m_model->setDetail(row, sizeText(m_sizes.byNode.value(id)));
    }
}

// Finds the children by comparing each node's pid with the current id, in the order the nodes were
// first met. With only node 8 (pid 5) and node 9 (pid 8) stored, the top lists 8, because 5 is
// unknown, and 9 appears under 8.
QJsonArray ScreenDownloadedList::levelNodes() const
{
    const QString current = JsonValues::text(m_current.value(ID));
    const bool top = current == TOP_ID;
    QJsonArray out;
    for (const QString &key : m_nodeOrder) {
        const QJsonObject node = m_nodes.value(key);
        const QString pid = JsonValues::text(node.value(PID));
        // A path that does not start at the top of the catalogue (a source reached by a scanned
        // code) starts at its first node whose parent is not stored: that node is listed at the top.
        if (pid == current || (top && !m_nodes.contains(pid)))
            out.append(node);
    }
    return out;
}

void ScreenDownloadedList::showLevel()
{
    m_search->setText(QString());
    const QJsonArray nodes = levelNodes();
    m_model->setNodes(nodes);
    showSizes();
    m_search->setSource(m_model->names());
    const bool top = JsonValues::text(m_current.value(ID)) == TOP_ID;
    setBackVisible(!top);
    // Every call adds the level to the path, so back() has to take it off before it shows it
    // again.
    m_path.append(m_current);
    setTitle(top ? QString() : m_current.value(NM).toString());
}

void ScreenDownloadedList::select(int row)
{
    const QJsonObject node = m_model->node(row);
    if (!node.isEmpty())
        selectNode(node);
    // Sent for a row without a node too, so the selection is cleared in either case.
    Q_EMIT selectionCleared();
}

void ScreenDownloadedList::selectNode(const QJsonObject &node)
{
    // Opening a source changes m_current but adds nothing to m_path, so the last path entry is
    // still the level on display and back() starts from there.
    m_current = node;
    // Only a JSON true marks a source; a node with a missing status, or with the number 1, is
    // shown as a level.
    if (node.value(STATUS) != QJsonValue(true)) {
        showLevel();
        return;
    }
    QList<QJsonObject> lessons;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (JsonValues::sameId(node.value(ID), m_rowSources.at(i)))
            lessons.append(m_rows.at(i).toObject());
    }
    // The stable sort keeps lessons with an equal order_no in the order they were read.
    std::stable_sort(lessons.begin(), lessons.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return QORDatabase::wholeNumber(a.value(QLatin1String("order_no"))) <
               QORDatabase::wholeNumber(b.value(QLatin1String("order_no")));
    });
    QJsonArray list;
    for (const QJsonObject &r : lessons)
        list.append(r);
    Q_EMIT openQuestionList(list, node);
}

void ScreenDownloadedList::openByName()
{
    const QString text = m_search->text();
    if (text.isEmpty())
        return;
    // The index in the names is used as the row. The text must match a name exactly, and of equal
    // names the first one opens.
    const int row = int(m_model->names().indexOf(text));
    if (row >= 0)
        select(row);
}

// From the path root, A, B this drops B, takes A out as the current node, and showLevel() appends
// A again, which leaves root, A. With fewer than two entries there is no level to return to.
void ScreenDownloadedList::back()
{
    if (JsonValues::text(m_current.value(ID)) == TOP_ID || m_path.size() < 2)
        return;
    m_path.removeLast();
    m_current = m_path.takeAt(m_path.size() - 1).toObject();
    showLevel();
}

void ScreenDownloadedList::close()
{
    // Lowered before complete() goes out, so a read or measurement that ends later is ignored and
    // the next showing() loads again.
    m_loaded = false;
    Q_EMIT complete();
    reset();
}

void ScreenDownloadedList::forget()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    reset();
}

void ScreenDownloadedList::deleteAll()
{
    if (m_clearing)
        return;
    m_confirming = true;
    Q_EMIT confirmRequested(Texts::DOWNLOAD_CLEAR_ALL);
}

void ScreenDownloadedList::confirm(bool yes)
{
    // One question takes one answer: a second answer, or one without a question, does nothing.
    if (!m_confirming)
        return;
    m_confirming = false;
    if (!yes || m_rows.isEmpty() || m_clearing)
        return;
    // Stays set until the table and then the folder have been dealt with, which keeps a second
    // clearing from starting in between.
    m_clearing = true;
    Q_EMIT loadingRequested(true);
    m_db->truncate_data(this, [this](const QORDatabase::Result &result) {
        // Rows that stay must keep their files: the folder goes only once the table is empty.
        if (result.failed()) {
            m_clearing = false;
            Q_EMIT loadingRequested(false);
            return;
        }
        FileManager::deleteDirectoryAsync(LessonFiles::folder(), [this] {
            // Makes sure the folder itself exists again, now empty, before the screen closes.
            QDir().mkpath(FileManager::resolve(LessonFiles::folder()));
            m_clearing = false;
            Q_EMIT loadingRequested(false);
            close();
        });
    });
}

void ScreenDownloadedList::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void ScreenDownloadedList::setBackVisible(bool on)
{
    if (on == m_backVisible)
        return;
    m_backVisible = on;
    Q_EMIT backVisibleChanged();
}

/*
 * Runs SQLite statements through a worker object on its own thread and hands the results back by
 * callback. connectDB() posts the opening, and onOpened() then reports failure, reports readiness
 * or has the tables made first. From there runQuery() numbers each statement, parks its callback
 * in m_pending and posts it to the worker; onFinished() finds the entry again by that number.
 * m_pending has no lock, so the methods must be called on this object's thread.
 */
#include "store/qordatabase.h"

#include "config/logger.h"
#include "net/records.h"
#include "store/qordatabaseworker.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <cmath>
#include <limits>
#include <sqlite3.h>

QORDatabase::QORDatabase(const QString &storageDir, QObject *parent)
    : QObject(parent)
    , m_storageDir(storageDir)
{
    m_thread.setObjectName(QStringLiteral("QORDatabase"));
    // Created without a parent, because an object that has one cannot be moved to another thread;
    // the finished connection below frees it instead.
    m_worker = new QORDatabaseWorker;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Queued delivery brings the worker's signals onto this object's thread, where the members may
    // be touched.
    connect(m_worker, &QORDatabaseWorker::opened, this, &QORDatabase::onOpened, Qt::QueuedConnection);
    connect(m_worker, &QORDatabaseWorker::finished, this, &QORDatabase::onFinished, Qt::QueuedConnection);
    m_thread.start();
}

QORDatabase::~QORDatabase()
{
    // Quit from inside the queue, so statements already started still reach the file.
    QMetaObject::invokeMethod(
        m_worker, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
    // Blocks until the queued quit has run, since destroying a QThread that is still running
    // aborts the program. Results still on their way back are dropped with this object, so their
    // callbacks are not called.
    m_thread.wait();
}

bool QORDatabase::Result::noSpace() const
{
    // The low byte of an extended SQLite result code is its primary code, so extended forms match
    // as well.
    return (code & 0xff) == SQLITE_FULL;
}

void QORDatabase::initialize()
{
    Logger::log(this, "initialize");
    m_filePath = QDir(m_storageDir).absoluteFilePath(DB_FILENAME);
    // Noted before the opening, which may create the file; connectDB() and onOpened() both rely on
    // this earlier answer.
    m_fileExisted = QFileInfo::exists(m_filePath);
}

void QORDatabase::connectDB()
{
    Logger::log(this, "connectDB");
    // A call during or after a successful opening does nothing. After a failed one both flags are
    // false, so a new call tries again.
    if (m_opening || m_connected)
        return;
    if (m_filePath.isEmpty())
        initialize();
    m_opening = true;
    m_openFailed = false;
    QDir().mkpath(m_storageDir);
    // Path and flag are copied, so the lambda reads no member of this object from the worker's
    // thread.
    const QString path = m_filePath;
    const bool create = !m_fileExisted;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, path, create] { worker->open(path, create); }, Qt::QueuedConnection);
}

void QORDatabase::onOpened(bool ok, const QString &message, const QString &details, bool hasVersionTable,
                           bool hasQuestionTable, int versionRows)
{
    m_opening = false;
    if (!ok) {
        m_openFailed = true;
        Logger::log(this, "Error message:", message);
        Logger::log(this, "Details:", details);
        Q_EMIT openFailed(message, details);
        return;
    }
    // Must be set before createTables(), because runQuery() starts nothing while it is false.
    m_connected = true;
    if (m_fileExisted && hasVersionTable && hasQuestionTable) {
        Q_EMIT complete();
        return;
    }
    // First start, or a file left without its tables: the creation statements make only what is missing.
    createTables(versionRows == 0);
}

// Posts both creation statements with one shared callback that counts successes in m_created: 0,
// 1, then 2, where complete() follows. The first failure sets it to -1, so openFailed() is raised
// once and a later success of the other statement is not counted.
void QORDatabase::createTables(bool writeVersion)
{
    m_created = 0;
    auto created = [this, writeVersion](const Result &result) {
        if (result.failed()) {
            if (m_created >= 0) {
                m_created = -1;
                m_connected = false;
                m_openFailed = true;
                Logger::log(this, "Error message:", result.error);
                Logger::log(this, "Details:", QStringLiteral("creating the tables of %1").arg(m_filePath));
                Q_EMIT openFailed(result.error, QStringLiteral("creating the tables of %1").arg(m_filePath));
            }
            return;
        }
        if (m_created < 0 || ++m_created < 2)
            return;
        Logger::log(this, "the database was created successfully");
        // Posted ahead of complete(), so the version row is queued before any statement a listener
        // starts in answer to that signal.
        if (writeVersion)
            insert_versionData(DB_VERSION);
        Q_EMIT complete();
    };
    runQuery(CREATE_VERSION_TABLE, {}, this, created);
    runQuery(CREATE_QUESTION_TABLE, {}, this, created);
}

// Reports the failure from the event loop, so a callback does not run before the call that passed
// it has returned. The owner is the timer's context, so destroying it cancels the report.
void QORDatabase::failLater(const QObject *owner, Callback callback)
{
    if (!callback || !owner)
        return;
    QTimer::singleShot(0, owner, [callback = std::move(callback)] {
        callback(Result{QVariant(), QStringLiteral("no database connection")});
    });
}

void QORDatabase::runQuery(const QString &statement, const Params &params)
{
    runQuery(statement, params, nullptr, {});
}

void QORDatabase::runQuery(const QString &statement, const Params &params, const QObject *owner,
                           Callback callback)
{
    // A callback without an owner could outlive whatever it captured: it is never kept.
    if (!owner)
        callback = {};
    // Statements are not kept for a later connection; callers wait for complete() before starting
    // any.
    if (!m_connected) {
        if (m_openFailed)
            failLater(owner, std::move(callback));
        return;
    }
    Logger::log(this, statement);
    const quint64 id = m_nextId++;
    // Stored before the worker is asked. The owner is held in a QPointer, which turns null if it
    // is destroyed meanwhile; onFinished() checks this.
    m_pending.emplace(id, Pending{statement, owner, std::move(callback)});
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, statement, params] { worker->execute(id, statement, params); },
        Qt::QueuedConnection);
}

void QORDatabase::onFinished(quint64 id, const QVariant &rows, const QString &error, int code)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // Taken out and erased before anything is called, because a listener or the callback may start
    // new statements, and an insertion can rehash the map and invalidate the iterator.
    Pending pending = std::move(it->second);
    m_pending.erase(it);
    if (!error.isEmpty()) {
        Logger::log(this, "Error message:", error);
        Q_EMIT statementFailed(pending.statement, error);
    }
    // A failure gives null rows whatever came with it, and the callback runs after statementFailed
    // has been raised.
    if (pending.callback && pending.owner)
        pending.callback(Result{error.isEmpty() ? rows : QVariant(), error, code});
}

void QORDatabase::insert_versionData(const QString &version)
{
    runQuery(QStringLiteral("INSERT INTO db_version (version) VALUES (@version)"),
             {{QStringLiteral("@version"), version}});
}

// Gives the text columns their form: 2.5 becomes "2.5", true becomes "true" and an array or object
// becomes compact JSON such as "[1,2]".
static QString jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull() || value.isUndefined())
        return QString();
    return QString::fromUtf8(value.isArray()
                                 ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

void QORDatabase::insert_data(const QJsonObject &question, const QJsonArray &treePath)
{
    insert_data(question, treePath, nullptr, {});
}

void QORDatabase::insert_data(const QJsonObject &question, const QJsonArray &treePath, const QObject *owner,
                              Callback callback)
{
    // The path runs from the top down, so its last node is the parent: ids 3 and 17 give pid 17.
    // An empty path leaves a JSON null, which idValue() turns into 0.
    const QJsonValue last =
        treePath.isEmpty() ? QJsonValue() : treePath.last().toObject().value(QLatin1String("id"));
    const Params params{
        {QStringLiteral("@id"), idValue(question.value(QLatin1String("id")))},
        {QStringLiteral("@pid"), idValue(last)},
        {QStringLiteral("@nm"), jsonText(question.value(QLatin1String("nm")))},
        {QStringLiteral("@swf"), jsonText(question.value(QLatin1String("swf")))},
        {QStringLiteral("@video"), jsonText(question.value(QLatin1String("video")))},
        {QStringLiteral("@audio"), jsonText(question.value(QLatin1String("audio")))},
        {QStringLiteral("@order_no"), wholeNumber(question.value(QLatin1String("order")))},
        {QStringLiteral("@tree_path"),
         QString::fromUtf8(QJsonDocument(treePath).toJson(QJsonDocument::Compact))},
    };
    // OR IGNORE skips a row with a null in a NOT NULL column without an error. The table is
    // created without a unique key, so inserting an id twice gives two rows, and delete_data()
    // removes both.
    runQuery(
        QStringLiteral("INSERT OR IGNORE INTO question (id, pid, nm, swf, video,audio,order_no,tree_path) "
                       "VALUES (@id, @pid, @nm, @swf, @video, @audio, @order_no, @tree_path)"),
        params, owner, std::move(callback));
}

void QORDatabase::insert_data(const QuestionRecord &question, const QJsonArray &treePath,
                              const QObject *owner, Callback callback)
{
    insert_data(question.toJson(), treePath, owner, std::move(callback));
}

void QORDatabase::select_data(const QObject *owner, Callback callback)
{
    runQuery(QStringLiteral("SELECT * FROM question"), {}, owner, std::move(callback));
}

void QORDatabase::check_data(const QVariant &questionId, const QObject *owner, Callback callback)
{
    // Goes through idValue() as insert_data() does, so 12, 12.0 and "12" all look up the same id.
    runQuery(QStringLiteral("SELECT * FROM question WHERE id = @id"),
             {{QStringLiteral("@id"), idValue(questionId)}}, owner, std::move(callback));
}

void QORDatabase::delete_data(const QVariant &questionId)
{
    delete_data(questionId, nullptr, {});
}

void QORDatabase::delete_data(const QVariant &questionId, const QObject *owner, Callback callback)
{
    runQuery(QStringLiteral("DELETE FROM question WHERE id = @id"),
             {{QStringLiteral("@id"), idValue(questionId)}}, owner, std::move(callback));
}

// Must list the columns of CREATE_QUESTION_TABLE, because delete_row() compares only the names
// given here.
const QStringList &QORDatabase::columns()
{
    static const QStringList names{QStringLiteral("id"),       QStringLiteral("pid"),
                                   QStringLiteral("nm"),       QStringLiteral("swf"),
                                   QStringLiteral("video"),    QStringLiteral("audio"),
                                   QStringLiteral("order_no"), QStringLiteral("tree_path")};
    return names;
}

void QORDatabase::delete_row(const QVariantMap &row)
{
    QStringList terms;
    Params params;
    for (const QString &column : columns()) {
        // Names come from the fixed list, not from row, as they become part of the statement text;
        // the values travel as parameters. For pid the term is "pid = @pid".
        terms.append(column + QStringLiteral(" = @") + column);
        const QVariant value = row.value(column);
        // Whole numbers from a record that went through JSON come back as doubles.
        params.insert(QLatin1Char('@') + column,
                      value.typeId() == QMetaType::Double && value.toDouble() == double(value.toLongLong())
                          ? QVariant(value.toLongLong())
                          : value);
    }
    runQuery(QStringLiteral("DELETE FROM question WHERE ") + terms.join(QStringLiteral(" AND ")), params);
}

void QORDatabase::truncate_data()
{
    truncate_data(nullptr, {});
}

void QORDatabase::truncate_data(const QObject *owner, Callback callback)
{
    // Without a WHERE clause every lesson row goes, while the table itself and db_version stay.
    runQuery(QStringLiteral("DELETE FROM question"), {}, owner, std::move(callback));
}

qint64 QORDatabase::wholeNumber(const QJsonValue &value)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        return 0;
    }
    // Texts such as "inf" and "nan" parse successfully but have no whole number.
    if (!std::isfinite(number))
        return 0;
    constexpr double limit = 9.2e18; // inside qint64 and exactly representable
    // Clamped before the cast, since converting a double outside the range of qint64 is undefined:
    // 1e30 gives 9200000000000000000.
    return qint64(std::trunc(std::clamp(number, -limit, limit)));
}

QVariant QORDatabase::idValue(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        bool ok = false;
        text.trimmed().toDouble(&ok);
        // "A-12" is returned untrimmed as it stands, while "12" and an empty text fall through to
        // wholeNumber() and give 12 and 0.
        if (!ok && !text.isEmpty())
            return text;
    }
    return wholeNumber(value);
}

QVariant QORDatabase::idValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        return idValue(value.value<QJsonValue>());
    // Whole numbers as read from the table stay exact beyond what a JSON number holds.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // 9007199254740993 stays as it is here; as a double it would round to 9007199254740992.
        return value.toLongLong();
    default:
        // A double or a text follows the JSON rules above, so 12.0 gives 12; an invalid QVariant
        // becomes a JSON null and gives 0.
        return idValue(QJsonValue::fromVariant(value));
    }
}

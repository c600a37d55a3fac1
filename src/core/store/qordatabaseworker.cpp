/*
 * Runs SQL text on one SQLite connection and hands the results back as signals. A successful
 * open() must come first: it sets m_db, looks at the schema and reports through opened(), while
 * execute() answers a request through finished() under the id it was given. Both go through run(),
 * which prepares, binds, steps and finalizes one statement after another and uses bind() and
 * column() to convert between QVariant and SQLite values. errorText() leaves the failing code in
 * m_failure, where execute() picks it up.
 */
#include "store/qordatabaseworker.h"

#include <QJsonValue>
#include <sqlite3.h>

QORDatabaseWorker::~QORDatabaseWorker()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString QORDatabaseWorker::errorText(int code)
{
    m_failure = code;
    // Without a connection there is no message to ask for, so the text falls back to SQLite's
    // general wording for the code.
    if (m_db)
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    return QString::fromUtf8(sqlite3_errstr(code));
}

void QORDatabaseWorker::open(const QString &path, bool create)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    // Without this flag a missing file makes the opening fail instead of leaving a new, empty
    // database behind.
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = path.toUtf8();
    const int code = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    auto fail = [&](int failure) {
        // The message must be read before the connection is closed below, because sqlite3_errmsg()
        // takes it from the connection.
        const QString message = errorText(failure);
        const QString details = QStringLiteral("code %1 (%2) opening %3")
                                    .arg(m_db ? sqlite3_extended_errcode(m_db) : failure)
                                    .arg(QString::fromUtf8(sqlite3_errstr(failure)), path);
        // SQLite usually hands out a connection even when opening fails, and that one has to be
        // closed too. With m_db back at null, later execute() calls answer "no connection".
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        Q_EMIT opened(false, message, details, false, false, 0);
    };
    if (code != SQLITE_OK) {
        fail(code);
        return;
    }
    sqlite3_busy_timeout(m_db, 2000);
    // Reading the schema also proves that the file is an SQLite database at all.
    QVariantList tables;
    QString error = run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                       "('db_version', 'question')"),
                        {}, tables);
    if (!error.isEmpty()) {
        fail(sqlite3_errcode(m_db));
        return;
    }
    bool hasVersion = false;
    bool hasQuestion = false;
    for (const QVariant &row : std::as_const(tables)) {
        const QString name = row.toMap().value(QStringLiteral("name")).toString();
        hasVersion |= name == QLatin1String("db_version");
        hasQuestion |= name == QLatin1String("question");
    }
    int versionRows = 0;
    // A missing table and a count that fails both leave versionRows at 0, and neither turns the
    // opening into a failure.
    if (hasVersion) {
        QVariantList count;
        if (run(QStringLiteral("SELECT COUNT(*) AS n FROM db_version"), {}, count).isEmpty() &&
            !count.isEmpty())
            versionRows = count.first().toMap().value(QStringLiteral("n")).toInt();
    }
    Q_EMIT opened(true, {}, {}, hasVersion, hasQuestion, versionRows);
}

void QORDatabaseWorker::execute(quint64 id, const QString &statement, const QVariantMap &params)
{
    QVariantList rows;
    m_failure = 0;
    const QString error = m_db ? run(statement, params, rows) : QStringLiteral("no connection");
    // A missing connection or parameter gives an error text with code 0, since neither passes
    // through errorText(); the text is what tells failure from success. An empty result arrives as
    // an invalid QVariant, whether a query matched nothing or the statement had no columns.
    Q_EMIT finished(id, rows.isEmpty() ? QVariant() : QVariant(rows), error, error.isEmpty() ? 0 : m_failure);
}

static int bind(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    // Ids of the records are JSON values; as such a variant would read as empty text.
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        return bind(stmt, index, value.value<QJsonValue>().toVariant());
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return sqlite3_bind_null(stmt, index);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because
        // this local array is gone before the statement is stepped.
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

static QVariant column(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                          sqlite3_column_bytes(stmt, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    // SQL NULL becomes an invalid QVariant, which bind() turns into NULL again.
    default:
        return QVariant();
    }
}

// Runs every statement of the text in turn; the rows are those of the last statement that had columns.
// Parameters are bound by name only: values never become part of the statement text.
QString QORDatabaseWorker::run(const QString &statement, const QVariantMap &params, QVariantList &rows)
{
    const QByteArray sql = statement.toUtf8();
    const char *tail = sql.constData();
    const char *end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        // SQLite compiles only the first statement it finds and points next behind it. For "A; B"
        // the first round runs A to its end before B is compiled, so B may use a table that A
        // creates. If B fails, what A did stays, unless the text opens a transaction itself.
        int code = sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &next);
        if (code != SQLITE_OK)
            return errorText(code);
        tail = next;
        if (!stmt) // whitespace or a comment
            continue;
        for (int i = 1, n = sqlite3_bind_parameter_count(stmt); i <= n; ++i) {
            const char *name = sqlite3_bind_parameter_name(stmt, i);
            // SQLite reports the name with its prefix, so the keys of params must carry it as
            // well: "@id", not "id". A bare "?" has no name and is refused by its number.
            const QString key = name ? QString::fromUtf8(name) : QString();
            if (key.isEmpty() || !params.contains(key)) {
                sqlite3_finalize(stmt);
                return QStringLiteral("missing value for parameter %1")
                    .arg(key.isEmpty() ? QString::number(i) : key);
            }
            code = bind(stmt, i, params.value(key));
            if (code != SQLITE_OK) {
                // The text is taken before finalizing, as sqlite3_errmsg() describes the latest
                // call on the connection.
                const QString error = errorText(code);
                sqlite3_finalize(stmt);
                return error;
            }
        }
        QVariantList own;
        const int columns = sqlite3_column_count(stmt);
        while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantMap row;
            // Result columns that share a name share one key, and the last of them wins.
            for (int i = 0; i < columns; ++i)
                row.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), column(stmt, i));
            own.append(row);
        }
        if (code != SQLITE_DONE) {
            const QString error = errorText(code);
            sqlite3_finalize(stmt);
            return error;
        }
        sqlite3_finalize(stmt);
        // A query that matches nothing still replaces the rows of an earlier statement with an
        // empty list; a statement without result columns leaves them alone.
        if (columns > 0)
            rows = own;
    }
    return {};
}

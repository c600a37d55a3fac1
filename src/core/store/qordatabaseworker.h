#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

struct sqlite3;

// Owns the SQLite connection and runs on the database thread; every call arrives queued, so
// statements run one after another in the order they were posted.
class QORDatabaseWorker : public QObject
{
    Q_OBJECT
public:
    QORDatabaseWorker() = default;
    ~QORDatabaseWorker() override;

    void open(const QString &path, bool create);
    void execute(quint64 id, const QString &statement, const QVariantMap &params);

Q_SIGNALS:
    void opened(bool ok, const QString &message, const QString &details, bool hasVersionTable,
                bool hasQuestionTable, int versionRows);
    // code: the SQLite result code of a failure (0 on success).
    void finished(quint64 id, const QVariant &rows, const QString &error, int code);

private:
    QString run(const QString &statement, const QVariantMap &params, QVariantList &rows);
    QString errorText(int code);
    int m_failure = 0; // the result code of the last failed run()

    sqlite3 *m_db = nullptr;
};

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QVariant>
#include <functional>
#include <unordered_map>

class QORDatabaseWorker;
struct QuestionRecord;

// The offline index of downloaded drawn lessons: one SQLite file "tq-db.db" in the app's private
// storage. One connection lives on a worker thread; statements run there in the order they were
// started and each result comes back on the caller's thread through its callback.
//
// Result form: rows is a QVariantList of QVariantMap keyed by column name, or a null QVariant when a
// statement returns no rows (never an empty list). A failed statement calls back too, with a null
// rows value and a non-empty error, so a caller waiting for its callback is never left waiting; it
// also raises statementFailed. Nothing is shown to the user.
//
// Every callback has an owner, as a connection has its context: a callback whose owner has been
// destroyed by the time its result arrives is dropped, never called.
class QORDatabase : public QObject
{
    Q_OBJECT
public:
    static inline const QString DB_FILENAME = QStringLiteral("tq-db.db");
    static inline const QString DB_VERSION = QStringLiteral("1");
    static inline const QString CREATE_VERSION_TABLE =
        QStringLiteral("CREATE TABLE IF NOT EXISTS db_version(version VARCHAR NOT NULL);");
    static inline const QString CREATE_QUESTION_TABLE = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS question(id INTEGER NOT NULL, pid INTEGER NOT NULL, nm VARCHAR NOT NULL, "
        "swf VARCHAR NOT NULL, video VARCHAR NOT NULL, audio VARCHAR NOT NULL, order_no INTEGER NOT NULL, "
        "tree_path TEXT NOT NULL);");

    struct Result
    {
        QVariant rows; // QVariantList of QVariantMap, or null
        QString error; // empty on success
        int code = 0;  // the SQLite result code of a failure
        bool failed() const { return !error.isEmpty(); }
        // The database or its disk is full: the row was not written for want of space.
        bool noSpace() const;
        QVariantList list() const { return rows.toList(); }
    };
    using Callback = std::function<void(const Result &)>;
    using Params = QVariantMap; // named parameters, keys with their prefix: "@id"

    // storageDir: the app's private storage folder; the file lies directly in it.
    explicit QORDatabase(const QString &storageDir, QObject *parent = nullptr);
    ~QORDatabase() override;

    // Takes the file reference and notes whether the file exists now.
    void initialize();
    // Opens the connection (creating the file and its tables on the first start); raises complete()
    // when ready, or openFailed() after logging the error's two lines.
    void connectDB();

    QString filePath() const { return m_filePath; }
    bool fileExisted() const { return m_fileExisted; }
    bool isConnected() const { return m_connected; }

    // Without a connection nothing runs and no callback is called, except after a failed opening:
    // then every operation calls back with an error at once, since the connection will never come.
    void runQuery(const QString &statement, const Params &params = {});
    void runQuery(const QString &statement, const Params &params, const QObject *owner, Callback callback);

    void insert_versionData(const QString &version);
    // question: a question as the content service sends it (id, nm, swf, video, audio, order);
    // treePath: the catalogue nodes from the top down to the source listing it.
    void insert_data(const QJsonObject &question, const QJsonArray &treePath);
    void insert_data(const QJsonObject &question, const QJsonArray &treePath, const QObject *owner,
                     Callback callback);
    void insert_data(const QuestionRecord &question, const QJsonArray &treePath, const QObject *owner,
                     Callback callback);
    void select_data(const QObject *owner, Callback callback);
    // questionId: a number, a text or a QJsonValue, as idValue() stores it.
    void check_data(const QVariant &questionId, const QObject *owner, Callback callback);
    void delete_data(const QVariant &questionId);
    void delete_data(const QVariant &questionId, const QObject *owner, Callback callback);
    // Deletes the rows equal to row in every column: the one way to single out a row an older
    // version stored with id 0, which several lessons may share.
    void delete_row(const QVariantMap &row);
    static const QStringList &columns();
    void truncate_data();
    void truncate_data(const QObject *owner, Callback callback);

    // Whole-number reading of id, pid and order: numbers lose their fraction toward zero, texts are
    // read as decimal numbers first, anything else gives 0.
    static qint64 wholeNumber(const QJsonValue &value);
    // The form an id or pid is stored and looked up in: a number, or a text holding one, as its whole
    // number; any other non-empty text as itself (the INTEGER column keeps it as text), so "A-12"
    // and "B-7" stay apart instead of both becoming 0; anything else 0.
    static QVariant idValue(const QJsonValue &value);
    static QVariant idValue(const QVariant &value);

Q_SIGNALS:
    void complete();
    void openFailed(const QString &message, const QString &details);
    void statementFailed(const QString &statement, const QString &error);

private:
    void onOpened(bool ok, const QString &message, const QString &details, bool hasVersionTable,
                  bool hasQuestionTable, int versionRows);
    void onFinished(quint64 id, const QVariant &rows, const QString &error, int code);
    void createTables(bool writeVersion);
    void failLater(const QObject *owner, Callback callback);

    struct Pending
    {
        QString statement;
        QPointer<const QObject> owner;
        Callback callback;
    };

    QString m_storageDir;
    QString m_filePath;
    bool m_fileExisted = false;
    bool m_opening = false;
    bool m_connected = false;
    bool m_openFailed = false;
    int m_created = 0;
    quint64 m_nextId = 1;
    std::unordered_map<quint64, Pending> m_pending;
    QThread m_thread;
    QORDatabaseWorker *m_worker = nullptr;
};

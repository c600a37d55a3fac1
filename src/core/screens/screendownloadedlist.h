#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <functional>

#include "download/storedsizes.h"
#include "screens/sourcelistmodel.h"
#include "search/qorautocomplete.h"

class QORDatabase;

// The downloaded part of the catalogue, rebuilt from the tree paths stored with the lessons and
// walked level by level; a source opens the downloaded question list with its lessons. "TEMİZLE"
// deletes every download. Alerts, the confirmation and the loading overlay go out as signals.
class ScreenDownloadedList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(SourceListModel *model READ model CONSTANT)
    Q_PROPERTY(QORAutoComplete *search READ search CONSTANT)
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY backVisibleChanged)
    // "Toplam 48,3 MB · Boş alan 2,1 GB" once the stored files are measured, else empty. Each row's
    // own size is its model's detail.
    Q_PROPERTY(QString sizes READ sizes NOTIFY sizesChanged)
public:
    static QJsonObject topNode(); // id "-1", nm "root": never shown

    explicit ScreenDownloadedList(QORDatabase *db, QObject *parent = nullptr);
    ~ScreenDownloadedList() override;

    QString title() const { return m_title; }
    SourceListModel *model() const { return m_model; }
    QORAutoComplete *search() const { return m_search; }
    bool backVisible() const { return m_backVisible; }
    QString sizes() const { return m_sizesText; }
    // The device's free space as shown; empty: the storage volume's own figure.
    void setFreeSpace(std::function<qint64()> freeSpace) { m_freeSpace = std::move(freeSpace); }
    bool loaded() const { return m_loaded; }
    QJsonObject currentNode() const { return m_current; }
    // The downloaded lessons as read at the last load (solved_type "tamiro", local true).
    QJsonArray rows() const { return m_rows; }
    // The levels shown so far, the top node first.
    QJsonArray path() const { return m_path; }

    // The opening transition starts: the first time after a push, and after the question list
    // deleted lessons, the rows are read again; otherwise the level shown stays.
    Q_INVOKABLE void showing();
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void back();
    // The close button and the device back key.
    Q_INVOKABLE void close();
    // The navigator took the screen off the stack without its close: the next opening loads afresh.
    Q_INVOKABLE void forget();
    // "TEMİZLE": asks first, answered through confirm().
    Q_INVOKABLE void deleteAll();
    Q_INVOKABLE void confirm(bool yes);

Q_SIGNALS:
    void complete();
    // OPEN_DOWNLOADED_QUESTION_LIST: the source's rows, ordered by order_no, and the source node.
    void openQuestionList(const QJsonArray &list, const QJsonObject &parent);
    void alertRequested(const QString &message);
    void loadingRequested(bool shown);
    // A question with the buttons "HAYIR" and "EVET"; answered through confirm().
    void confirmRequested(const QString &message);
    void selectionCleared();

    void titleChanged();
    void backVisibleChanged();
    void sizesChanged();

private:
    void reset();
    void load();
    void rowsRead(const QVariantList &rows);
    void showLevel();
    void selectNode(const QJsonObject &node);
    QJsonArray levelNodes() const;
    void openByName();
    void setTitle(const QString &title);
    void setBackVisible(bool on);
    void measureSizes();
    void showSizes();

    QORDatabase *m_db;
    SourceListModel *m_model;
    QORAutoComplete *m_search;
    QJsonArray m_rows;
    QList<QJsonValue> m_rowSources;      // per row, the id of the source whose list holds it
    QHash<QString, QJsonObject> m_nodes; // by id as text
    QStringList m_nodeOrder;             // ids in the order they were first met
    QJsonObject m_current;
    QJsonArray m_path;
    QString m_title;
    bool m_backVisible = false;
    bool m_loaded = false;
    bool m_confirming = false;
    bool m_clearing = false;
    quint64 m_load = 0; // the read whose result is awaited
    StoredSizes m_sizes;
    bool m_sizesKnown = false;
    QString m_sizesText;
    std::function<qint64()> m_freeSpace;
};

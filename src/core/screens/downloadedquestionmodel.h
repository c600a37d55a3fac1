#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class WatchHistory;

// The rows of the downloaded question list: downloaded lessons in their order, each with its
// name; every row carries the delete and play buttons.
class DownloadedQuestionModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, IdRole, RecordRole, WatchedRole };

    explicit DownloadedQuestionModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(const QJsonArray &records);
    void clear() { setRecords({}); }
    QJsonObject record(int row) const;
    QJsonArray records() const;
    QStringList names() const;
    // The first row whose id is the given one (as number or text), or -1.
    int rowOf(const QVariant &id) const;
    void setStatus(int row, bool status);
    void removeRow(int row);
    // The rows' watched marks (role "watched": {share, finished}) follow this history.
    void setWatchHistory(WatchHistory *history);

Q_SIGNALS:
    void countChanged();

private:
    QList<QJsonObject> m_records;
    QPointer<WatchHistory> m_history;
};

#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>

// The rows of the source list: the nodes of the level on screen, in the order received.
class SourceListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, CoverRole, CoverSizeRole, NodeRole, DetailRole };

    explicit SourceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setNodes(const QJsonArray &nodes);
    void clear() { setNodes({}); }
    // A line of its own under a row's name (the downloaded screen's size on disk); setNodes clears it.
    void setDetail(int row, const QString &text);
    QJsonObject node(int row) const;
    QStringList names() const;

Q_SIGNALS:
    void countChanged();

private:
    QList<QJsonObject> m_nodes;
    QStringList m_details;
};

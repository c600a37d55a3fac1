/*
 * Serves a list of JSON objects to item views as a flat list, one row per object, reading each
 * role out of the object when a view asks for it. A new list arrives whole through setNodes() as a
 * model reset, which also drops the detail texts; these are added afterwards, row by row, with
 * setDetail(). The detail list is therefore either empty or as long as the node list.
 */
#include "screens/sourcelistmodel.h"

#include "controls/imageloaderwithcache.h"
#include "net/jsonvalues.h"

SourceListModel::SourceListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int SourceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has 0 rows; only the invisible root has the
    // nodes.
    return parent.isValid() ? 0 : int(m_nodes.size());
}

QVariant SourceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_nodes.size())
        return {};
    const QJsonObject &node = m_nodes.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return JsonValues::text(node.value(QLatin1String("nm")));
    case CoverRole:
        return node.value(QLatin1String("cover")).toString();
    case CoverSizeRole:
        return ImageLoaderWithCache::expectedSize(node.value(QLatin1String("cover_filesize")).toVariant());
    case NodeRole:
        return node.toVariantMap();
    case DetailRole:
        // Without any detail set the list is empty, and value() then gives an empty string instead
        // of failing.
        return m_details.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> SourceListModel::roleNames() const
{
    return {{NameRole, "nm"},
            {CoverRole, "cover"},
            {CoverSizeRole, "coverSize"},
            {NodeRole, "node"},
            {DetailRole, "detail"}};
}

void SourceListModel::setNodes(const QJsonArray &nodes)
{
    const int before = int(m_nodes.size());
    beginResetModel();
    m_nodes.clear();
    m_details.clear();
    m_nodes.reserve(nodes.size());
    for (const QJsonValue &v : nodes)
        m_nodes.append(v.toObject());
    endResetModel();
    // A new list of the same length resets the rows but leaves the count property silent.
    if (before != m_nodes.size())
        Q_EMIT countChanged();
}

void SourceListModel::setDetail(int row, const QString &text)
{
    if (row < 0 || row >= m_nodes.size())
        return;
    // Pads up to the node count, so that rows can get their details in any order.
    while (m_details.size() < m_nodes.size())
        m_details.append(QString());
    if (m_details.at(row) == text)
        return;
    m_details[row] = text;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {DetailRole});
}

QJsonObject SourceListModel::node(int row) const
{
    return row >= 0 && row < m_nodes.size() ? m_nodes.at(row) : QJsonObject();
}

QStringList SourceListModel::names() const
{
    QStringList out;
    out.reserve(m_nodes.size());
    for (const QJsonObject &n : m_nodes)
        out.append(JsonValues::text(n.value(QLatin1String("nm"))));
    return out;
}

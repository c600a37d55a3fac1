/*
 * Serves a list of JSON records to item views, each kept whole and read by key when a view asks
 * for a role, so an absent key gives an empty value and no error. Each change of the rows is
 * paired with the model signal that announces it, which keeps attached views in step. Callers look
 * a row up by id and then change it by number, so a row number holds only until the next reset or
 * removal. Watched marks are not stored here but asked of a history object held by weak pointer.
 */
#include "screens/downloadedquestionmodel.h"

#include "net/jsonvalues.h"
#include "store/watchhistory.h"

DownloadedQuestionModel::DownloadedQuestionModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int DownloadedQuestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant DownloadedQuestionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const QJsonObject &r = m_records.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return r.value(QLatin1String("nm")).toString();
    case IdRole:
        return r.value(QLatin1String("id")).toVariant();
    case RecordRole:
        return r.toVariantMap();
    case WatchedRole:
        return m_history ? m_history->mark(WatchHistory::key(r.value(QLatin1String("id")))) : QVariantMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadedQuestionModel::roleNames() const
{
    return {{NameRole, "nm"}, {IdRole, "questionId"}, {RecordRole, "record"}, {WatchedRole, "watched"}};
}

void DownloadedQuestionModel::setWatchHistory(WatchHistory *history)
{
    // Cuts the old history's connections to this model, so that after a change of history only the
    // new one can reach it.
    if (m_history)
        m_history->disconnect(this);
    m_history = history;
    if (!history)
        return;
    // The id is read when the history asks, not copied now, so it follows later resets. The row
    // must be in range.
    history->markRows(this, WatchedRole,
                      [this](int row) { return m_records.at(row).value(QLatin1String("id")); });
}

void DownloadedQuestionModel::setRecords(const QJsonArray &records)
{
    const qsizetype before = m_records.size();
    beginResetModel();
    m_records.clear();
    // A value that is no object still takes a row, as an empty record, so row numbers match the
    // array's positions.
    for (const QJsonValue &r : records)
        m_records.append(r.toObject());
    endResetModel();
    // Replacing three records by three others resets the views but leaves the count alone, so
    // countChanged stays silent.
    if (before != m_records.size())
        Q_EMIT countChanged();
}

QJsonObject DownloadedQuestionModel::record(int row) const
{
    return row >= 0 && row < m_records.size() ? m_records.at(row) : QJsonObject();
}

QJsonArray DownloadedQuestionModel::records() const
{
    QJsonArray out;
    for (const QJsonObject &r : m_records)
        out.append(r);
    return out;
}

QStringList DownloadedQuestionModel::names() const
{
    QStringList out;
    out.reserve(m_records.size());
    for (const QJsonObject &r : m_records)
        out.append(r.value(QLatin1String("nm")).toString());
    return out;
}

int DownloadedQuestionModel::rowOf(const QVariant &id) const
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (JsonValues::sameId(m_records.at(row).value(QLatin1String("id")), QJsonValue::fromVariant(id)))
            return row;
    }
    // An id held by several rows gives the topmost; later duplicates are not reached.
    return -1;
}

void DownloadedQuestionModel::setStatus(int row, bool status)
{
    if (row < 0 || row >= m_records.size())
        return;
    m_records[row].insert(QLatin1String("status"), status);
    // The status has no role of its own; views see it inside the whole record.
    Q_EMIT dataChanged(index(row), index(row), {RecordRole});
}

void DownloadedQuestionModel::removeRow(int row)
{
    if (row < 0 || row >= m_records.size())
        return;
    // First and last are inclusive, so giving the row twice removes exactly one. The call has to
    // come before the list changes.
    beginRemoveRows({}, row, row);
    m_records.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

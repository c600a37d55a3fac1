/*
 * Serves the question list's records to item views, together with two things kept beside each
 * record: the state of its store button and the icon files of its extra buttons. setRecords()
 * builds the rows with empty icon slots; setStored() and setExtraIcon() fill in the rest later,
 * row by row, and announce just the roles they touch. Row numbers count from the last
 * setRecords(), so a caller that holds one across a reset points at whatever row stands there
 * then.
 */
#include "screens/questionlistmodel.h"

#include "net/jsonvalues.h"
#include "store/watchhistory.h"

QuestionListModel::QuestionListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int QuestionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant QuestionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return JsonValues::text(row.record.value(QLatin1String("nm")));
    case StoreButtonRole:
        switch (row.store) {
        case StoreButton::Download:
            return QStringLiteral("download");
        case StoreButton::Delete:
            return QStringLiteral("delete");
        case StoreButton::None:
            return QString();
        }
        // Reached only by a value outside the enumerators, since each case above returns.
        return QString();
    case ExtraButtonsRole: {
        QVariantList buttons;
        const QJsonArray list = row.record.value(QLatin1String("buttons")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonObject b = list.at(i).toObject();
            // The record's own list sets the number and order of the buttons, and the icon is
            // matched by position. A button whose file has not arrived shows an empty address.
            buttons.append(
                QVariantMap{{QStringLiteral("icon"), i < row.icons.size() ? row.icons.at(i) : QUrl()},
                            {QStringLiteral("type"), b.value(QLatin1String("type")).toString()}});
        }
        return buttons;
    }
    case RecordRole:
        return row.record.toVariantMap();
    case WatchedRole:
        return m_history ? m_history->mark(WatchHistory::key(row.record.value(QLatin1String("id"))))
                         : QVariantMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuestionListModel::roleNames() const
{
    return {{NameRole, "nm"},
            {StoreButtonRole, "storeButton"},
            {ExtraButtonsRole, "extraButtons"},
            {RecordRole, "record"},
            {WatchedRole, "watched"}};
}

void QuestionListModel::setWatchHistory(WatchHistory *history)
{
    // The former history is cut off first, so that its signals no longer reach this model.
    if (m_history)
        m_history->disconnect(this);
    m_history = history;
    if (!history)
        return;
    // The function looks the id up at the time of the call and so works on the current rows. It
    // needs a row in range.
    history->markRows(this, WatchedRole,
                      [this](int row) { return m_rows.at(row).record.value(QLatin1String("id")); });
}

void QuestionListModel::setRecords(const QJsonArray &records)
{
    const int before = int(m_rows.size());
    beginResetModel();
    m_rows.clear();
    for (const QJsonValue &v : records) {
        Row row;
        row.record = v.toObject();
        // One empty slot per button: a record with two buttons accepts icons at 0 and 1, and a
        // record without any accepts none.
        row.icons.resize(row.record.value(QLatin1String("buttons")).toArray().size());
        m_rows.append(row);
    }
    endResetModel();
    // The count is announced only if it differs; new records in equal number are covered by the
    // reset.
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

QJsonArray QuestionListModel::records() const
{
    QJsonArray out;
    for (const Row &row : m_rows)
        out.append(row.record);
    return out;
}

QJsonObject QuestionListModel::record(int row) const
{
    // A row out of range gives an empty object, which a caller cannot tell from an empty record.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).record : QJsonObject();
}

void QuestionListModel::setStored(int row, bool stored)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The record's status and the button change together, so that records() gives back the same
    // state that the view shows. A stored question offers Delete, any other Download, and both
    // roles are announced.
    m_rows[row].record.insert(QLatin1String("status"), stored);
    m_rows[row].store = stored ? StoreButton::Delete : StoreButton::Download;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {StoreButtonRole, RecordRole});
}

QuestionListModel::StoreButton QuestionListModel::storeButton(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).store : StoreButton::None;
}

void QuestionListModel::setExtraIcon(int row, int button, const QUrl &file)
{
    // Both numbers are checked, the button against this row's own slots, as rows differ in how
    // many they have. A pair that does not exist is ignored without a signal.
    if (row < 0 || row >= m_rows.size() || button < 0 || button >= m_rows.at(row).icons.size())
        return;
    m_rows[row].icons[button] = file;
    const QModelIndex i = index(row);
    Q_EMIT dataChanged(i, i, {ExtraButtonsRole});
}

QUrl QuestionListModel::extraIcon(int row, int button) const
{
    // Same bounds as the setter; an empty address means either no such button or an icon not set
    // yet.
    if (row < 0 || row >= m_rows.size() || button < 0 || button >= m_rows.at(row).icons.size())
        return {};
    return m_rows.at(row).icons.at(button);
}

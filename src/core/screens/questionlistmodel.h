#pragma once

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QUrl>

class WatchHistory;

// The rows of the question list: the records in reply order, each with its row buttons (the
// download-or-delete button of a drawn lesson, the extra buttons, the play button).
class QuestionListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, StoreButtonRole, ExtraButtonsRole, RecordRole, WatchedRole };
    // The first row button of a drawn lesson once the offline table has answered.
    enum class StoreButton { None, Download, Delete };

    explicit QuestionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(const QJsonArray &records);
    void clear() { setRecords({}); }
    // The records with the flags this screen set on them (status), in list order.
    QJsonArray records() const;
    QJsonObject record(int row) const;

    void setStored(int row, bool stored);
    StoreButton storeButton(int row) const;
    // Shows the icon file of one extra button.
    void setExtraIcon(int row, int button, const QUrl &file);
    QUrl extraIcon(int row, int button) const;
    // The rows' watched marks (role "watched": {share, finished}) follow this history.
    void setWatchHistory(WatchHistory *history);

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        QJsonObject record;
        StoreButton store = StoreButton::None;
        QList<QUrl> icons;
    };
    QList<Row> m_rows;
    QPointer<WatchHistory> m_history;
};

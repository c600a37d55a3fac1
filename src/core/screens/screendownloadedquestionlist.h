#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>

#include "screens/downloadedquestionmodel.h"
#include "search/qorautocomplete.h"

class QORDatabase;

// The downloaded lessons of one source, played from storage and deleted one by one or all at once.
// Alerts and confirmations go out as signals to the main controller.
class ScreenDownloadedQuestionList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(DownloadedQuestionModel *model READ model CONSTANT)
    Q_PROPERTY(QORAutoComplete *search READ search CONSTANT)
public:
    // Set when this screen has deleted lessons; the downloaded content screen reads and clears it
    // and then reads the table again.
    static inline bool deleteStatus = false;

    explicit ScreenDownloadedQuestionList(QORDatabase *db, QObject *parent = nullptr);
    ~ScreenDownloadedQuestionList() override;

    // The screen input: {list: the source's lesson rows ordered by order_no, parent: its node}.
    QVariantMap data() const { return m_data; }
    Q_INVOKABLE void setData(const QVariantMap &data) { m_data = data; }

    QString title() const { return m_title; }
    DownloadedQuestionModel *model() const { return m_model; }
    QORAutoComplete *search() const { return m_search; }

    // The opening transition starts: built the first time after a push, kept on the way back from
    // the solution screen.
    Q_INVOKABLE void showing();
    // A tap on a row or its play button (by row).
    Q_INVOKABLE void select(int row);
    // The play button: the first row with that question id.
    Q_INVOKABLE void play(const QVariant &questionId);
    // The delete button: asks first.
    Q_INVOKABLE void deleteRow(int row);
    // "Tümünü Sil": asks first; nothing on an empty list.
    Q_INVOKABLE void deleteAll();
    // The answer to the last confirmRequested(): "EVET" is true.
    Q_INVOKABLE void confirm(bool yes);
    Q_INVOKABLE void openInfo();
    // The header's back button and the device back key.
    Q_INVOKABLE void back();
    // The navigator took the screen off the stack without its back: the next opening builds again.
    Q_INVOKABLE void forget();

Q_SIGNALS:
    // The list's rows and the position of the one to play; the rows are local.
    void open(const QJsonArray &list, int index);
    void openInfoRequested();
    void complete();
    void confirmRequested(const QString &message);
    void selectionCleared();
    void titleChanged();

private:
    void build();
    void deleteLessons(const QList<QJsonObject> &records);
    void openByName();

    QORDatabase *m_db;
    DownloadedQuestionModel *m_model;
    QORAutoComplete *m_search;
    QVariantMap m_data;
    QString m_title;
    enum class Pending { None, One, All };
    bool m_buildArmed = true;
    Pending m_pending = Pending::None; // what the open confirmation is about
    QJsonObject m_pendingRecord;
};

#pragma once

#include "screens/screenservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include "download/paneldownloader.h"
#include "screens/questionlistmodel.h"
#include "search/qorautocomplete.h"

class ExtraIconRegistry;
class ScreenRequest;

// The questions of one source: a tap hands the whole list and the tapped position to the solution
// screen; drawn lessons can be downloaded for offline use and deleted again. Alerts, confirmations,
// the loading overlay and the pop-ups go out as signals to the main controller.
class ScreenQuestionList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QuestionListModel *model READ model CONSTANT)
    Q_PROPERTY(QORAutoComplete *search READ search CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool downloadsEnabled READ downloadsEnabled CONSTANT)
    Q_PROPERTY(PanelDownloader *panel READ panel NOTIFY panelChanged)
public:
    using TreePath = std::function<QJsonArray()>;

    // treePath: the source list's tree path, read when a download panel opens.
    ScreenQuestionList(const ScreenServices &services, TreePath treePath, QObject *parent = nullptr);
    ~ScreenQuestionList() override;

    // The source whose questions are listed; set before the screen is shown.
    QJsonObject data() const { return m_source; }
    void setData(const QJsonObject &source) { m_source = source; }
    // The same from a view (the screen data the main controller set).
    Q_INVOKABLE void setSourceData(const QVariantMap &source);

    QString title() const { return m_title; }
    QuestionListModel *model() const { return m_model; }
    QORAutoComplete *search() const { return m_search; }
    bool refreshing() const { return m_refreshing; }
    bool busy() const;
    bool downloadsEnabled() const;
    PanelDownloader *panel() const { return m_panel; }
    QJsonValue ads() const { return m_ads; }
    ExtraIconRegistry *icons() const { return m_icons; }

    // The screen starts to be shown (after being built or left: not on return from the solution).
    Q_INVOKABLE void showing();
    // The entrance has finished: the list loads when showing() emptied it.
    Q_INVOKABLE void entranceFinished();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void downloadRow(int row);
    Q_INVOKABLE void deleteRow(int row);
    Q_INVOKABLE void downloadAll();
    Q_INVOKABLE void deleteAll();
    // The answer to the last confirmRequested(): "EVET" is true.
    Q_INVOKABLE void confirm(bool yes);
    Q_INVOKABLE void openExtra(int row, int button);
    Q_INVOKABLE void openInfo();

    // True when the record's solution can be shown.
    static bool hasSolution(const QJsonObject &record);
    // What the student is told when a download batch has handled every entry.
    static QString endMessage(const QStringList &failed, int stored, bool skipped);

Q_SIGNALS:
    void open(const QJsonArray &list, int index, const QJsonValue &ads);
    void openInfoRequested();
    void complete();
    void alertRequested(const QString &message);
    void hideAlertRequested();
    void loadingRequested(bool shown);
    // A question with the buttons "HAYIR" and "EVET"; answered through confirm().
    void confirmRequested(const QString &message);
    // type "image": content is the image address; "text": an HTML text; other types show nothing.
    void extraPanelRequested(const QString &type, const QString &content);
    void selectionCleared();

    void titleChanged();
    void refreshingChanged();
    void panelChanged();

private:
    enum class Pending { None, One, All };

    void load();
    void listLoaded(const QJsonValue &reply);
    void buildRows();
    void openPanel(const QJsonArray &batch);
    void panelEnded(bool completed, bool skipped);
    void deleteQuestion(int row);
    void openByName();
    void setRefreshing(bool on);

    ScreenServices m_services;
    TreePath m_treePath;
    QuestionListModel *m_model;
    QORAutoComplete *m_search;
    ScreenRequest *m_request;
    ExtraIconRegistry *m_icons;
    PanelDownloader *m_panel = nullptr;
    QJsonObject m_source;
    QJsonValue m_ads;
    QString m_title;
    bool m_showArmed = true;
    bool m_loadOnEntrance = false;
    bool m_refreshing = false;
    Pending m_pending = Pending::None;
    int m_pendingRow = -1;
    quint64 m_build = 0;
};

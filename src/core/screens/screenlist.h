#pragma once

#include "screens/screenservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include "controls/imageloaderwithcache.h"
#include "screens/sourcelistmodel.h"
#include "search/qorautocomplete.h"

class CodeLookup;
class ScreenRequest;

// The catalogue: walking down the publisher's tree of sources to a leaf source, which it hands to
// the question list. The view lays it out and forwards input; alerts, the loading overlay, the
// browser and ending the app go out as signals to the main controller.
class ScreenList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SourceListModel *model READ model CONSTANT)
    Q_PROPERTY(QORAutoComplete *search READ search CONSTANT)
    Q_PROPERTY(bool backVisible READ backVisible NOTIFY backVisibleChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QString offlineText READ offlineText CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(ImageLoaderWithCache *bannerImage READ bannerImage CONSTANT)
    Q_PROPERTY(bool downloadsEnabled READ downloadsEnabled CONSTANT)
    Q_PROPERTY(QString secondAppButton READ secondAppButton CONSTANT)
    Q_PROPERTY(bool leaveButtonVisible READ leaveButtonVisible CONSTANT)
    Q_PROPERTY(bool closeAppButtonVisible READ closeAppButtonVisible CONSTANT)
    Q_PROPERTY(bool deviceBackEnabled READ deviceBackEnabled NOTIFY deviceBackEnabledChanged)
    Q_PROPERTY(bool codeEntryOpen READ codeEntryOpen WRITE setCodeEntryOpen NOTIFY codeEntryOpenChanged)
    Q_PROPERTY(bool qrVisible READ qrVisible CONSTANT)
public:
    static QJsonObject rootNode(); // id "-1", nm "Videolar": never shown
    // Heads the path instead of the root when a code led to a catalogue node: one back action then
    // leads to the top of the catalogue. Never shown.
    static QJsonObject scannedRoot(); // id "-1", pid "-1", nm "Taratılmış Karekodlar"

    explicit ScreenList(const ScreenServices &services, QObject *parent = nullptr);
    ~ScreenList() override;

    SourceListModel *model() const { return m_model; }
    QORAutoComplete *search() const { return m_search; }
    bool backVisible() const { return m_backVisible; }
    bool offline() const { return m_offline; }
    QString offlineText() const;
    bool refreshing() const { return m_refreshing; }
    bool busy() const;
    bool bannerVisible() const { return m_bannerVisible; }
    ImageLoaderWithCache *bannerImage() const { return m_bannerImage; }
    QString bannerUrl() const { return m_bannerUrl; }
    bool downloadsEnabled() const;
    QString secondAppButton() const; // empty: no button
    bool leaveButtonVisible() const;
    bool closeAppButtonVisible() const;
    bool deviceBackEnabled() const { return m_deviceBack; }
    bool codeEntryOpen() const { return m_codeEntryOpen; }
    void setCodeEntryOpen(bool open);

    // The current node: whose children are on screen or loading. Writable by the main controller
    // (a scanned catalogue node) before the screen is shown.
    QJsonObject currentNode() const { return m_current; }
    void setCurrentNode(const QJsonObject &node) { m_current = node; }
    // A catalogue node to show, as the main controller hands it over (a scanned node): it becomes
    // the current node and the walk starts at it.
    Q_INVOKABLE void showNode(const QVariantMap &node);
    // The walk from the top down to the level on screen.
    QJsonArray path() const { return m_path; }
    void setPath(const QJsonArray &path) { m_path = path; }
    // The chain of nodes to the last leaf source opened (id, pid, nm; the leaf also status true).
    QJsonArray mainTreePath() const { return m_treePath; }
    // Set by the QR start screen when a code opened a source.
    void setMainTreePath(const QJsonArray &path) { m_treePath = path; }

    // The QR row: scan a code or type it.
    bool qrVisible() const;
    Q_INVOKABLE void scanQR();
    // "KAREKOD GİR": an open code-entry pop-up closes first, then the view opens one.
    Q_INVOKABLE void openCodeEntry();
    // The pop-up's arrow button: the text trimmed; empty does nothing, else the pop-up closes and
    // the code is looked up.
    Q_INVOKABLE void enterCode(const QString &text);
    // Looks a code up; its outcome is applied to the list.
    void lookupCode(const QString &code);

    // Frame of the pull view's spinner for a pull ratio: round(ratio × frames) modulo frames.
    static int pullFrame(double ratio, int frames);

    // The screen starts to be shown: its content is built the first time (the banner request), and
    // the entry sequence runs on the first showing and after each leave.
    Q_INVOKABLE void showing();
    // The entrance transition has finished: the device back button acts from now on.
    Q_INVOKABLE void entranceFinished();
    Q_INVOKABLE void retry();   // "BAĞLANMAYI DENE"
    Q_INVOKABLE void refresh(); // pull released past the threshold
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void back();
    Q_INVOKABLE void deviceBack();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void openDownloaded();
    Q_INVOKABLE void openSecondApp();
    Q_INVOKABLE void closeApp();
    Q_INVOKABLE void bannerTouched();
    // For the rows' covers: an image loader on this screen's network; the caller owns it.
    Q_INVOKABLE ImageLoaderWithCache *createImageLoader() const;

Q_SIGNALS:
    void open(const QJsonObject &source);
    void openDownloadedContents();
    void complete();
    void alertRequested(const QString &message);
    void hideAlertRequested();
    void loadingRequested(bool shown);
    void openUrlRequested(const QUrl &url);
    void quitRequested();
    void selectionCleared();
    void closeCodeEntryRequested();
    void codeEntryRequested();

    void backVisibleChanged();
    void offlineChanged();
    void refreshingChanged();
    void busyChanged();
    void bannerChanged();
    void deviceBackEnabledChanged();
    void codeEntryOpenChanged();

private:
    void entrySequence();
    void updateCheck(const QVariantList &rows);
    void endUpdateCheck();
    void loadLevel();
    void levelLoaded(const QJsonValue &reply);
    void openByName();
    void setRefreshing(bool on);
    void setOffline(bool on);
    void setBackVisible(bool on);
    void setDeviceBack(bool on);
    void requestBanner();
    void dropRequest();
    void unsubscribeScanner();

    ScreenServices m_services;
    SourceListModel *m_model;
    QORAutoComplete *m_search;
    ScreenRequest *m_request;
    CodeLookup *m_lookup;
    ScreenRequest *m_bannerRequest;
    ImageLoaderWithCache *m_bannerImage;
    QJsonObject m_current;
    QJsonArray m_path;
    QJsonArray m_treePath;
    QString m_bannerUrl;
    bool m_built = false;
    bool m_entryArmed = true;
    bool m_backVisible = false;
    bool m_offline = false;
    bool m_refreshing = false;
    bool m_bannerVisible = false;
    bool m_deviceBack = false;
    bool m_codeEntryOpen = false;
    bool m_readingTable = false;
    bool m_checking = false;
    QMetaObject::Connection m_scanComplete;
    QMetaObject::Connection m_scanCancel;
};

#pragma once

#include "contentserver.h"
#include "solution/browser.h"
#include "solution/sharesheet.h"
#include "solution/videoplayerextension.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// The browser, counting what it was asked to open.
class CountingBrowser : public Browser
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    void openUrl(const QUrl &url) override { opened << url; }
};

// A share sheet that keeps the texts it was given and answers as told.
class RecordingShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    bool available = true;
    QStringList texts;
    bool isAvailable() const override { return available; }
    void share(const QString &text) override
    {
        texts << text;
        Q_EMIT finished(Result::Cancelled);
    }
};

// A platform player view that records what it is told; the test plays the platform's part in
// full-screen notifications.
class RecordingVideoView : public VideoPlayerView
{
    Q_OBJECT
public:
    QList<QUrl> loads;
    QList<QRect> resizes;
    QList<bool> fullScreenCalls;
    bool destroyed = false;
    void load(const QUrl &url) override { loads << url; }
    void resize(const QRect &viewport) override { resizes << viewport; }
    void setFullScreen(bool on) override
    {
        fullScreenCalls << on;
        if (on)
            Q_EMIT enteredFullScreen();
        else
            Q_EMIT leftFullScreen();
    }
    void destroy() override { destroyed = true; }
};

// The platform's media player: supported or not, creating views or refusing.
class RecordingVideoPlayer : public VideoPlayerExtension
{
    Q_OBJECT
public:
    bool supported = true;
    bool refuse = false;
    QList<Options> requests;
    QList<QPointer<RecordingVideoView>> views;
    bool isSupported() const override { return supported; }
    VideoPlayerView *createView(const Options &options) override
    {
        requests << options;
        if (refuse)
            return nullptr;
        auto *view = new RecordingVideoView;
        views << view;
        return view;
    }
};

// The sample content on the project's content server, with the sample publisher configured on
// it, and private cache and data folders.
class SolutionRig
{
public:
    SolutionRig();
    ~SolutionRig();
    bool isValid(QString *error) const;

    // The questions and advertisements of a leaf source, as the content list answers.
    QJsonObject contentList(const QString &sourceId);
    // A publisher switch set for one test (and back with the sample's configuration).
    void configure(const QJsonObject &overrides = {});
    QString host() const { return server->host(); }
    QString file(const QString &relative) const { return server->fileUrl(relative).toString(); }

    std::unique_ptr<ContentServer> server;
    QNetworkAccessManager network;
    QTemporaryDir storage;
};

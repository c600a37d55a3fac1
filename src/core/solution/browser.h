#pragma once

#include <QObject>
#include <QUrl>

// The device's browser: opens an address outside the app. The desktop form goes through
// QDesktopServices; tests count what would have opened.
class Browser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void openUrl(const QUrl &url) = 0;
};

class DesktopBrowser : public Browser
{
    Q_OBJECT
public:
    using Browser::Browser;
    void openUrl(const QUrl &url) override;
};

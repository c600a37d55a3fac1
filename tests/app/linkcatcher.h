#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the links that the app hands to the system browser, so a suite can check them and no
// browser opens. Register it with QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> links;
public Q_SLOTS:
    void open(const QUrl &url) { links << url; }
};

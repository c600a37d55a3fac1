#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

// The download help: fixed texts between sample rows and buttons that show the list screens'
// controls. It reads no data and changes nothing; every sample is inert.
class ScreenDownloadInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList items READ items CONSTANT)
public:
    explicit ScreenDownloadInfo(QObject *parent = nullptr);

    QString title() const;
    // The column from top to bottom. Each item is a map with "kind": "text" (a wrapped text in
    // "text"), "row" (a sample list row ending in the icon "icon") or "button" (a disabled button
    // labelled "label" with the icon "icon").
    QVariantList items() const;

    // The close button and the device back key.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void complete();
};

#pragma once

#include "screens/screenservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>

class CodeLookup;
class ScreenRequest;

// The QR start screen: a scanned or typed code is looked up with qr_read and opens what it stands
// for. The view lays it out and forwards input; alerts, the loading overlay and the browser go out
// as signals to the main controller, and open() carries the reply to it.
class ScreenQR : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString secondAppButton READ secondAppButton CONSTANT)
public:
    explicit ScreenQR(const ScreenServices &services, QObject *parent = nullptr);
    ~ScreenQR() override;

    // The code field's text: kept while the app runs, emptied by a successful lookup.
    QString code() const { return m_code; }
    void setCode(const QString &code);
    bool busy() const;
    QString secondAppButton() const; // empty: no button

    // The tree path of a source opened from a code: the source alone, under the top of the
    // catalogue.
    static QJsonArray leafTreePath(const QJsonObject &source);

    Q_INVOKABLE void scan();
    // The arrow button: the field's text exactly as typed, unless it is empty.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openSecondApp();
    // Looks a code up: a running lookup is dropped.
    void lookup(const QString &code);

Q_SIGNALS:
    // The reply of a code that stands for a catalogue node (it has qr_object) or a source.
    void open(const QJsonObject &reply);
    // mainTreePath becomes this path (a source opened from a code).
    void treePathSet(const QJsonArray &path);
    void alertRequested(const QString &message);
    void loadingRequested(bool shown);
    void openUrlRequested(const QUrl &url);
    void codeChanged();
    void busyChanged();

private:
    void unsubscribe();

    ScreenServices m_services;
    ScreenRequest *m_request;
    CodeLookup *m_lookup;
    QString m_code;
    QMetaObject::Connection m_complete;
    QMetaObject::Connection m_cancel;
};

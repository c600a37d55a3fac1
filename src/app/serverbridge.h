/*
 * Exposes Server's settings to QML as read-only properties that share one change signal. The
 * getters fetch the current values, and nothing here notices a change in Server by itself, so the
 * code that loads a configuration must call refresh() afterwards.
 */
#pragma once

#include <QObject>
#include <QString>

// The publisher's settings for the views: Server's values, read again when the configuration has
// been read (refresh()).
class ServerValues : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString PUBLISHER READ publisher NOTIFY changed)
    Q_PROPERTY(quint32 COLOR READ color NOTIFY changed)
    Q_PROPERTY(bool STATUS_QR READ statusQr NOTIFY changed)
    Q_PROPERTY(bool STATUS_QR_APP READ statusQrApp NOTIFY changed)
    Q_PROPERTY(QString STATUS_CODE_APP READ statusCodeApp NOTIFY changed)
    Q_PROPERTY(bool STATUS_SHARE READ statusShare NOTIFY changed)
    Q_PROPERTY(bool STATUS_DOWNLOAD READ statusDownload NOTIFY changed)
    Q_PROPERTY(bool STATUS_COMMENT READ statusComment NOTIFY changed)
    Q_PROPERTY(bool STATUS_CLOSE_BUTTON READ statusCloseButton NOTIFY changed)
public:
    using QObject::QObject;

    QString publisher() const;
    quint32 color() const;
    bool statusQr() const;
    bool statusQrApp() const;
    QString statusCodeApp() const;
    bool statusShare() const;
    bool statusDownload() const;
    bool statusComment() const;
    bool statusCloseButton() const;

    // Makes bindings on all the properties evaluate again, whichever setting changed; call it
    // after Server has its new values.
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

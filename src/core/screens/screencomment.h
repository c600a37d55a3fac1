#pragma once

#include "screens/screenservices.h"

#include <QObject>
#include <QString>

class ScreenRequest;

// Sends the user's comment on one question (e-mail address, name, comment: as typed) to the
// content service. The texts stay until a send succeeds, also across closings and other questions.
// Alerts and the loading overlay go out as signals to the main controller. The e-mail address, the
// name and the comment are private: they never reach the log in full.
class ScreenComment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
public:
    explicit ScreenComment(const ScreenServices &services, QObject *parent = nullptr);
    ~ScreenComment() override;

    // The question id, set by the main controller before the screen shows.
    QString data() const { return m_data; }
    void setData(const QString &id);
    QString email() const { return m_email; }
    void setEmail(const QString &text);
    QString name() const { return m_name; }
    void setName(const QString &text);
    QString comment() const { return m_comment; }
    void setComment(const QString &text);
    bool sending() const;

    // "GÖNDER".
    Q_INVOKABLE void send();
    // The header's close button and the device back button.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void complete();
    void alertRequested(const QString &message);
    void loadingRequested(bool shown);

    void dataChanged();
    void emailChanged();
    void nameChanged();
    void commentChanged();
    void sendingChanged();

private:
    void onReply(const QJsonValue &reply);
    void onFailure();

    ScreenServices m_services;
    ScreenRequest *m_request;
    QString m_data;
    QString m_email;
    QString m_name;
    QString m_comment;
    // The screen was closed while its comment was on its way: the reply closes nothing.
    bool m_closedWhileSending = false;
};

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// The app-wide overlays: the loading indicator, the alerts titled with the publisher's name and the
// modal pop-ups. Every show raises overlayStatus(true); every hide, and the closing of an alert,
// raises false. Content drawn above the QML layer (the lesson canvas) hides while the latest value
// is true. The view (OverlayLayer.qml) shows what it is asked for and reports the alert's button.
class Overlays : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loadingShown READ loadingShown NOTIFY loadingShownChanged)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayStatus)
    Q_PROPERTY(QString alertTitle READ alertTitle CONSTANT)
    Q_PROPERTY(QString alertButton READ alertButton CONSTANT)
public:
    static inline const QString OVERLAY_STATUS = QStringLiteral("OVERLAY_STATUS");

    explicit Overlays(QObject *parent = nullptr);

    Q_INVOKABLE void showLoading();
    Q_INVOKABLE void hideLoading();
    // For the controllers' loadingRequested(bool).
    void setLoading(bool shown);
    Q_INVOKABLE void showAlert(const QString &message);
    Q_INVOKABLE void hideAlert();
    Q_INVOKABLE void showPopUp(QObject *popUp, bool modal = true, bool centred = true);
    Q_INVOKABLE void hidePopUp(QObject *popUp, bool dispose = true);
    // The user closed an alert with its button.
    Q_INVOKABLE void alertClosed(int alertId);

    bool loadingShown() const { return m_loadingShown; }
    bool overlayShown() const { return m_overlayShown; }
    QString alertTitle() const;
    QString alertButton() const;
    QList<int> alerts() const { return m_alerts; }

Q_SIGNALS:
    void overlayStatus(bool shown);
    void loadingShownChanged();
    void alertAdded(int alertId, const QString &title, const QString &message);
    void alertRemoved(int alertId);
    void popUpAdded(QObject *popUp, bool modal, bool centred);
    void popUpRemoved(QObject *popUp, bool dispose);

private:
    void raise(bool shown);

    bool m_loadingShown = false;
    bool m_overlayShown = false;
    QList<int> m_alerts;
    int m_nextAlert = 1;
    int m_latestAlert = 0;
    QList<QPointer<QObject>> m_popUps;
};

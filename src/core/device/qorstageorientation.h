#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// Announces that the stage (the app's window) begins to turn and has turned between portrait and
// landscape. The main controller starts it once its window exists.
class QORStageOrientation : public QObject
{
    Q_OBJECT
public:
    static QORStageOrientation *instance();

    // Takes the stage, follows its turns and switches its auto-orientation off.
    static void initialize(QWindow *stage);
    static QWindow *stage();

    // Whether the stage follows the device's turns. Kept for the main controller, which switches
    // it on once the first screen is set; a desktop window's own turns are reported either way.
    static void setAutoOrients(bool on);
    static bool autoOrients();

Q_SIGNALS:
    void orientationChanging();
    void orientationChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    QPointer<QWindow> m_stage;
    bool m_portrait = true;
    bool m_autoOrients = false;
};

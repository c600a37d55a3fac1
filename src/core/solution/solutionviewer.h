#pragma once

#include <QObject>

// What the solution screen asks of whichever viewer it shows: readiness, full screen for the back
// handling, device turns, the end of the opening transition, and release.
class SolutionViewer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool fullScreen() const = 0;
    // The back handling: called only while fullScreen() is true.
    virtual void leaveFullScreen() = 0;
    virtual void changeOrientation() {}
    // The screen has come to rest after its opening transition.
    virtual void openingFinished() {}
    virtual void dispose() = 0;

Q_SIGNALS:
    void ready();
};

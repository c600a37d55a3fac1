#pragma once

#include <QObject>
#include <QString>

// What the main controller needs of the deep-link service: the link held for it, and an event when
// one opens. The service implements this and is handed to Main::setDeepLinkSource().
class DeepLinkSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasPending() const = 0;
    // The question id that the pending link ends in.
    virtual QString pendingId() const = 0;
    virtual void clearPending() = 0;

Q_SIGNALS:
    void opened();
};

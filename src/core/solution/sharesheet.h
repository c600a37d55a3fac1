#pragma once

#include <QObject>
#include <QString>

// The device's share sheet. The desktop has none: its form copies the text to the clipboard and
// reports it shared. finished() comes once per share(), with what the sheet reports.
class ShareSheet : public QObject
{
    Q_OBJECT
public:
    enum class Result { Shared, Cancelled, Failed, Closed };
    Q_ENUM(Result)

    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual void share(const QString &text) = 0;

Q_SIGNALS:
    void finished(ShareSheet::Result result);
};

class ClipboardShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;
    bool isAvailable() const override;
    void share(const QString &text) override;
};

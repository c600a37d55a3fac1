#include "solution/sharesheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

bool ClipboardShareSheet::isAvailable() const
{
    return QGuiApplication::clipboard() != nullptr;
}

void ClipboardShareSheet::share(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard)
        clipboard->setText(text);
    // A sheet answers after it has been shown, never within the call.
    const Result result = clipboard ? Result::Shared : Result::Failed;
    QTimer::singleShot(0, this, [this, result] { Q_EMIT finished(result); });
}

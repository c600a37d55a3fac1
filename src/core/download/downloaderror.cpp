/*
 * Gives each download error a short text, such as FileDownloader writes to the log, and sorts the
 * errors into those worth another try and those that are final.
 */
#include "download/downloaderror.h"

QString downloadErrorText(DownloadError error)
{
    // Without a default label, a compiler that warns about switches can point out an enumerator
    // that has no text. The null string at the end is left for values outside the enum.
    switch (error) {
    case DownloadError::None:
        return QStringLiteral("none");
    case DownloadError::NoFileName:
        return QStringLiteral("no file name");
    case DownloadError::Connection:
        return QStringLiteral("connection");
    case DownloadError::Stalled:
        return QStringLiteral("stalled");
    case DownloadError::ServerStatus:
        return QStringLiteral("server status");
    case DownloadError::ServerBusy:
        return QStringLiteral("server busy");
    case DownloadError::ShortBody:
        return QStringLiteral("length differs from Content-Length");
    case DownloadError::WrongSize:
        return QStringLiteral("unexpected size");
    case DownloadError::Changed:
        return QStringLiteral("changed on the server");
    case DownloadError::DiskFull:
        return QStringLiteral("disk full");
    case DownloadError::Storage:
        return QStringLiteral("storage");
    case DownloadError::NotALesson:
        return QStringLiteral("not a lesson document");
    }
    return QString();
}

bool downloadErrorTransient(DownloadError error)
{
    switch (error) {
    case DownloadError::Connection:
    case DownloadError::Stalled:
    case DownloadError::ServerBusy:
    case DownloadError::ShortBody:
    case DownloadError::Changed:
        return true;
    // None and any enumerator not listed above count as final, so a new transient error must be
    // added to the list to be retried.
    default:
        return false;
    }
}

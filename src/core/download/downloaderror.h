#pragma once

#include <QMetaType>
#include <QString>

// Why a transfer failed. Callers choose the student's alert by it: a full disk is not the
// connection's fault.
enum class DownloadError {
    None,
    NoFileName,   // the address names no file, or the name is refused
    Connection,   // the request failed on the way: refused, reset, closed early
    Stalled,      // no byte arrived for the stall timeout
    ServerStatus, // the server refused the request (4xx)
    ServerBusy,   // the server failed for now (5xx)
    ShortBody,    // fewer or more bytes than the Content-Length announced
    WrongSize,    // not the size the caller expected
    Changed,      // a resumed file changed on the server (its validator no longer matches)
    DiskFull,     // the storage volume has no room for the bytes
    Storage,      // the file could not be opened, written or moved into place
    NotALesson,   // a lesson document that does not read as one
};

QString downloadErrorText(DownloadError error);
// Whether another try may succeed: the way or the server, not the device.
bool downloadErrorTransient(DownloadError error);

Q_DECLARE_METATYPE(DownloadError)

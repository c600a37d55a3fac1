#pragma once

#include "httpmessage.h"

#include <QString>

// Serves the files under one folder with Content-Length and single byte ranges. A request path
// that would leave the folder, by "..", an encoded separator, a NUL or a link pointing outside,
// is answered 404 like a missing file.
class StaticFiles
{
public:
    explicit StaticFiles(const QString &root);

    // relativePath: the part after "/files/", still percent-encoded. rangeHeader: the Range
    // header as sent, or empty; ifRange: the If-Range header, or empty. Replies carry an ETag
    // (length and modification time) and Last-Modified; a range whose If-Range names another
    // version is answered with the whole file.
    HttpReply serve(const QByteArray &relativePath, const QByteArray &rangeHeader,
                    const QByteArray &ifRange = {}) const;
    // The change fault: every byte of the file inverted, its modification time two seconds on, so
    // its length stays and both validators change.
    bool change(const QByteArray &relativePath) const;
    // The file inside the folder that relativePath names, or empty when it names none.
    QString resolve(const QByteArray &relativePath) const;

private:
    QString m_root; // canonical
};

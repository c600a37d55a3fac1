#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

// A content folder of the test's own for qor-content-server: data/*.json and files/. Addresses are
// written with "{HOST}", which the server replaces by its own address.
class ContentFixture
{
public:
    ContentFixture();

    QString dir() const { return m_root.path(); }
    void setJson(const QString &name, const QJsonObject &object); // data/<name>.json
    // Writes files/<relativePath> and returns its address "{HOST}/files/<relativePath>".
    QString writeFile(const QString &relativePath, const QByteArray &bytes);
    // A real PNG of the given size; *bytes receives its length.
    QString writeImage(const QString &relativePath, int width, int height, qint64 *bytes = nullptr);
    static QByteArray pattern(qint64 size);
    // A drawn-lesson document in its transport form, scrambled with the publisher's default key, of
    // at least minSize bytes (padded with drawing actions).
    static QByteArray lessonDocument(qint64 minSize = 0);

private:
    QTemporaryDir m_root;
};

// Points the app's private storage and cache folders at temporary folders for one test run.
class IsolatedFolders
{
public:
    IsolatedFolders();
    QString data() const { return m_data.path(); }
    QString cache() const { return m_cache.path(); }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_cache;
};

// Replaces the placeholder of an address written into the fixture by the running server's host.
QString withHost(const QString &address, const QString &host);

/*
 * Builds the content a test serves: JSON data files and binary files under one temporary folder,
 * plus generated PNGs, lesson documents and byte patterns. Data files go through setJson, while
 * other files go through writeFile, which returns an address still holding the {HOST} placeholder.
 * withHost fills that in once the server's host is known.
 */
#include "contentfixture.h"

#include "config/server.h"
#include "lesson/lessondocument.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

ContentFixture::ContentFixture()
{
    QDir(m_root.path()).mkpath(QStringLiteral("data"));
    QDir(m_root.path()).mkpath(QStringLiteral("files"));
    setJson(QStringLiteral("sources"), QJsonObject{{QStringLiteral("-1"), QJsonArray()}});
    setJson(QStringLiteral("contents"), QJsonObject{});
}

void ContentFixture::setJson(const QString &name, const QJsonObject &object)
{
    QFile file(QDir(m_root.path()).filePath(QStringLiteral("data/") + name + QStringLiteral(".json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(object).toJson());
}

QString ContentFixture::writeFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString path = QDir(m_root.path()).filePath(QStringLiteral("files/") + relativePath);
    // QFile does not create folders, so the parents of a nested relativePath must exist before the
    // open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return QStringLiteral("{HOST}/files/") + relativePath;
}

QString ContentFixture::writeImage(const QString &relativePath, int width, int height, qint64 *bytes)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x2E, 0x7D, 0x9A));
    // The temporary painter ends with this statement, releasing the image before it is saved.
    QPainter(&image).drawEllipse(0, 0, width - 1, height - 1);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    if (bytes)
        *bytes = png.size();
    return writeFile(relativePath, png);
}

QByteArray ContentFixture::lessonDocument(qint64 minSize)
{
    QString body;
    // Base64 turns 3 bytes into 4, hence the 4/3 estimate; i == 0 forces one object even when
    // minSize is 0. With minSize 100, the first 65-character object gives 86, so a second is
    // added, giving 173.
    for (int i = 0; body.size() * 4 / 3 < minSize || i == 0; ++i)
        body += QStringLiteral("<obj t1=\"%1\" act=\"line\" name=\"l%1\"><po>1|2</po><po>30|40</po></obj>")
                    .arg(i);
    const QString xml = QStringLiteral("<lesson><info>800|600|1||</info>%1</lesson>").arg(body);
    return stringToBase64(xml, Server::defaultDocumentKey()).value_or(QString()).toUtf8();
}

QByteArray ContentFixture::pattern(qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char('a' + i % 26);
    return out;
}

IsolatedFolders::IsolatedFolders()
{
    // Construct this before the storage paths are first looked up, since Qt reads these variables
    // on Linux.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
}

QString withHost(const QString &address, const QString &host)
{
    QString out = address;
    return out.replace(QStringLiteral("{HOST}"), host);
}

/*
 * Builds a throwaway installation for a test: a merged publisher.json, the textures and, unless
 * "BASE" is overridden, a content server. The constructor works step by step and sets m_valid only
 * at its end, so a test must check isValid() before it uses the folders.
 */
#include "appfixture.h"

#include "contentserver.h"

#include "store/localstore.h"
#include "store/storenames.h"
#include "testpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

AppFixture::AppFixture(const QJsonObject &overrides)
{
    const QDir bin(TestPaths::binDir());
    QDir().mkpath(installDir());
    QFile file(bin.filePath(QStringLiteral("publisher.json")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        config.insert(it.key(), it.value());
    if (!overrides.contains(QStringLiteral("BASE"))) {
        m_server = std::make_unique<ContentServer>();
        if (!m_server->isRunning())
            return;
        // The address can be entered only now, because it comes from the running server; the file
        // is written after that.
        config.insert(QStringLiteral("BASE"), m_server->serviceBase());
    }
    QFile out(QDir(installDir()).filePath(QStringLiteral("publisher.json")));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(config).toJson()) < 0)
        return;
    QDirIterator textures(bin.filePath(QStringLiteral("textures")), QDir::Files,
                          QDirIterator::Subdirectories);
    while (textures.hasNext()) {
        const QString from = textures.next();
        // The path relative to the binary folder keeps the subfolders: textures/a/b.png lands in
        // install/textures/a/b.png.
        const QString to = QDir(installDir()).filePath(bin.relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        if (!QFile::copy(from, to))
            return;
    }
    m_valid = true;
}

// Defined here because unique_ptr needs the complete ContentServer to delete it, and the header
// only declares that class.
AppFixture::~AppFixture() = default;

bool AppFixture::storeCode(const QString &code) const
{
    LocalStore store(StoreNames::code(), storeFolder());
    return store.setValue(QStringLiteral("code"), code);
}

/*
 * Fills a test's content folder from the sample content by passing each readable JSON data file
 * through setJson, and builds paths to sample QR images.
 */
#include "qrfixture.h"

#include "contentserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace QrFixture {

void useSampleCatalogue(ScreenEnv &env)
{
    const QDir data(QDir(ContentServer::sampleContentDir()).filePath(QStringLiteral("data")));
    for (const QString &name : data.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(data.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // setJson adds ".json" itself, so the suffix is dropped here; a file not holding a JSON
        // object becomes an empty one.
        env.content.setJson(QFileInfo(name).completeBaseName(),
                            QJsonDocument::fromJson(file.readAll()).object());
    }
}

QString sampleCode(const QString &name)
{
    return QDir(ContentServer::sampleContentDir()).filePath(QStringLiteral("files/karekodlar/") + name);
}

} // namespace QrFixture

// The player measures of qor-lesson bench on the sample's long lesson and the heavy lesson (see
// playermeasures.h); every figure with its ratio to a baseline of the same run.
#include "config/logger.h"
#include "playermeasures.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    Logger::setSink([](const QString &) {});
    QTextStream out(stdout);
    const QString samples =
        QStringLiteral(QOR_SOURCE_DIR "/tools/content-server/sample-content/files/lessons/");
    QList<PlayerMeasures::Lesson> lessons{{QStringLiteral("uzun"),
                                           samples + QStringLiteral("uzun.xml"),
                                           QStringLiteral("13|29|K|M"),
                                           samples + QStringLiteral("uzun.mp3"),
                                           {}}};
    const QDir heavy(qEnvironmentVariableIsSet("QOR_HEAVY_LESSON")
                         ? qEnvironmentVariable("QOR_HEAVY_LESSON")
                         : QStringLiteral(QOR_BUILD_DIR "/heavy-lesson"));
    QFile manifest(heavy.filePath(QStringLiteral("heavy.json")));
    if (manifest.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(manifest.readAll()).object();
        PlayerMeasures::Lesson l{QStringLiteral("heavy"),
                                 heavy.filePath(o.value(QStringLiteral("document")).toString()),
                                 o.value(QStringLiteral("key")).toString(),
                                 heavy.filePath(o.value(QStringLiteral("audio")).toString()),
                                 {}};
        for (const QJsonValue &m : o.value(QStringLiteral("movies")).toArray())
            l.movies << heavy.filePath(m.toString());
        lessons << l;
    } else {
        QTextStream(stderr) << "no heavy lesson in " << heavy.absolutePath()
                            << ": run scripts/make-heavy-lesson\n";
    }
    int failures = 0;
    for (const PlayerMeasures::Lesson &l : lessons) {
        QString error;
        if (!PlayerMeasures::run(l, out, &error)) {
            QTextStream(stderr) << error << '\n';
            ++failures;
        }
    }
    return failures;
}

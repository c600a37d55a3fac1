// A stand-in for the app in the middle of a download, for the suite that kills it: it downloads one
// batch of lessons with the download panel into a given private storage and runs until killed.
//   tst_downloadchild STORAGE BATCH_JSON TREE_JSON
#include "download/paneldownloader.h"
#include "store/filemanager.h"
#include "store/qordatabase.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    FileManager::setPrivateStorage(args.at(1));
    QORDatabase db(args.at(1));
    QNetworkAccessManager network;
    const QJsonArray batch = QJsonDocument::fromJson(args.at(2).toUtf8()).array();
    const QJsonArray tree = QJsonDocument::fromJson(args.at(3).toUtf8()).array();
    PanelDownloader panel(&network, &db, batch, tree, [] { return qint64(1) << 40; });
    QObject::connect(&db, &QORDatabase::complete, &panel, [&] {
        std::puts("downloading");
        std::fflush(stdout);
        panel.start();
    });
    QObject::connect(&panel, &PanelDownloader::complete, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&panel, &PanelDownloader::close, &app, [] { QCoreApplication::exit(1); });
    db.initialize();
    db.connectDB();
    return app.exec();
}

#pragma once

#include <QString>
#include <functional>

class QNetworkAccessManager;
class QORDatabase;

// What the catalogue screens are given by the composition root; tests build their own.
struct ScreenServices
{
    QNetworkAccessManager *network = nullptr; // requests, file and image downloads
    QORDatabase *db = nullptr;                // the offline index
    std::function<bool()> connected;          // reachability; empty: Network::status()
    std::function<QString()> catalogueCode;   // the stored catalogue code; empty: the "_soCode" store
    std::function<qint64()> freeSpace;        // free bytes for downloads; empty: the real figure

    bool isConnected() const;
    QString storedCode() const;
};

#pragma once

#include <QString>
#include <functional>

class QNetworkAccessManager;
class QORDatabase;

// What the catalogue screens are given by the composition root; tests build their own.
struct ScreenServices
{
    QNetworkAccessManager *network = nullptr;  // requests, file and image downloads
    QORDatabase *db = nullptr;                 // the offline index
    std::function<bool()> connected;           // reachability, read afresh at each call
    std::function<QString()> catalogueCode;    // the stored catalogue code, or empty
    std::function<qint64()> freeSpace;         // free bytes for downloads; empty: the real figure

    bool isConnected() const { return !connected || connected(); }
};

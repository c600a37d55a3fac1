#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <functional>

class FileDownloader;
class QNetworkAccessManager;

// The icons of the question list's extra buttons, by icon address: each address is downloaded once
// into the cache folder and checked once per build of the rows, and every button that shows it
// gets the same file.
class ExtraIconRegistry : public QObject
{
    Q_OBJECT
public:
    enum class State { None, Downloading, Loading, Loaded, Failed };
    using Show = std::function<void(const QUrl &file)>;

    explicit ExtraIconRegistry(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~ExtraIconRegistry() override;

    // Records a button under its icon address; show is called once the icon is ready (at once
    // when it is ready already). A failed download or an unreadable file never calls it.
    void request(const QString &url, Show show);
    // Empties the registry; running downloads are cancelled and their waiting buttons forgotten.
    void clear();

    State state(const QString &url) const;
    int downloadsStarted() const { return m_downloadsStarted; }

private:
    struct Entry
    {
        State state = State::None;
        QList<Show> waiting;
        QUrl file;
        FileDownloader *download = nullptr;
    };
    void load(const QString &url, const QString &file);

    QNetworkAccessManager *m_network;
    QHash<QString, Entry> m_entries;
    int m_downloadsStarted = 0;
};

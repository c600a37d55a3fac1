/*
 * Hands out local icon files by web address, so that buttons sharing an address share one download
 * and one check. An entry moves from None, by way of Downloading if the file is not cached yet, to
 * Loading and then to Loaded or Failed. Callbacks queue in the entry until load() has checked the
 * file, then run together. Both end states last until clear() empties the registry.
 */
#include "screens/extraiconregistry.h"

#include "config/imagelimits.h"
#include "controls/imageloaderwithcache.h"
#include "download/filedownloader.h"
#include "net/webaddress.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

ExtraIconRegistry::ExtraIconRegistry(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{}

ExtraIconRegistry::~ExtraIconRegistry()
{
    clear();
}

void ExtraIconRegistry::request(const QString &url, Show show)
{
    // An address seen for the first time gets a fresh entry here, in state None.
    Entry &entry = m_entries[url];
    if (entry.state == State::Loaded) {
        show(entry.file);
        return;
    }
    if (entry.state == State::Failed)
        return;
    // Queued before the state is looked at, because a cached file is loaded within this same call
    // and load() must find the callback waiting.
    entry.waiting.append(std::move(show));
    // A second button for an address already under way stops here: it waits with the first and
    // starts no second download.
    if (entry.state != State::None)
        return;
    const QString file = WebAddress::isWeb(url) ? ImageLoaderWithCache::cacheFile(url) : QString();
    // An address that is not a web address has no cache file and fails at once.
    if (file.isEmpty()) {
        entry.state = State::Failed;
        entry.waiting.clear();
        return;
    }
    if (QFileInfo::exists(file)) {
        entry.state = State::Loading;
        load(url, file);
        return;
    }
    entry.state = State::Downloading;
    QDir().mkpath(ImageLoaderWithCache::cacheFolder());
    entry.download = new FileDownloader(m_network, url, file, -1, this);
    ++m_downloadsStarted;
    connect(entry.download, &FileDownloader::complete, this, [this, url](const QString &done) {
        // The entry is looked up afresh, since entries may have moved in the hash while the
        // download ran.
        Entry &e = m_entries[url];
        e.download->deleteLater();
        e.download = nullptr;
        e.state = State::Loading;
        load(url, done);
    });
    connect(entry.download, &FileDownloader::ioError, this, [this, url]() {
        Entry &e = m_entries[url];
        e.download->deleteLater();
        e.download = nullptr;
        e.state = State::Failed;
        e.waiting.clear();
    });
    entry.download->startDownload();
}

void ExtraIconRegistry::load(const QString &url, const QString &file)
{
    Entry &entry = m_entries[url];
    QImageReader reader(file);
    // An icon that would decode past the picture limit is refused before any view decodes it.
    if (!reader.canRead() || !ImageLimits::fits(reader.size())) {
        entry.state = State::Failed;
        entry.waiting.clear();
        return;
    }
    entry.state = State::Loaded;
    entry.file = QUrl::fromLocalFile(file);
    // The list is taken out before the calls, so a callback that requests the same address cannot
    // alter the list being walked.
    const QList<Show> waiting = std::exchange(entry.waiting, {});
    for (const Show &show : waiting)
        show(entry.file);
}

void ExtraIconRegistry::clear()
{
    for (Entry &entry : m_entries) {
        if (entry.download) {
            // Disconnected before dispose(), so that no handler writes to the hash during this
            // loop.
            entry.download->disconnect(this);
            entry.download->dispose();
            entry.download->deleteLater();
        }
    }
    m_entries.clear();
}

ExtraIconRegistry::State ExtraIconRegistry::state(const QString &url) const
{
    const auto it = m_entries.constFind(url);
    // A lookup that leaves the hash unchanged; an unknown address simply reads as None.
    return it == m_entries.constEnd() ? State::None : it->state;
}

#pragma once

#include "overlays/overlays.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AudioDevice;
class LumTamiroVideoPlayer;
class PanelTamiroVideo;

// What LumTamiroVideoPlayerView shows for a question: the lesson player's loading (queue,
// progress, failure) and, once the files are in, the PanelTamiroVideo made from the loader queue
// and the movie list. The solution screen sets the record's files, starts loading, and follows
// ready/close/alert; the panel is disposed with the binding.
class LessonPlayerBinding : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The folder of stored lesson files; the app's storage folder "qor/" by default.
    Q_PROPERTY(QString storageFolder READ storageFolder WRITE setStorageFolder NOTIFY storageFolderChanged)
    // The app's overlays: while one is up the canvas hides outside full screen.
    Q_PROPERTY(Overlays *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
public:
    explicit LessonPlayerBinding(QObject *parent = nullptr);
    ~LessonPlayerBinding() override;

    QObject *panel() const;
    PanelTamiroVideo *panelTamiroVideo() const { return m_panel.get(); }
    double progress() const;
    bool loading() const;
    QString storageFolder() const { return m_storageFolder; }
    void setStorageFolder(const QString &folder);
    Overlays *overlays() const;
    void setOverlays(Overlays *overlays);

    // Where narrations play; made on first use from the system's default output when not set.
    void setAudioDevice(AudioDevice *device);
    // The key of the lesson documents; Server's DOCUMENT_KEY when not set.
    void setDocumentKey(const QString &key) { m_key = key; }

    // The record's document, narration and movie addresses (joined by ","), and whether the
    // lesson is stored for offline use.
    Q_INVOKABLE void setData(const QString &video, const QString &audio, const QString &swf, bool stored);
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void dispose();

Q_SIGNALS:
    void panelChanged();
    void progressChanged();
    void loadingChanged();
    void storageFolderChanged();
    void overlaysChanged();
    void close();
    void alert(const QString &text);

private:
    void ensurePlayer();

    QString m_storageFolder;
    QString m_key;
    QPointer<AudioDevice> m_device;
    QPointer<Overlays> m_overlays;
    std::unique_ptr<AudioDevice> m_ownDevice;
    std::unique_ptr<LumTamiroVideoPlayer> m_player;
    std::unique_ptr<PanelTamiroVideo> m_panel;
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

// A movie as the lesson canvas and the movie viewer see it: an SWF movie, a plain image or an
// animated image. It plays by its own timeline once started and draws its current frame in its
// own stage coordinates (0,0)-(frameSize) through whatever transform the painter carries.
//
// Frames: play() runs the timeline on Qt's animation clock at frameRate(); each frame due moves
// every timeline on by one (the movie's, and each placed sprite's on its own), and after a stall
// at most a few frames are run to catch up. advance() does the same steps by hand. A timeline
// loops at its end unless a frame's script stopped it; once nothing can change any more the
// clock rests though isPlaying() stays true.
//
// Unchanged frames: frameChanged() is emitted when what the movie shows changes. An SWF movie
// compares what its display lists hold (objects, their characters and properties, down through
// the sprites): a frame that places the same things again (a loop of equal frames, a move to
// where the object already is, a stopped timeline) emits nothing, and paint() then draws its
// kept picture instead of rendering anew. An animated image changes with each of its frames.
class Movie : public QObject
{
    Q_OBJECT
public:
    explicit Movie(QObject *parent = nullptr)
        : QObject(parent)
    {}
    ~Movie() override = default;

    // Loads from bytes; on failure returns false and errorString() says why.
    virtual bool load(const QByteArray &bytes) = 0;
    bool loadFile(const QString &path);

    virtual QSizeF frameSize() const = 0; // stage size in movie units (pixels)
    virtual qreal frameRate() const = 0;  // frames per second; 0 for a still picture
    virtual int frameCount() const = 0;
    virtual int currentFrame() const = 0;

    // Runs the timeline with real time / stops it. A stopped movie keeps its frame.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Moves the timeline on by whole frames, as playing does; for tools and tests.
    virtual void advance(int frames = 1) = 0;

    // Draws the current frame. Cheap to call again while the frame has not changed.
    virtual void paint(QPainter *painter) = 0;

    QString errorString() const { return m_error; }

    // Picks the movie kind from the bytes' signature (SWF, else any image format).
    static std::unique_ptr<Movie> create(const QByteArray &bytes, QString *error = nullptr);
    static std::unique_ptr<Movie> createFromFile(const QString &path, QString *error = nullptr);

Q_SIGNALS:
    // The current frame changed: whoever caches a picture of the movie redraws it.
    void frameChanged();

protected:
    void setErrorString(const QString &error) { m_error = error; }

private:
    QString m_error;
};

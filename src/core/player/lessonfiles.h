#pragma once

#include <QString>
#include <memory>

class Movie;
class Mp3Source;

// The loaded files of one drawn lesson, by their names in the loader queue: the document under
// "xml", the narration under "mp3" and the background movies under "0", "1", ... The player panel
// reads them at every start; whoever loaded them owns them.
class LessonFiles
{
public:
    virtual ~LessonFiles() = default;
    virtual QString text(const QString &name) const = 0;
    virtual std::shared_ptr<Mp3Source> audio(const QString &name) const = 0;
    virtual Movie *movie(const QString &name) const = 0;
};

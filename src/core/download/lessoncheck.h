#pragma once

#include <QString>

// Whether a stored lesson document reads as a lesson: its text descrambled with the document key
// and parsed. A body of the right length that is no Base64 or no XML is caught here, before its
// lesson counts as stored. Reads the file, so it runs on a worker. Empty: a lesson; else the reason.
QString checkLessonDocument(const QString &path, const QString &documentKey);

#pragma once

#include <QString>
#include <QVariant>

// Reads an XML property list into QVariant values (dict to QVariantMap, array to QVariantList,
// string, integer, real, true and false). Anything else in the file is an error.
class PlistReader
{
public:
    // The top value, or an invalid QVariant with error() set.
    QVariant read(const QString &path);
    QString error() const { return m_error; }

private:
    QString m_error;
};

/*
 * Reads the folders from environment variables at each call, so an unset variable gives an empty
 * text, not an error.
 */
#include "testpaths.h"

#include <QDir>
#include <QtGlobal>

namespace TestPaths {
QString binDir()
{
    return qEnvironmentVariable("QOR_BIN_DIR");
}
QString sourceDir()
{
    return qEnvironmentVariable("QOR_SOURCE_DIR");
}
QString dataDir()
{
    return qEnvironmentVariable("QOR_TEST_DATA");
}
QString corpusDir()
{
    return QDir(sourceDir()).absoluteFilePath(QStringLiteral("../shared/corpus"));
}
} // namespace TestPaths

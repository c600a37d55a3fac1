#pragma once

#include <QString>

// Where the build and the fixtures are, as ctest tells the suites.
namespace TestPaths {
QString binDir();    // build/bin: the project's executables
QString sourceDir(); // the source tree
QString dataDir();   // tests/data
QString corpusDir(); // ../shared/corpus beside the source tree
} // namespace TestPaths

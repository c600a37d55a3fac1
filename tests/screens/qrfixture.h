#pragma once

#include "screenenv.h"

#include <QString>

// The sample publisher's catalogue and QR codes in a suite's content folder, so that the sample
// QR images look up real replies.
namespace QrFixture {
// Copies the sample content's data files into the env's content folder.
void useSampleCatalogue(ScreenEnv &env);
// The path of a sample QR image (files/karekodlar/<name>).
QString sampleCode(const QString &name);
} // namespace QrFixture

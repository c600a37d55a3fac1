#pragma once

#include <QString>

// A byte count as the student reads it, in Turkish number format with decimal units:
// "48,3 MB", "2,1 GB", "512 B".
QString sizeText(qint64 bytes);

#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts (dialog buttons, the file dialog, text-field menus) in Turkish, from the
// translations Qt installs: the app speaks no other language.
namespace QtTranslations {
// Installs them on the application once; false when the catalogue cannot be found.
bool install(QCoreApplication *app);
// Where they were looked for.
QString folder();
} // namespace QtTranslations

#include "qttranslations.h"
#include "quickdialogtexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace QtTranslations {

QString folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool install(QCoreApplication *app)
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // "qt" is the meta catalogue that pulls in qtbase, qtdeclarative, qtmultimedia and the rest.
    auto *translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qt"),
                          QStringLiteral("_"), folder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    QCoreApplication::installTranslator(new QuickDialogTexts(app));
    // Dates and sizes in Qt's dialogs as Turkish readers write them.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    installed = translator;
    return true;
}

} // namespace QtTranslations

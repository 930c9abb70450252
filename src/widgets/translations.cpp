#include "widgets/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace widgets {

bool installQtTranslations(QCoreApplication &application)
{
    // "qt" is the catalogue that names all of Qt's modules (a deployed Windows program ships
    // it beside the executable); a system may only have the base module's "qtbase".
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        for (const QString &folder : folders) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), name, QStringLiteral("_"), folder))
                continue;
            translator->setParent(&application);
            return QCoreApplication::installTranslator(translator.release());
        }
    }
    return false;
}

} // namespace widgets

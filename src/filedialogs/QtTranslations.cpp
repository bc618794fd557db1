/*
 * Loads the toolkit's "qtbase" translation for the system locale into the running application,
 * with a property on the application object as the mark that this was done.
 */
#include "filedialogs/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->property("recipesQtTranslations").toBool())
        return;
    // Marked before loading, so a locale without a translation is not tried again.
    app->setProperty("recipesQtTranslations", true);
    auto* translator = new QTranslator(app);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

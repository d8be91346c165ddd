#include "HostLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallChineseTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool installed = false;
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* const translator = new QTranslator(&app); // owned by the application
        if (translator->load(QString::fromLatin1(name), folder) && QCoreApplication::installTranslator(translator))
            installed = true;
        else
            delete translator;
    }
    return installed;
}

void UseChineseLocaleUnlessSet() {
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

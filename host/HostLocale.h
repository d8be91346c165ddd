// The ticket office speaks Simplified Chinese: Qt's own texts (message-box buttons, the
// calendar, edit menus) come from Qt's Chinese translations, and dates and numbers follow a
// Chinese locale unless the user's system names a locale of its own.
#pragma once

class QCoreApplication;

// Returns false when Qt's Chinese translations could not be found.
bool InstallChineseTranslations(QCoreApplication& app);
void UseChineseLocaleUnlessSet();
// Maps the fonts the layouts name to fonts this system has.
void UseChineseFonts();

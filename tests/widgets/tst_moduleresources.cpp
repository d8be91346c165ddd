// The module carries its pictures: once loaded as the host loads it, its resource root holds
// the nineteen PNG files exactly as they are committed, under their upper-case names.
#include "host/ModuleLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

class TestModuleResources : public QObject {
    Q_OBJECT
private slots:
    void theLoadedModuleCarriesItsPictures() {
        QVERIFY(!QFile::exists(":/tovrask/pngtype/BG"));
        ModuleLibrary module;

        const QDir images(qEnvironmentVariable("TOV_SOURCE_DIR") + "/resources/images");
        const QStringList files = images.entryList({"*.png"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 19);
        const QDir root(":/tovrask/pngtype");
        QCOMPARE(root.entryList(QDir::Files).size(), 19);
        for (const QString& file : files) {
            const QString stored = root.filePath(QFileInfo(file).completeBaseName().toUpper());
            QFile carried(stored);
            QVERIFY2(carried.open(QIODevice::ReadOnly), qPrintable(stored));
            QFile committed(images.filePath(file));
            QVERIFY(committed.open(QIODevice::ReadOnly));
            QVERIFY2(carried.readAll() == committed.readAll(), qPrintable(file));
        }
    }
};

QTEST_MAIN(TestModuleResources)
#include "tst_moduleresources.moc"

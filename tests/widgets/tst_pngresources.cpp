// The module's nineteen PNG resources and LoadPngImage.
#include "core/Exception.h"
#include "resources/generator/PngHeader.h"
#include "ui/Image.h"
#include "widgets/PublicClass_U.h"

#include <QFile>
#include <QtTest>

namespace {

// The raw bytes of the module's resource stored under the name (upper case).
QByteArray resourceFile(const QString& storedName) {
    // Returns an empty array for a name not under the module's root, so a missing resource shows
    // up as failing checks instead of an abort.
    QFile file(":/tovrask/pngtype/" + storedName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Goes through LoadPngImage as the product does; the UTF-16 buffer of name stays valid for the
// whole call.
QImage loaded(const QString& name) {
    TImage image;
    LoadPngImage(&image, reinterpret_cast<const char16_t*>(name.utf16()));
    return image.Picture();
}

// Sum of the three colour channels, from 0 to 765, used to compare brightness while ignoring
// alpha.
int lightness(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

class TestPngResources : public QObject {
    Q_OBJECT
private slots:
    // All nineteen resources with width, height and PNG colour type: 6 is truecolour with alpha, 2
    // truecolour without; only the two restore pictures are type 2.
    void everyResourceDecodesAtItsSizeAndColourType_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("colourType");
        const QSize windowGlyph(20, 20);
        const QSize button(120, 34);
        const QList<std::tuple<const char*, QSize, int>> catalogue{
            {"bg", {1280, 118}, 6},
            {"closeunactive", windowGlyph, 6},
            {"closeactive", windowGlyph, 6},
            {"minunactive", windowGlyph, 6},
            {"minactive", windowGlyph, 6},
            {"topactive", {100, 57}, 6},
            {"searchbox", {1221, 71}, 6},
            {"settlesearchunactive", {90, 30}, 6},
            {"settlesearchactive", {90, 30}, 6},
            {"settleunactive", button, 6},
            {"settleactive", button, 6},
            {"settleallselectunactive", button, 6},
            {"settleallselectactive", button, 6},
            {"settlesubselectunactive", button, 6},
            {"settlesubselectactive", button, 6},
            {"processunactive", button, 6},
            {"processactive", button, 6},
            {"restoreunactive", button, 2},
            {"restoreactive", button, 2},
        };
        // Row names are the lower-case stems; the test upper-cases them to read the stored file.
        for (const auto& [name, size, colourType] : catalogue)
            QTest::newRow(name) << QString(name) << size.width() << size.height() << colourType;
    }
    void everyResourceDecodesAtItsSizeAndColourType() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colourType);

        const QByteArray file = resourceFile(name.toUpper());
        const auto header = readPngHeader(file);
        QVERIFY(header);
        QCOMPARE(header->width, quint32(width));
        QCOMPARE(header->height, quint32(height));
        // Every resource must be 8-bit and not interlaced.
        QCOMPARE(header->bitDepth, 8);
        QCOMPARE(header->colourType, colourType);
        QCOMPARE(header->interlace, 0);
        // All but the banner must stay at or under 4336 bytes; on failure the message gives the
        // actual size.
        if (name != "bg")
            QVERIFY2(file.size() <= 4336, qPrintable(QString("%1 bytes").arg(file.size())));

        // With auto size on, loading must resize the control to the picture, and the decoded image
        // has an alpha channel exactly when the header says type 6.
        TImage image;
        image.SetAutoSize(true);
        LoadPngImage(&image, reinterpret_cast<const char16_t*>(name.utf16()));
        QCOMPARE(image.Picture().size(), QSize(width, height));
        QCOMPARE(image.size(), QSize(width, height));
        QCOMPARE(image.Picture().hasAlphaChannel(), colourType == 6);
    }

    // Lower-case, upper-case and mixed-case names must all give the same picture.
    void theStoredUpperCaseNameGivesTheSamePicture() {
        const QImage lower = loaded("settleactive");
        QVERIFY(!lower.isNull());
        QCOMPARE(loaded("SETTLEACTIVE"), lower);
        QCOMPARE(loaded("SettleActive"), lower);
    }

    // A resource named SETTLEACTIVE also exists at the root; loading must still give the module's
    // 120x34 picture.
    void anotherBinarysResourceOfTheSameNameIsNeverShown() {
        QVERIFY(QFile::exists(":/SETTLEACTIVE"));
        QCOMPARE(loaded("settleactive").size(), QSize(120, 34));
    }

    // Unknown, empty, path-escaping and root-absolute names must each raise EResNotFound, with the
    // name quoted verbatim.
    void aMissingNameIsReportedAndThePictureKept_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "nosuch";
        QTest::newRow("empty") << "";
        QTest::newRow("outside the module's root") << "../../SETTLEACTIVE";
        QTest::newRow("another binary's resource") << "/SETTLEACTIVE";
    }
    void aMissingNameIsReportedAndThePictureKept() {
        QFETCH(QString, name);
        TImage image;
        LoadPngImage(&image, u"minactive");
        // Taken after a good load, so the final compare proves that a failed load keeps the
        // earlier picture.
        const QImage before = image.Picture();
        try {
            LoadPngImage(&image, reinterpret_cast<const char16_t*>(name.utf16()));
            QFAIL("no error raised");
        } catch (const EResNotFound& error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Resource " + name + " not found");
        }
        QCOMPARE(image.Picture(), before);
    }

    // A missing name is not the error expected here, so EResNotFound fails the test; the error
    // expected has the decoder's own text after a fixed prefix, hence the check that the message
    // is longer than that prefix.
    void anInvalidPngRaisesTheDecodersErrorAndThePictureIsKept() {
        TImage image;
        LoadPngImage(&image, u"minactive");
        const QImage before = image.Picture();
        try {
            LoadPngImage(&image, u"bogus");
            QFAIL("no error raised");
        } catch (const EResNotFound& error) {
            QFAIL(error.what());
        } catch (const Exception& error) {
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.startsWith("Resource bogus is not a valid PNG image: "), qPrintable(message));
            QVERIFY2(message.size() > QString("Resource bogus is not a valid PNG image: ").size(),
                     qPrintable(message));
        }
        QCOMPARE(image.Picture(), before);
    }

    // A null control must raise EInvalidOperation even when the name is valid.
    void noControlIsAnError() { QVERIFY_THROWS_EXCEPTION(EInvalidOperation, LoadPngImage(nullptr, u"bg")); }

    // Every pixel must be fully clear or fully opaque; grey 177 at the top-left and one pixel in
    // from the bottom-right, white at the bottom-right and at x 1 on the last row, clear at the
    // top-right, the centre and (2,2).
    void theSearchBoxIsAnOutlineOfOpaqueAndTransparentPixelsOnly() {
        const QImage box = loaded("searchbox").convertToFormat(QImage::Format_ARGB32);
        const int right = box.width() - 1;
        const int bottom = box.height() - 1;
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x) {
                const int alpha = qAlpha(box.pixel(x, y));
                QVERIFY2(alpha == 0 || alpha == 255,
                         qPrintable(QString("alpha %1 at %2,%3").arg(alpha).arg(x).arg(y)));
            }
        }
        QCOMPARE(box.pixel(0, 0), qRgb(177, 177, 177));
        QCOMPARE(box.pixel(right - 1, bottom - 1), qRgb(177, 177, 177));
        QCOMPARE(box.pixel(right, bottom), qRgb(255, 255, 255));
        QCOMPARE(box.pixel(1, bottom), qRgb(255, 255, 255));
        QCOMPARE(qAlpha(box.pixel(right, 0)), 0);
        QCOMPARE(qAlpha(box.pixel(box.width() / 2, box.height() / 2)), 0);
        QCOMPARE(qAlpha(box.pixel(2, 2)), 0);
    }

    void theWindowGlyphsFrameIsFaintUntilActive_data() {
        QTest::addColumn<QString>("stem");
        QTest::newRow("minimise") << "min";
        QTest::newRow("close") << "close";
    }
    void theWindowGlyphsFrameIsFaintUntilActive() {
        QFETCH(QString, stem);
        const QImage unactive = loaded(stem + "unactive").convertToFormat(QImage::Format_ARGB32);
        const QImage active = loaded(stem + "active").convertToFormat(QImage::Format_ARGB32);
        // At the left edge, y 10, the unactive picture has alpha 77 and the active one is opaque
        // with red 255.
        QCOMPARE(qAlpha(unactive.pixel(0, 10)), 77);
        QCOMPARE(qAlpha(active.pixel(0, 10)), 255);
        QCOMPARE(qRed(active.pixel(0, 10)), 255);
        // Transparent ground between frame and glyph.
        QCOMPARE(qAlpha(unactive.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(active.pixel(2, 2)), 0);
    }

    void theBannerHasADarkerTopBandAndARedFlag() {
        const QImage banner = loaded("bg");
        const QRgb flag = banner.pixel(42, 23);
        QVERIFY(qRed(flag) > 180 && qGreen(flag) < 80);
        qint64 band = 0;
        qint64 below = 0;
        // Samples rows 45 and 55 every 7 pixels from x 100 to 1199; the summed lightness of row 45
        // must be the lower one.
        for (int x = 100; x < 1200; x += 7) {
            band += lightness(banner.pixel(x, 45));
            below += lightness(banner.pixel(x, 55));
        }
        QVERIFY(band < below);
        QVERIFY(qGreen(banner.pixel(640, 100)) > qRed(banner.pixel(640, 100)));
    }

    void activeButtonsAreLighterThanUnactiveOnes_data() {
        QTest::addColumn<QString>("stem");
        for (const char* stem :
             {"settlesearch", "settle", "settleallselect", "settlesubselect", "process", "restore"})
            QTest::newRow(stem) << QString(stem);
    }
    // A single pixel, (3,5), per pair: the active picture must be lighter overall, or at least
    // bluer.
    void activeButtonsAreLighterThanUnactiveOnes() {
        QFETCH(QString, stem);
        const QRgb unactive = loaded(stem + "unactive").pixel(3, 5);
        const QRgb active = loaded(stem + "active").pixel(3, 5);
        QVERIFY(lightness(active) > lightness(unactive) || qBlue(active) > qBlue(unactive));
    }
};

QTEST_MAIN(TestPngResources)
#include "tst_pngresources.moc"

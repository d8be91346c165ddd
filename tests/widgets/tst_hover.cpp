// The hover rule of the image buttons, driven with real mouse events: the active picture
// while the mouse is over a button, the unactive one otherwise, and no change on a click.
#include "ui/Image.h"
#include "widgets/PublicClass_U.h"

#include <QEnterEvent>
#include <QtTest>

namespace {

const char16_t* resourceName(const QString& name) {
    return reinterpret_cast<const char16_t*>(name.utf16());
}

QImage picture(const QString& name) {
    TImage image;
    LoadPngImage(&image, resourceName(name));
    return image.Picture();
}

// A shown window holding one image button wired as the frames wire theirs: the active
// picture loaded on every mouse move (or, for the restore button, when the mouse enters),
// the unactive one when it leaves. The window counts the loads its handlers make.
struct HoverButton {
    QWidget window;
    TImage* button = new TImage(&window);
    QString active;
    QString unactive;
    int activeLoads = 0;
    int clicks = 0;

    HoverButton(const QString& stem, bool activeOnEnter)
        : active(stem + "active"), unactive(stem + "unactive") {
        window.resize(400, 200);
        button->SetAutoSize(true);
        button->SetHandCursor(true);
        button->move(100, 50);
        LoadPngImage(button, resourceName(unactive));
        const auto loadActive = [this] {
            ++activeLoads;
            LoadPngImage(button, resourceName(active));
        };
        if (activeOnEnter)
            button->OnMouseEnter = [loadActive](QObject*) { loadActive(); };
        else
            button->OnMouseMove = [loadActive](QObject*, Qt::KeyboardModifiers, int, int) { loadActive(); };
        button->OnMouseLeave = [this](QObject*) { LoadPngImage(button, resourceName(unactive)); };
        button->OnClick = [this](QObject*) { ++clicks; };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseMove(&window, QPoint(5, 5));
        LoadPngImage(button, resourceName(unactive));
        activeLoads = 0;
    }

    QPoint inside(int x, int y) const { return button->pos() + QPoint(x, y); }
};

} // namespace

class TestHover : public QObject {
    Q_OBJECT
private slots:
    void theHoverRule_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("activeOnEnter");
        QTest::addColumn<QSize>("size");
        QTest::newRow("img_close") << "close" << false << QSize(20, 20);
        QTest::newRow("img_min") << "min" << false << QSize(20, 20);
        QTest::newRow("img_settlesearch") << "settlesearch" << false << QSize(90, 30);
        QTest::newRow("img_Settle") << "settle" << false << QSize(120, 34);
        QTest::newRow("img_allselect") << "settleallselect" << false << QSize(120, 34);
        QTest::newRow("img_SubSelect") << "settlesubselect" << false << QSize(120, 34);
        QTest::newRow("img_Process") << "process" << false << QSize(120, 34);
        QTest::newRow("img_restore") << "restore" << true << QSize(120, 34);
    }
    void theHoverRule() {
        QFETCH(QString, stem);
        QFETCH(bool, activeOnEnter);
        QFETCH(QSize, size);
        HoverButton f(stem, activeOnEnter);
        const QImage active = picture(f.active);
        const QImage unactive = picture(f.unactive);
        QVERIFY(active != unactive);

        QTest::mouseMove(&f.window, f.inside(2, 2));
        QCOMPARE(f.button->Picture(), active);
        QCOMPARE(f.button->size(), size);
        QCOMPARE(f.activeLoads, 1);

        // Moving on within the button: reloaded on every move when the move is the trigger.
        QTest::mouseMove(&f.window, f.inside(5, 6));
        QTest::mouseMove(&f.window, f.inside(size.width() - 2, size.height() - 2));
        QCOMPARE(f.activeLoads, activeOnEnter ? 1 : 3);
        QCOMPARE(f.button->Picture(), active);
        QCOMPARE(f.button->size(), size);

        QTest::mouseMove(&f.window, QPoint(390, 190));
        QCOMPARE(f.button->Picture(), unactive);
        QCOMPARE(f.button->size(), size);
    }

    void aClickChangesNoPicture_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("activeOnEnter");
        QTest::newRow("img_Settle") << "settle" << false;
        QTest::newRow("img_restore") << "restore" << true;
    }
    void aClickChangesNoPicture() {
        QFETCH(QString, stem);
        QFETCH(bool, activeOnEnter);
        HoverButton f(stem, activeOnEnter);
        QTest::mouseMove(&f.window, f.inside(10, 10));
        const QImage before = f.button->Picture();
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.clicks, 1);
        QCOMPARE(f.button->Picture(), before);
    }

    // The mouse arriving without a move event: only the restore button changes at once.
    void enteringWithoutMoving_data() {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<bool>("activeOnEnter");
        QTest::newRow("img_restore shows its active picture") << "restore" << true;
        QTest::newRow("img_Settle waits for a move") << "settle" << false;
    }
    void enteringWithoutMoving() {
        QFETCH(QString, stem);
        QFETCH(bool, activeOnEnter);
        HoverButton f(stem, activeOnEnter);
        const QPointF at(10, 10);
        QEnterEvent enter(at, f.button->mapTo(&f.window, at), f.button->mapToGlobal(at));
        QApplication::sendEvent(f.button, &enter);
        QCOMPARE(f.button->Picture(), picture(activeOnEnter ? f.active : f.unactive));
    }

    void theWindowGlyphsAreDrawnOverTheBanner() {
        QWidget window;
        window.resize(1280, 118);
        TImage banner(&window);
        banner.SetAutoSize(true);
        LoadPngImage(&banner, u"bg");
        TImage close(&window);
        close.SetAutoSize(true);
        close.SetTransparent(true);
        close.move(1250, 10);
        LoadPngImage(&close, u"closeunactive");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage shown = window.grab().toImage();
        const QPoint ground(1250 + 3, 10 + 3);
        QCOMPARE(shown.pixel(ground), banner.Picture().pixel(ground));
        QCOMPARE(shown.pixel(1250 + 10, 10 + 10), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestHover)
#include "tst_hover.moc"

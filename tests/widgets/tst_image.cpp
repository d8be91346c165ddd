// The platform's image and label controls, driven with real mouse events.
#include "ui/Image.h"
#include "ui/Label.h"

#include <QEnterEvent>
#include <QtTest>

namespace {

// A picture whose left half is fully transparent and whose right half is opaque blue.
QImage halfBluePicture(QSize size) {
    // Filled transparent first so the left half keeps alpha 0, then columns from width / 2 onward
    // are painted blue; for a 40-wide picture that is x 20 to 39, which the transparency test
    // samples through window x 45, picture x 35.
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 2; x < size.width(); ++x)
            picture.setPixelColor(x, y, Qt::blue);
    }
    return picture;
}

// A shown window with one image control.
struct Fixture {
    QWidget window;
    // Declared after window so that window exists when this initializer runs; as the window's
    // child it is destroyed with the Fixture, so the raw pointer is valid for the fixture's whole
    // life.
    TImage* image = new TImage(&window);
    // Each handler appends "kind:objectName", so tests can compare the exact order of callbacks,
    // or filter by prefix when only one kind matters.
    QStringList events;

    Fixture() {
        window.resize(300, 200);
        // The control covers window x 50 to 129 and y 40 to 69, so (60,50) and (70,55) fall inside
        // it, while (5,5) and (250,150) fall outside.
        image->SetBounds(50, 40, 80, 30);
        image->OnClick = [this](QObject* sender) { events << "click:" + sender->objectName(); };
        image->OnMouseEnter = [this](QObject* sender) { events << "enter:" + sender->objectName(); };
        image->OnMouseLeave = [this](QObject* sender) { events << "leave:" + sender->objectName(); };
        // Set before any event is delivered, so every recorded entry carries img_test.
        image->SetName("img_test");
        window.show();
        // Real mouse moves and clicks need a mapped, exposed window to be delivered.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The mouse starts outside the control; what its arrival there raised is not a test's.
        QTest::mouseMove(&window, QPoint(5, 5));
        events.clear();
    }
};

} // namespace

class TestImage : public QObject {
    Q_OBJECT
private slots:
    // Auto size is on before the picture arrives, so the 120x34 picture resizes the control while
    // the 7,9 position set by SetBounds is kept.
    void autoSizeTakesThePicturesSize() {
        QWidget window;
        TImage image(&window);
        image.SetBounds(7, 9, 10, 10);
        image.SetAutoSize(true);
        image.SetPicture(halfBluePicture(QSize(120, 34)));
        QCOMPARE(image.geometry(), QRect(7, 9, 120, 34));

        // Emptying the picture keeps size and position.
        image.ClearPicture();
        QVERIFY(image.Picture().isNull());
        QCOMPARE(image.geometry(), QRect(7, 9, 120, 34));
    }

    // Without auto size the picture leaves the 10x10 size alone; turning auto size on later
    // applies the size of the picture already held, at once.
    void withoutAutoSizeTheControlKeepsItsSize() {
        TImage image;
        image.SetBounds(0, 0, 10, 10);
        image.SetPicture(halfBluePicture(QSize(120, 34)));
        QCOMPARE(image.size(), QSize(10, 10));
        image.SetAutoSize(true);
        QCOMPARE(image.size(), QSize(120, 34));
    }

    // Pixel (3,0) is in the blue right half, so it stays blue only if refilling the caller's image
    // with red does not reach the control's copy.
    void theControlKeepsItsOwnCopyOfThePicture() {
        TImage image;
        QImage picture = halfBluePicture(QSize(4, 4));
        image.SetPicture(picture);
        picture.fill(Qt::red);
        QCOMPARE(image.Picture().pixelColor(3, 0), QColor(Qt::blue));
    }

    // The window paints itself red; with Transparent set, the clear left half of the picture must
    // let that red through.
    void aTransparentPictureShowsWhatLiesBeneath() {
        QWidget window;
        window.resize(100, 60);
        window.setAutoFillBackground(true);
        QPalette red = window.palette();
        red.setColor(QPalette::Window, Qt::red);
        window.setPalette(red);
        TImage image(&window);
        image.SetTransparent(true);
        image.SetAutoSize(true);
        image.SetPicture(halfBluePicture(QSize(40, 20)));
        image.move(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage shown = window.grab().toImage();
        QCOMPARE(shown.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(45, 15), QColor(Qt::blue));
    }

    void handCursorOnRequest() {
        TImage image;
        QCOMPARE(image.cursor().shape(), Qt::ArrowCursor);
        image.SetHandCursor(true);
        QCOMPARE(image.cursor().shape(), Qt::PointingHandCursor);
        image.SetHandCursor(false);
        QCOMPARE(image.cursor().shape(), Qt::ArrowCursor);
    }

    // Keeping only click entries ignores any enter or leave raised on the way, while still
    // requiring exactly one click.
    void aClickRaisesOnClickOnceWithTheControlAsSender() {
        Fixture f;
        QTest::mouseClick(f.image, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(f.events.filter("click:"), QStringList{"click:img_test"});
    }

    void aPressReleasedOutsideIsNoClick() {
        Fixture f;
        QTest::mousePress(f.image, Qt::LeftButton, {}, QPoint(10, 10));
        // The release at x 200 is outside the 80-wide control, so no click may be recorded.
        QTest::mouseRelease(f.image, Qt::LeftButton, {}, QPoint(200, 10));
        QVERIFY(f.events.filter("click:").isEmpty());
    }

    void mouseMovesReportPositionAndModifiers() {
        Fixture f;
        QList<QPoint> moves;
        Qt::KeyboardModifiers modifiers;
        QObject* sender = nullptr;
        // Coordinates arrive relative to the control, and the modifiers come with them; the QTest
        // moves carry none.
        f.image->OnMouseMove = [&](QObject* from, Qt::KeyboardModifiers shift, int x, int y) {
            sender = from;
            modifiers = shift;
            moves << QPoint(x, y);
        };
        QTest::mouseMove(f.image, QPoint(3, 4));
        QTest::mouseMove(f.image, QPoint(20, 25));
        QCOMPARE(moves, (QList<QPoint>{{3, 4}, {20, 25}}));
        QCOMPARE(sender, f.image);

        // Sent directly so that the Shift modifier reaches the handler exactly as given.
        QMouseEvent shifted(QEvent::MouseMove, QPointF(6, 7), f.image->mapToGlobal(QPointF(6, 7)),
                            Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(f.image, &shifted);
        QCOMPARE(moves.last(), QPoint(6, 7));
        QCOMPARE(modifiers, Qt::ShiftModifier);
    }

    // Two moves inside must give a single enter and the move out a single leave; comparing the
    // whole list also proves that nothing else was recorded after the fixture cleared it.
    void theMouseEnteringAndLeavingIsReported() {
        Fixture f;
        QTest::mouseMove(&f.window, QPoint(60, 50));
        QTest::mouseMove(&f.window, QPoint(70, 55));
        QTest::mouseMove(&f.window, QPoint(250, 150));
        QCOMPARE(f.events, (QStringList{"enter:img_test", "leave:img_test"}));
    }

    void aLabelSizesItselfToItsTextAndFont() {
        TLabel label;
        QVERIFY(label.AutoSize());
        QVERIFY(label.Transparent());
        label.move(5, 6);
        label.SetCaption("ab");
        const QSize shortSize = label.size();
        QCOMPARE(shortSize, label.sizeHint());
        label.SetCaption("abcdefgh");
        QVERIFY(label.width() > shortSize.width());

        // After a font change the size must follow sizeHint again, grow to at least the 40-pixel
        // font and keep the position.
        QFont bigger = label.font();
        bigger.setPixelSize(40);
        label.setFont(bigger);
        QCOMPARE(label.size(), label.sizeHint());
        QVERIFY(label.height() >= 40);
        QCOMPARE(label.pos(), QPoint(5, 6));

        // With auto size off, an explicit resize sticks even when the caption gets longer.
        label.SetAutoSize(false);
        label.resize(30, 20);
        label.SetCaption("a much longer caption than before");
        QCOMPARE(label.size(), QSize(30, 20));
    }

    // A click on the label must reach its own OnClick once, with the label itself as sender.
    void aLabelClickIsTheLabelsOwn() {
        QWidget window;
        window.resize(200, 100);
        TLabel label(&window);
        label.SetCaption("caption");
        label.move(10, 10);
        int clicks = 0;
        QObject* sender = nullptr;
        label.OnClick = [&](QObject* from) {
            ++clicks;
            sender = from;
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(clicks, 1);
        QCOMPARE(sender, &label);
    }
};

QTEST_MAIN(TestImage)
#include "tst_image.moc"

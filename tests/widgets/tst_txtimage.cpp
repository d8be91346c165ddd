// The captioned image control: placing the caption, following the picture, the caption's
// events counting as the image's, propagation to the caption, renaming, and its use from a
// layout description.
#include "ui/Image.h"
#include "ui_tabstrip.h"
#include "widgets/PublicClass_U.h"
#include "widgets/TxtImage.h"

#include <QEnterEvent>
#include <QPointer>
#include <QtTest>

Q_DECLARE_METATYPE(TLabelPosition)

namespace {

// The caption's left and top when the caption keeps its size.
QPoint captionAt(const TTxtImage& image) {
    return image.ImageLabel()->pos();
}

// Where lpAbove with LTop 0 puts the caption: centred on the picture, halves toward zero.
QPoint centred(const TTxtImage& image) {
    const QWidget* label = image.ImageLabel();
    return {image.x() + (image.width() - label->width()) / 2,
            image.y() + (image.height() - label->height()) / 2};
}

// A shown window with a 100×57 captioned image whose caption lies on its picture, leaving
// room for the mouse to be on the picture and off the caption.
struct Fixture {
    QWidget window;
    TTxtImage* image = new TTxtImage(&window);
    QStringList events;

    Fixture() {
        window.resize(400, 200);
        image->SetName("img_tab");
        image->SetCaption("结账");
        image->SetBounds(100, 50, 100, 57);
        image->OnClick = [this](QObject* sender) { events << "click:" + sender->objectName(); };
        image->OnMouseEnter = [this](QObject* sender) { events << "enter:" + sender->objectName(); };
        image->OnMouseLeave = [this](QObject* sender) { events << "leave:" + sender->objectName(); };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The mouse starts outside both; what its arrival raised is not a test's.
        QTest::mouseMove(&window, QPoint(5, 5));
        events.clear();
    }

    QPoint onPictureOffCaption() const { return image->pos() + QPoint(3, 3); }
    QPoint onCaption() const { return image->ImageLabel()->geometry().center(); }
};

} // namespace

class TestTxtImage : public QObject {
    Q_OBJECT
private slots:
    void aNewControlHasItsCaptionAndDefaults() {
        QWidget window;
        TTxtImage image(&window);
        TOwnBoundLabel* label = image.ImageLabel();
        QVERIFY(label);
        QCOMPARE(label->objectName(), "ImageLabel");
        QCOMPARE(label->Owner(), &image);
        QCOMPARE(label->parentWidget(), &window);
        QVERIFY(label->Transparent());
        QVERIFY(label->SubComponent());
        QVERIFY(!label->isHidden());
        QCOMPARE(image.LabelPosition(), lpAbove);
        QCOMPARE(image.LabelSpacing(), 3);
        QCOMPARE(image.LTop(), 0);
        QVERIFY(!image.findChild<QLabel*>());
    }

    void placingTheCaption_data() {
        QTest::addColumn<TLabelPosition>("position");
        QTest::addColumn<QRect>("picture");
        QTest::addColumn<QSize>("caption");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("lTop");
        QTest::addColumn<QPoint>("expected");
        const QSize caption(30, 20);
        const QRect tab(541, 0, 100, 57);
        const QRect picture(10, 10, 100, 57);
        QTest::newRow("above, centred") << lpAbove << tab << caption << 3 << 0 << QPoint(576, 18);
        QTest::newRow("above, LTop 5") << lpAbove << tab << caption << 3 << 5 << QPoint(576, 5);
        QTest::newRow("above, LTop -25") << lpAbove << tab << caption << 3 << -25 << QPoint(576, -25);
        QTest::newRow("above, caption wider: -5 halves to -2")
            << lpAbove << QRect(10, 10, 20, 57) << QSize(25, 20) << 3 << 0 << QPoint(8, 28);
        QTest::newRow("above, caption wider: -7 halves to -3")
            << lpAbove << QRect(10, 10, 20, 57) << QSize(27, 20) << 3 << 0 << QPoint(7, 28);
        QTest::newRow("above, caption taller: -5 halves to -2")
            << lpAbove << QRect(10, 10, 100, 15) << caption << 3 << 0 << QPoint(45, 8);
        QTest::newRow("above ignores the spacing")
            << lpAbove << picture << caption << 50 << 0 << QPoint(45, 28);
        QTest::newRow("above at negative coordinates")
            << lpAbove << QRect(-40, -30, 20, 10) << caption << 3 << 0 << QPoint(-45, -35);
        QTest::newRow("below") << lpBelow << picture << caption << 3 << 0 << QPoint(10, 70);
        QTest::newRow("below ignores LTop") << lpBelow << picture << caption << 3 << 9 << QPoint(10, 70);
        QTest::newRow("below, no spacing") << lpBelow << picture << caption << 0 << 0 << QPoint(10, 67);
        QTest::newRow("left") << lpLeft << picture << caption << 3 << 0 << QPoint(-23, 28);
        QTest::newRow("left, caption taller: -5 halves to -2")
            << lpLeft << QRect(10, 10, 100, 15) << caption << 3 << 0 << QPoint(-23, 8);
        QTest::newRow("right") << lpRight << picture << caption << 3 << 0 << QPoint(113, 28);
        QTest::newRow("right, negative spacing")
            << lpRight << picture << caption << -5 << 0 << QPoint(105, 28);
    }
    void placingTheCaption() {
        QFETCH(TLabelPosition, position);
        QFETCH(QRect, picture);
        QFETCH(QSize, caption);
        QFETCH(int, spacing);
        QFETCH(int, lTop);
        QFETCH(QPoint, expected);

        QWidget window;
        TTxtImage image(&window);
        image.ImageLabel()->SetAutoSize(false);
        image.ImageLabel()->resize(caption);
        image.SetLabelSpacing(spacing);
        image.SetLTop(lTop);
        image.SetLabelPosition(position);
        image.SetBounds(picture.x(), picture.y(), picture.width(), picture.height());
        QCOMPARE(captionAt(image), expected);
        QCOMPARE(image.ImageLabel()->size(), caption);
    }

    void changingTheSpacingUnderAboveLeavesTheCaption() {
        QWidget window;
        TTxtImage image(&window);
        image.SetCaption("结账");
        image.SetBounds(10, 10, 100, 57);
        const QPoint before = captionAt(image);
        image.SetLabelSpacing(40);
        QCOMPARE(image.LabelSpacing(), 40);
        QCOMPARE(captionAt(image), before);

        image.SetLabelPosition(lpBelow);
        QCOMPARE(captionAt(image), QPoint(10, 10 + 57 + 40));
    }

    void settingLTopPlacesTheCaption() {
        QWidget window;
        TTxtImage image(&window);
        image.SetBounds(10, 10, 100, 57);
        image.SetLTop(-4);
        QCOMPARE(captionAt(image).y(), 6);
        image.SetLTop(0);
        QCOMPARE(captionAt(image), centred(image));
    }

    void theCaptionFollowsMovesAndResizes() {
        Fixture f;
        f.image->SetBounds(20, 30, 100, 57);
        QCOMPARE(captionAt(*f.image), centred(*f.image));

        f.image->move(150, 100);
        QCOMPARE(captionAt(*f.image), centred(*f.image));

        // Through a plain widget pointer, as a layout or other code would do it.
        QWidget* const widget = f.image;
        widget->move(60, 20);
        QCOMPARE(captionAt(*f.image), centred(*f.image));
        widget->resize(200, 90);
        QCOMPARE(captionAt(*f.image), centred(*f.image));
        widget->setGeometry(5, 6, 40, 30);
        QCOMPARE(captionAt(*f.image), centred(*f.image));
    }

    void aNewPictureOfAnotherSizeMovesTheCaption() {
        QWidget window;
        TTxtImage image(&window);
        image.SetCaption("结账");
        image.SetBounds(541, 0, 10, 10);
        image.SetAutoSize(true);
        LoadPngImage(&image, u"topactive");
        QCOMPARE(image.size(), QSize(100, 57));
        QCOMPARE(captionAt(image), centred(image));

        image.SetLabelPosition(lpRight);
        LoadPngImage(&image, u"settleactive");
        QCOMPARE(captionAt(image).x(), 541 + 120 + 3);
    }

    void aLongerCaptionIsCentredAgain() {
        QWidget window;
        TTxtImage image(&window);
        image.SetCaption("结账");
        image.SetBounds(541, 0, 100, 57);
        const int narrow = image.ImageLabel()->width();
        image.SetCaption("结账结账结账");
        QVERIFY(image.ImageLabel()->width() > narrow);
        QCOMPARE(captionAt(image), centred(image));

        QFont bigger = image.CaptionFont();
        bigger.setPixelSize(30);
        image.SetCaptionFont(bigger);
        QCOMPARE(captionAt(image), centred(image));
    }

    void clickingTheCaptionClicksTheImageOnce() {
        Fixture f;
        int captionClicks = 0;
        f.image->ImageLabel()->OnClick = [&](QObject*) { ++captionClicks; };
        QTest::mouseClick(f.image->ImageLabel(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(f.events.filter("click:"), QStringList{"click:img_tab"});
        QCOMPARE(captionClicks, 1);
    }

    void fromPictureToCaptionIsLeaveThenEnterOfTheImage() {
        Fixture f;
        QTest::mouseMove(&f.window, f.onPictureOffCaption());
        QCOMPARE(f.events, QStringList{"enter:img_tab"});
        f.events.clear();
        QTest::mouseMove(&f.window, f.onCaption());
        QCOMPARE(f.events, (QStringList{"leave:img_tab", "enter:img_tab"}));
        f.events.clear();
        QTest::mouseMove(&f.window, QPoint(390, 190));
        QCOMPARE(f.events, QStringList{"leave:img_tab"});
    }

    void hidingDisablingAndReadingOrderReachTheCaption() {
        Fixture f;
        TOwnBoundLabel* label = f.image->ImageLabel();
        f.image->hide();
        QVERIFY(label->isHidden());
        f.image->show();
        QVERIFY(label->isVisible());

        f.image->setEnabled(false);
        QVERIFY(!label->isEnabled());
        f.image->setEnabled(true);
        QVERIFY(label->isEnabled());

        f.image->setLayoutDirection(Qt::RightToLeft);
        QCOMPARE(label->layoutDirection(), Qt::RightToLeft);
    }

    void aNewParentShowsTheCaptionEvenIfTheImageIsHidden() {
        Fixture f;
        QWidget other(&f.window);
        other.setGeometry(0, 0, 300, 150);
        other.show();
        f.image->hide();
        f.image->SetParent(&other);
        QCOMPARE(f.image->ImageLabel()->parentWidget(), &other);
        QVERIFY(f.image->ImageLabel()->isVisible());
        QVERIFY(f.image->isHidden());

        // The caption follows a parent given through a plain widget pointer too.
        static_cast<QWidget*>(f.image)->setParent(&f.window);
        QCOMPARE(f.image->ImageLabel()->parentWidget(), &f.window);
        QVERIFY(f.image->ImageLabel()->isVisible());

        // A visible image stays visible on its new parent.
        f.image->show();
        f.image->SetParent(&other);
        QVERIFY(f.image->isVisible());
        QVERIFY(f.image->ImageLabel()->isVisible());
        QCOMPARE(captionAt(*f.image), centred(*f.image));
    }

    void withoutAParentTheCaptionWaitsHidden() {
        QWidget window;
        TTxtImage image(&window);
        image.SetParent(nullptr);
        QCOMPARE(image.ImageLabel()->parentWidget(), nullptr);
        QVERIFY(image.ImageLabel()->isHidden());
        TTxtImage orphan;
        QVERIFY(orphan.ImageLabel()->isHidden());
    }

    void renaming_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("caption is the name") << "img_Tab"
                                             << "img_Tab"
                                             << "img_New"
                                             << "img_New";
        QTest::newRow("caption is the name in other case") << "img_tab"
                                                           << "IMG_TAB"
                                                           << "img_New"
                                                           << "img_New";
        QTest::newRow("caption differs") << "img_Tab"
                                         << "结账"
                                         << "img_New"
                                         << "结账";
        QTest::newRow("only A to Z fold") << "img_ä"
                                          << "IMG_Ä"
                                          << "img_New"
                                          << "IMG_Ä";
        QTest::newRow("same length, other text") << "img_Tab"
                                                 << "img_Tap"
                                                 << "img_New"
                                                 << "img_Tap";
    }
    void renaming() {
        QFETCH(QString, oldName);
        QFETCH(QString, caption);
        QFETCH(QString, newName);
        QFETCH(QString, expected);
        TTxtImage image;
        image.SetName(oldName);
        image.SetCaption(caption);
        image.SetName(newName);
        QCOMPARE(image.objectName(), newName);
        QCOMPARE(image.Caption(), expected);
    }

    // A layout creates the control first and names it afterwards.
    void theCaptionStartsAsTheName() {
        TTxtImage image;
        QCOMPARE(image.Caption(), "");
        image.setObjectName("img_SettleAccount");
        QCOMPARE(image.Caption(), "img_SettleAccount");
        TOwnBoundLabel label(&image);
        QCOMPARE(label.Caption(), "img_SettleAccount");
    }

    void onceTheCaptionIsDestroyedTheImageGoesOnWithoutIt() {
        QWidget window;
        QWidget other;
        TTxtImage image(&window);
        image.SetBounds(10, 10, 100, 57);
        delete image.ImageLabel();
        QCOMPARE(image.ImageLabel(), nullptr);

        image.SetLabelPosition(lpRight);
        QCOMPARE(image.LabelPosition(), lpAbove);
        image.SetLabelSpacing(7);
        image.SetBounds(20, 20, 50, 50);
        image.SetCaption("结账");
        image.SetName("img_x");
        image.hide();
        image.SetParent(&other);
        QCOMPARE(image.parentWidget(), &other);
        QVERIFY(!window.findChild<QLabel*>());

        image.SetupInternalLabel();
        QVERIFY(image.ImageLabel());
        QCOMPARE(image.ImageLabel()->parentWidget(), nullptr);
    }

    void theImageDeletesItsCaption() {
        QWidget window;
        auto* image = new TTxtImage(&window);
        const QPointer<TOwnBoundLabel> label = image->ImageLabel();
        delete image;
        QVERIFY(label.isNull());
    }

    void aParentDeletingBothIsSafe_data() {
        QTest::addColumn<bool>("captionFirst");
        QTest::newRow("image first") << false;
        QTest::newRow("caption first") << true;
    }
    void aParentDeletingBothIsSafe() {
        QFETCH(bool, captionFirst);
        auto window = std::make_unique<QWidget>();
        auto* image = new TTxtImage(window.get());
        if (captionFirst)
            image->ImageLabel()->stackUnder(image);
        const QPointer<TTxtImage> imageAlive = image;
        const QPointer<TOwnBoundLabel> labelAlive = image->ImageLabel();
        window.reset();
        QVERIFY(imageAlive.isNull());
        QVERIFY(labelAlive.isNull());
    }

    void aLayoutDescriptionSetsUpTheTabs() {
        QWidget window;
        Ui::TabStrip layout;
        layout.setupUi(&window);

        QCOMPARE(layout.img_1->size(), QSize(1280, 118));
        QCOMPARE(layout.img_1->Picture().size(), QSize(1280, 118));
        QVERIFY(layout.img_close->Transparent());
        QVERIFY(layout.img_close->HandCursor());

        for (TTxtImage* tab : {layout.img_SettleAccount, layout.img_ProcessAccount}) {
            QCOMPARE(tab->size(), QSize(100, 57));
            QCOMPARE(tab->LabelPosition(), lpAbove);
            QCOMPARE(tab->LabelSpacing(), 3);
            QCOMPARE(tab->LTop(), 0);
            QCOMPARE(tab->ImageLabel()->parentWidget(), &window);
            QCOMPARE(tab->ImageLabel()->font().pixelSize(), 15);
            QCOMPARE(tab->ImageLabel()->FontColor(), QColor(Qt::white));
            QCOMPARE(captionAt(*tab), centred(*tab));
        }
        QCOMPARE(layout.img_SettleAccount->Caption(), "结账");
        QCOMPARE(layout.img_ProcessAccount->Caption(), "平账");
        QCOMPARE(layout.img_SettleAccount->Picture().size(), QSize(100, 57));
        QVERIFY(layout.img_ProcessAccount->Picture().isNull());

        // Emptying a tab's picture keeps its size and its caption in place.
        const QPoint caption = captionAt(*layout.img_SettleAccount);
        layout.img_SettleAccount->ClearPicture();
        QCOMPARE(layout.img_SettleAccount->size(), QSize(100, 57));
        QCOMPARE(captionAt(*layout.img_SettleAccount), caption);
    }
};

QTEST_MAIN(TestTxtImage)
#include "tst_txtimage.moc"

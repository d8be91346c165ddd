// The drop-down check list and its popup menu, driven with real mouse events.
#include "ui/CheckComboBox.h"
#include "ui/PopupMenu.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown check list holding the given names.
struct Fixture {
    QWidget window;
    TbsSkinCheckComboBox* combo = new TbsSkinCheckComboBox(&window);

    // The combo gets a fixed size and its items before the window is shown, and the wait lets
    // tests click and grab at once.
    explicit Fixture(const QStringList& names) {
        window.resize(300, 200);
        combo->setGeometry(10, 10, 133, 23);
        for (const QString& name : names)
            combo->AddItem(name);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Opens the list and clicks the item with the left button.
    void clickItem(int row) const {
        // Opens the popup only when it is hidden, so repeated clicks work the same whether or not
        // the list stayed open.
        QAbstractItemView* list = combo->view();
        if (!list->isVisible())
            combo->showPopup();
        // Showing the popup may not be immediate, so this retries until the list is visible before
        // reading item geometry.
        QTRY_VERIFY(list->isVisible());
        const QRect itemRect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, itemRect.center());
    }
};

// Collects each item's text by index, for comparison with the names the fixture was built from.
QStringList itemTexts(const TbsSkinCheckComboBox& combo) {
    QStringList texts;
    for (int i = 0; i < combo.Count(); ++i)
        texts.append(combo.Text(i));
    return texts;
}

} // namespace

class CheckComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void itemsKeepTheOrderAndTextTheyWereAddedWith_data();
    void itemsKeepTheOrderAndTextTheyWereAddedWith();
    void clickingAnItemTogglesItAndLeavesTheListOpen();
    void spaceTogglesTheCurrentItem();
    void closedTextJoinsTheCheckedNames_data();
    void closedTextJoinsTheCheckedNames();
    void closingTheListRaisesCloseUp();
    void rightClickOpensThePopupMenuAtThePointer();
    void settingsFromTheLayoutApply();
    void paintsTheTextColourOnWhite();
    void outOfRangeIndexNamesTheIndex();
};

void CheckComboBoxTest::itemsKeepTheOrderAndTextTheyWereAddedWith_data() {
    QTest::addColumn<QStringList>("names");
    // The rows cover mixed scripts and case, repeated names, quotes and commas, leading, trailing
    // and blank strings, and an empty list. Each must come back unchanged and in insertion order.
    QTest::newRow("unsorted") << QStringList{"王五", "张三", "Alice", "bob"};
    QTest::newRow("duplicates") << QStringList{"张三", "张三", "李四", "张三"};
    QTest::newRow("quotes and commas") << QStringList{"O'Brien", "a,b", "\"quoted\"", ","};
    QTest::newRow("blanks kept") << QStringList{" lead", "trail ", "", "  "};
    QTest::newRow("empty") << QStringList{};
}

void CheckComboBoxTest::itemsKeepTheOrderAndTextTheyWereAddedWith() {
    QFETCH(QStringList, names);
    const Fixture f(names);
    QCOMPARE(f.combo->Count(), names.size());
    QCOMPARE(itemTexts(*f.combo), names);
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(!f.combo->Checked(i));
    // With nothing checked, the joined text is an empty string.
    QCOMPARE(f.combo->Text(), QString());
}

// A click toggles only the clicked item. The text joins the checked names with commas in item
// order, so checking a and then b gives "a,b", and unchecking a leaves "b".
void CheckComboBoxTest::clickingAnItemTogglesItAndLeavesTheListOpen() {
    const Fixture f({"a", "b", "c"});
    f.clickItem(0);
    QVERIFY(f.combo->Checked(0));
    QVERIFY(f.combo->view()->isVisible());
    f.clickItem(1);
    QCOMPARE(f.combo->Text(), QString("a,b"));
    f.clickItem(0);
    QVERIFY(!f.combo->Checked(0));
    QVERIFY(f.combo->Checked(1));
    QVERIFY(!f.combo->Checked(2));
    QCOMPARE(f.combo->Text(), QString("b"));
    QVERIFY(f.combo->view()->isVisible());
}

void CheckComboBoxTest::spaceTogglesTheCurrentItem() {
    const Fixture f({"a", "b", "c"});
    QString changedTo;
    // The handler records the text at the moment of each change, which shows that the change is
    // raised after the check state is updated.
    f.combo->OnChange = [&](QObject*) { changedTo = f.combo->Text(); };
    f.clickItem(2);
    QCOMPARE(changedTo, QString("c"));
    QAbstractItemView* list = f.combo->view();
    // Making row 1 current without a click leaves its check state alone, so only the space key
    // toggles it. Together with c, checked earlier, that gives "b,c".
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(changedTo, QString("b,c"));
    QVERIFY(list->isVisible());
}

void CheckComboBoxTest::closedTextJoinsTheCheckedNames_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QString>("text");
    QTest::newRow("first two") << QStringList{"a", "b", "c"} << QList<int>{0, 1} << "a,b";
    // Checking 2 and then 0 still gives "a,c", because the text follows item order and not the
    // order of checking. Names with commas or spaces are joined as they are, with no quoting.
    QTest::newRow("in item order") << QStringList{"a", "b", "c"} << QList<int>{2, 0} << "a,c";
    QTest::newRow("duplicates twice") << QStringList{"张三", "张三"} << QList<int>{0, 1} << "张三,张三";
    QTest::newRow("names as given") << QStringList{"O'Brien", "x,y", " z "} << QList<int>{0, 1, 2}
                                    << "O'Brien,x,y, z ";
    QTest::newRow("none") << QStringList{"a", "b"} << QList<int>{} << "";
}

void CheckComboBoxTest::closedTextJoinsTheCheckedNames() {
    QFETCH(QStringList, names);
    QFETCH(QList<int>, checked);
    QFETCH(QString, text);
    const Fixture f(names);
    for (const int i : checked)
        f.combo->SetChecked(i, true);
    QCOMPARE(f.combo->Text(), text);

    for (int i = 0; i < f.combo->Count(); ++i)
        f.combo->SetChecked(i, true);
    f.combo->SetChecked(0, false);
    f.combo->SetChecked(0, true);
    QCOMPARE(f.combo->Text(), names.join(','));
    for (int i = 0; i < f.combo->Count(); ++i)
        f.combo->SetChecked(i, false);
    QCOMPARE(f.combo->Text(), QString());
}

void CheckComboBoxTest::closingTheListRaisesCloseUp() {
    Fixture f({"a"});
    bool closedUp = false;
    // The flag is set only if the sender is this combo.
    f.combo->OnCloseUp = [&](QObject* sender) { closedUp = sender == f.combo; };
    f.clickItem(0);
    // Toggling an item keeps the list open, so no close-up has been raised yet.
    QVERIFY(!closedUp);
    // Escape closes the list. The close-up event fires, and the check made before closing
    // survives.
    QTest::keyClick(f.combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!f.combo->view()->isVisible());
    QVERIFY(closedUp);
    QVERIFY(f.combo->Checked(0));
}

void CheckComboBoxTest::rightClickOpensThePopupMenuAtThePointer() {
    Fixture f({"a", "b"});
    TPopupMenu menu(&f.window);
    // Two items are added; the first, when clicked, checks every item in the combo.
    auto* all = new TMenuItem(&menu, "N_N1", "选择所有");
    new TMenuItem(&menu, "N_N2", "取消全选");
    all->OnClick = [&](QObject*) {
        for (int i = 0; i < f.combo->Count(); ++i)
            f.combo->SetChecked(i, true);
    };
    f.combo->SetPopupMenu(&menu);

    // Through the window, as the windowing system delivers it, so the context menu event follows.
    const QPoint inCombo(30, 12);
    // The click goes to the window's handle at the point mapped from the combo, so the click and
    // the context-menu event that follows it arrive as the windowing system would send them.
    QTest::mouseClick(f.window.windowHandle(), Qt::RightButton, {}, f.combo->mapTo(&f.window, inCombo));
    QTRY_VERIFY(menu.isVisible());
    // The menu opens at the global position of the pointer: the combo-local point (30, 12) mapped
    // to the screen.
    QCOMPARE(menu.pos(), f.combo->mapToGlobal(inCombo));
    QCOMPARE(menu.Count(), 2);
    QCOMPARE(menu.Items(1)->Caption(), QString("取消全选"));

    // Clicking the centre of the first item's action runs its handler, which checks both items, so
    // the text becomes "a,b".
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(all).center());
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(f.combo->Text(), QString("a,b"));
}

void CheckComboBoxTest::settingsFromTheLayoutApply() {
    Fixture f({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    // setProperty returns true only for declared Qt properties, so these checks show that
    // TextColor, ItemHeight and DropDownCount can be set by name.
    QVERIFY(f.combo->setProperty("TextColor", QColor(103, 72, 44)));
    QVERIFY(f.combo->setProperty("ItemHeight", 20));
    QVERIFY(f.combo->setProperty("DropDownCount", 8));
    QCOMPARE(f.combo->TextColor(), QColor(103, 72, 44));
    QCOMPARE(f.combo->maxVisibleItems(), 8);

    f.clickItem(0);
    QAbstractItemView* list = f.combo->view();
    // Row 3 is sampled as an ordinary row for the 20-pixel item height. With ten items and a
    // drop-down count of 8, the viewport holds exactly 8 rows of 20 pixels.
    QCOMPARE(list->visualRect(list->model()->index(3, 0)).height(), 20);
    QCOMPARE(list->viewport()->height() / 20, 8);
    QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(list->palette().color(QPalette::Text), QColor(103, 72, 44));
}

void CheckComboBoxTest::paintsTheTextColourOnWhite() {
    const Fixture f({"张三", "MMMM"});
    const QColor brown(103, 72, 44);
    f.combo->SetTextColor(brown);
    f.combo->SetChecked(1, true);
    const QImage image = f.combo->grab().toImage();
    // 255 * 3 is the largest possible sum of channel differences, so any pixel is at least as
    // close as the starting value.
    int closest = 255 * 3;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            closest =
                std::min(closest, std::abs(c.red() - brown.red()) + std::abs(c.green() - brown.green()) +
                                      std::abs(c.blue() - brown.blue()));
        }
    QVERIFY2(closest <= 30,
             qPrintable(QString("no pixel near the text colour; closest off by %1").arg(closest)));
    // The centre pixel must have a lightness above 240, which shows the field is painted on white.
    const QColor middleOfButton = image.pixelColor(image.width() / 2, image.height() / 2);
    QVERIFY2(middleOfButton.lightness() > 240, qPrintable(middleOfButton.name()));
}

void CheckComboBoxTest::outOfRangeIndexNamesTheIndex() {
    const Fixture f({"a"});
    // The object name is set so that the error message can be checked for it.
    f.combo->setObjectName("cbb_sysusername");
    try {
        f.combo->SetChecked(1, true);
        QFAIL("no error for index 1");
    } catch (const std::exception& error) {
        // The message names the bad index, the combo's object name and the item count. Here it
        // holds one item, so index 1 is just past the end.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QString("Check list item index 1 out of range: cbb_sysusername holds 1 items"));
    }
}

QTEST_MAIN(CheckComboBoxTest)
#include "tst_checkcombobox.moc"

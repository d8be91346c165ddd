// The hand-over through the loaded module on a real embedded database, animation on: the cash
// count dialog driven by keyboard and mouse, the count written into the settle pass's record,
// the slip written as PDF and read back with pdftotext, the print dialog, the slip printed again
// from the settlement history, and two terminals on one database file.
#include "ModalDialog.h"
#include "PdfText.h"
#include "SettlementRecordRows.h"
#include "support/RecordingPresenter.h"
#include "support/SecondTerminal.h"
#include "support/SettleFrame.h"
#include "support/TicketingTestDatabase.h"

#include "core/QtText.h"
#include "ui/Application.h"
#include "ui/DateTimePicker.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QDate March5(2024, 3, 5);

// Cash: 0.1 + 0.2 + 100 sold, 30 refunded: 70.3 expected. Stored-value card: 50.
QList<TestSale> sales() {
    const auto sale = [](const char* ticket, const char* price, bool cash, bool refund, const char* time) {
        return TestSale::Unsettled(ticket, price, cash, refund, QStringLiteral("2024-03-05 ") + time);
    };
    return {sale("C01", "0.1", true, false, "09:00:00"), sale("C02", "0.2", true, false, "09:01:00"),
            sale("C03", "100", true, false, "09:02:00"), sale("C04", "30", true, true, "09:03:00"),
            sale("K01", "50", false, false, "09:04:00")};
}

// Pieces counted by denomination ("0_1" for 0.1 元).
using Pieces = QList<QPair<QString, int>>;

// What the cashier enters: pieces by denomination, or one amount typed.
struct CountEntry {
    Pieces pieces;
    QString typed;
    QString note;
    bool accept = true;
};

// What the dialog showed when the entry was made.
struct CountSeen {
    bool shown = false;
    QString expected;
    QString counted;
    QString difference;
    QStringList others;
    bool okEnabled = false;
};

// Types text as a user does: ASCII by keys, Return as a key, other characters through the input
// method (as Chinese is typed).
void typeText(QWidget& widget, const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(&widget, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClick(&widget, c.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(&widget, &event);
        }
    }
}

template <typename T> T& child(QWidget& dialog, const QString& name) {
    T* const found = dialog.findChild<T*>(name);
    if (!found)
        qFatal("the dialog has no %s", qPrintable(name));
    return *found;
}

void click(QWidget& control) {
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(control.width() / 2, control.height() / 2));
}

} // namespace

class HandoverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void countDialog_data();
    void countDialog();
    void countSettleAndSaveSlip();
    void settleWithoutCounting();
    void reprintFromHistory();
    void searchDropsTheCount();
    void failedSettleKeepsTheCount();
    void twoTerminalsEachRecordTheirOwnCount();

private:
    void setUp();
    CountSeen count(const SettleFrame& frame, const CountEntry& entry);
    // The records' cash columns: "counted|difference|note", NULL as empty text.
    QStringList cashColumns();
    // Clicks save (a button that writes the slip as PDF) and names file in its dialog; true
    // when the dialog showed and the file was said saved.
    bool saveSlip(QPushButton& save, const QString& file);

    std::unique_ptr<TestHost> host_;
    std::unique_ptr<ModuleLibrary> module_;
    std::unique_ptr<PresenterScope> presenter_;
    std::unique_ptr<TicketingTestDatabase> db_;
    std::unique_ptr<SettleFrame> frame_;
    QTemporaryDir dir_;
};

void HandoverTest::initTestCase() {
    host_ = std::make_unique<TestHost>();
    module_ = std::make_unique<ModuleLibrary>();
}

void HandoverTest::cleanup() {
    frame_.reset();
    db_.reset();
    presenter_.reset();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void HandoverTest::setUp() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    presenter_ = std::make_unique<PresenterScope>();
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{
        .Stock = TestStock::Plain, .Sales = sales(), .ThroughTds = TicketingTestDatabase::ThroughTdsAsked()});
    TDllInterface record = host_->Record(&db_->Connection(), &db_->Permissions());
    record.ScenicName = UnicodeString(u"云栖峡");
    record.TerminalName = UnicodeString(u"东门1号窗口");
    frame_ = std::make_unique<SettleFrame>(*module_, record);
    frame_->Search(March5, March5);
}

CountSeen HandoverTest::count(const SettleFrame& frame, const CountEntry& entry) {
    CountSeen seen;
    OnNextModal<QDialog>([&](QDialog& dialog) {
        seen.shown = dialog.objectName() == "CashCount_F";
        seen.expected = child<QLabel>(dialog, "lbl_Expected").text();
        for (int i = 0; QLabel* const other = dialog.findChild<QLabel*>(QStringLiteral("lbl_Other%1").arg(i));
             ++i)
            seen.others.append(other->text().trimmed());
        for (const auto& [denomination, pieces] : entry.pieces) {
            auto& box = child<QSpinBox>(dialog, "sed_Piece" + denomination);
            box.setFocus();
            box.selectAll();
            QTest::keyClicks(&box, QString::number(pieces));
        }
        if (!entry.typed.isEmpty()) {
            click(child<QRadioButton>(dialog, "rb_ByAmount"));
            typeText(child<QLineEdit>(dialog, "edt_Amount"), entry.typed);
        }
        typeText(child<QPlainTextEdit>(dialog, "mmo_Note"), entry.note);
        seen.counted = child<QLabel>(dialog, "lbl_Counted").text();
        seen.difference = child<QLabel>(dialog, "lbl_Difference").text();
        auto& ok = child<QPushButton>(dialog, "btn_OK");
        seen.okEnabled = ok.isEnabled();
        click(entry.accept && ok.isEnabled() ? ok : child<QPushButton>(dialog, "btn_Cancel"));
    });
    click(frame.Control<QPushButton>("btn_CountCash"));
    return seen;
}

QStringList HandoverTest::cashColumns() {
    return settlementrecords::Rows(*db_,
                                   "select counted_cash, cash_difference, settlement_note from "
                                   "dbo.tbl_settlement order by settlement_id",
                                   {"counted_cash", "cash_difference", "settlement_note"});
}

bool HandoverTest::saveSlip(QPushButton& save, const QString& file) {
    bool fileDialogShown = false;
    OnNextModal<QFileDialog>([&](QFileDialog& dialog) {
        fileDialogShown = true;
        dialog.selectFile(file);
        // selectFile leaves the name box alone while it has the focus: type the name as a user does.
        if (auto* const name = dialog.findChild<QLineEdit*>("fileNameEdit"))
            name->setText(file);
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own accept
    });
    click(save);
    return fileDialogShown && (**presenter_).Texts().last() == "交班单已保存：" + file;
}

void HandoverTest::countDialog_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // the dialog's line, the same as the frame's 应上交现金
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("difference");
    QTest::addColumn<QString>("shown"); // under the buttons once accepted; empty: not accepted

    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("by denomination, short") << chinese << Pieces{{"50", 1}, {"20", 1}, {"0_1", 2}} << ""
                                            << "应上交现金：70.3 元"
                                            << "实点现金：70.2 元"
                                            << "差额：短款 0.1 元"
                                            << "已清点：70.2 元，短款 0.1 元";
    QTest::newRow("by denomination, even") << chinese << Pieces{{"50", 1}, {"10", 2}, {"0_1", 3}} << ""
                                           << "应上交现金：70.3 元"
                                           << "实点现金：70.3 元"
                                           << "差额：0 元"
                                           << "已清点：70.3 元，0 元";
    QTest::newRow("every denomination")
        << chinese
        << Pieces{{"100", 1}, {"50", 1}, {"20", 1}, {"10", 1}, {"5", 1}, {"1", 1}, {"0_5", 1}, {"0_1", 1}}
        << ""
        << "应上交现金：70.3 元"
        << "实点现金：186.6 元"
        << "差额：长款 116.3 元"
        << "已清点：186.6 元，长款 116.3 元";
    QTest::newRow("one amount, over") << chinese << Pieces{} << "70.5"
                                      << "应上交现金：70.3 元"
                                      << "实点现金：70.5 元"
                                      << "差额：长款 0.2 元"
                                      << "已清点：70.5 元，长款 0.2 元";
    QTest::newRow("a large amount") << chinese << Pieces{} << "922337203685.47"
                                    << "应上交现金：70.3 元"
                                    << "实点现金：922337203685.47 元"
                                    << "差额：长款 922337203615.17 元"
                                    << "已清点：922337203685.47 元，长款 922337203615.17 元";
    QTest::newRow("decimal comma") << german << Pieces{} << "12,50"
                                   << "应上交现金：70,3 元"
                                   << "实点现金：12,5 元"
                                   << "差额：短款 57,8 元"
                                   << "已清点：12,5 元，短款 57,8 元";
    QTest::newRow("a comma where the point belongs") << chinese << Pieces{} << "12,50"
                                                     << "应上交现金：70.3 元"
                                                     << "实点现金：金额无效"
                                                     << "差额：—"
                                                     << "";
    QTest::newRow("past money's range") << chinese << Pieces{} << "922337203685478"
                                        << "应上交现金：70.3 元"
                                        << "实点现金：金额无效"
                                        << "差额：—"
                                        << "";
}

void HandoverTest::countDialog() {
    QFETCH(QLocale, locale);
    QFETCH(Pieces, pieces);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, counted);
    QFETCH(QString, difference);
    QFETCH(QString, shown);
    setUp();
    QLocale::setDefault(locale);
    frame_->Search(March5, March5); // the labels in the locale
    QCOMPARE(frame_->Cash(), expected);

    const CountSeen seen = count(*frame_, {pieces, typed, {}});

    QVERIFY(seen.shown);
    QCOMPARE(seen.expected, expected);
    QCOMPARE(seen.others, QStringList{"储值卡：50 元"});
    QCOMPARE(seen.counted, counted);
    QCOMPARE(seen.difference, difference);
    QCOMPARE(seen.okEnabled, !shown.isEmpty());
    QCOMPARE(frame_->Control<QLabel>("lbl_CashCount").text(), shown);
    QVERIFY((**presenter_).Messages().empty());
}

// Count, settle, then the record holds the count and the slip shows it.
void HandoverTest::countSettleAndSaveSlip() {
    setUp();
    QVERIFY(!frame_->Control<QPushButton>("btn_SaveSlipPdf").isEnabled());
    QVERIFY(count(*frame_, {{{"50", 1}, {"20", 1}, {"0_1", 2}}, {}, "少一角\n已报告"}).shown);

    frame_->Settle();

    // The messages of a settle, nothing added.
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    // One record with the count, the difference the database computed, the note and the names.
    const QStringList ids = settlementrecords::Ids(*db_);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(cashColumns(), QStringList{"70.2|-0.1|少一角\n已报告"});
    QCOMPARE(settlementrecords::Rows(
                 *db_, "select scenic_name, terminal_name, expected_cash from dbo.tbl_settlement",
                 {"scenic_name", "terminal_name", "expected_cash"}),
             QStringList{"云栖峡|东门1号窗口|70.3"});
    QCOMPARE(settlementrecords::Tickets(*db_, ids.front()), QStringList({"C01", "C02", "C03", "C04", "K01"}));
    QCOMPARE(settlementrecords::LinkRows(*db_), 5);
    QCOMPARE(settlementrecords::Payments(*db_, ids.front()),
             QStringList({"储值卡|1|50|0|0", "现金|3|100.3|1|30"}));
    // The count went into the record: it is shown no more.
    QCOMPARE(frame_->Control<QLabel>("lbl_CashCount").text(), QString());

    // Save the slip as PDF through the file dialog.
    const QString file = dir_.filePath("slip.pdf");
    auto& save = frame_->Control<QPushButton>("btn_SaveSlipPdf");
    QVERIFY(save.isEnabled());
    QVERIFY(saveSlip(save, file));

    const QString text = PdfText(file);
    const QStringList lines{"交班单",
                            "景区：云栖峡 终端：T03 东门1号窗口",
                            "操作员：管理员",
                            "时间段：2024-03-05 00:00:00 至 2024-03-05 23:59:59",
                            "售票员：全部 付款方式：全部",
                            "结账编号：" + ids.front() + " 票数：5",
                            "现金 3 100.3 元 1 30 元 70.3 元",
                            "储值卡 1 50 元 0 0 元 50 元",
                            "总收入金额 120.3 元",
                            "应上交现金：70.3 元 实点现金：70.2 元",
                            "差额：短款 0.1 元",
                            "备注：少一角",
                            "已报告",
                            "交班人：",
                            "接班人："};
    qsizetype from = 0;
    for (const QString& line : lines) {
        const qsizetype at = text.indexOf(WithoutBlanks(line), from);
        QVERIFY2(at >= 0, qPrintable(line + " not found in order in:\n" + text));
        from = at + WithoutBlanks(line).size();
    }
}

void HandoverTest::settleWithoutCounting() {
    setUp();
    db_->StartRecording();

    frame_->Settle();

    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
    QCOMPARE(cashColumns(), QStringList{"||"});
    QCOMPARE(settlementrecords::LinkRows(*db_), 5);
    // Nothing is read for a count that was not made.
    QCOMPARE(db_->Sent().filter("GROUP BY PaymentType_Name").size(), 0);
    // The slip can be printed: the print dialog opens, and Cancel prints nothing.
    QString title;
    OnNextModal<QPrintDialog>([&](QPrintDialog& dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    });
    click(frame_->Control<QPushButton>("btn_PrintSlip"));
    QCOMPARE(title, QString("打印交班单"));
    QCOMPARE((**presenter_).Texts(), QStringList({"确定结账吗？", "结账成功！"}));
}

// The history prints a past pass's slip again: the same slip as the one saved at the hand-over,
// only for a pass chosen in the list, and under the settlement code.
void HandoverTest::reprintFromHistory() {
    setUp();
    QVERIFY(count(*frame_, {{}, "70.2", "少一角"}).shown);
    frame_->Settle();
    const QString settled = dir_.filePath("settled.pdf");
    QVERIFY(saveSlip(frame_->Control<QPushButton>("btn_SaveSlipPdf"), settled));
    (**presenter_).Clear();
    click(frame_->Control<QPushButton>("btn_History"));
    auto& history = frame_->Control<QDialog>("SettlementHistory_F");
    auto& print = child<QPushButton>(history, "btn_HistPrintSlip");
    auto& save = child<QPushButton>(history, "btn_HistSaveSlipPdf");
    const auto search = [&](const QDate& day) {
        child<TDateTimePicker>(history, "dtp_histstart").SetDate(day);
        child<TDateTimePicker>(history, "dtp_histend").SetDate(day);
        click(child<QPushButton>(history, "btn_HistSearch"));
    };
    // Nothing listed yet, then a day without passes: no slip to print.
    QVERIFY(!print.isEnabled());
    QVERIFY(!save.isEnabled());
    search(QDate::currentDate().addDays(-1));
    QVERIFY(!print.isEnabled());
    QVERIFY(!save.isEnabled());
    click(save);
    QVERIFY((**presenter_).Messages().empty());

    search(QDate::currentDate());
    QVERIFY(print.isEnabled());
    const QString reprinted = dir_.filePath("reprinted.pdf");
    QVERIFY2(saveSlip(save, reprinted), qPrintable((**presenter_).Texts().join('|')));

    const QString text = PdfText(reprinted);
    QVERIFY2(text.contains(WithoutBlanks("结账编号：" + settlementrecords::Ids(*db_).front() + " 票数：5")) &&
                 text.contains(WithoutBlanks("差额：短款 0.1 元")) && text.contains("少一角"),
             qPrintable(text));
    QCOMPARE(text, PdfText(settled));
    QString title;
    OnNextModal<QPrintDialog>([&](QPrintDialog& dialog) {
        title = dialog.windowTitle();
        dialog.reject();
    });
    click(print);
    QCOMPARE(title, QString("打印交班单"));

    // A refused code shows the refusal alone, and no file dialog.
    (**presenter_).Clear();
    db_->Refuse("008/001/001");
    click(save);
    QCOMPARE((**presenter_).Texts(), QStringList{"对不起,你没有该功能的操作权限."});
}

void HandoverTest::searchDropsTheCount() {
    setUp();
    QVERIFY(count(*frame_, {{}, "70", {}}).shown);
    QCOMPARE(frame_->Control<QLabel>("lbl_CashCount").text(), QString("已清点：70 元，短款 0.3 元"));

    frame_->Search(March5, March5);
    QCOMPARE(frame_->Control<QLabel>("lbl_CashCount").text(), QString());
    frame_->Settle();

    QCOMPARE(cashColumns(), QStringList{"||"});
}

// A pass that fails writes nothing and keeps the count for the next try.
void HandoverTest::failedSettleKeepsTheCount() {
    setUp();
    QVERIFY(count(*frame_, {{}, "70.3", "齐"}).shown);
    db_->Faults().FailWhenContains("INSERT INTO dbo.tbl_settlement (", "database or disk is full");

    frame_->Settle();

    QCOMPARE((**presenter_).Texts().size(), 2);
    QVERIFY((**presenter_).Texts().last().startsWith("结账失败"));
    QCOMPARE(settlementrecords::Ids(*db_), QStringList());
    QCOMPARE(settlementrecords::LinkRows(*db_), 0);
    QVERIFY(!frame_->Control<QPushButton>("btn_PrintSlip").isEnabled());
    QCOMPARE(frame_->Control<QLabel>("lbl_CashCount").text(), QString("已清点：70.3 元，0 元"));

    frame_->Settle();

    QCOMPARE(cashColumns(), QStringList{"70.3|0|齐"});
    QCOMPARE(settlementrecords::LinkRows(*db_), 5);
}

// Two terminals list the same sales and count; the second settles a list gone stale: it stamps
// nothing, writes no record, and its count is kept, not written into the first one's record.
void HandoverTest::twoTerminalsEachRecordTheirOwnCount() {
    setUp();
    SecondTerminal other(*host_, db_->Path());
    SettleFrame second(other.Module(), other.Record());
    second.Search(March5, March5);
    QVERIFY(count(second, {{}, "1", "B"}).shown);
    QVERIFY(count(*frame_, {{}, "70.3", "A"}).shown);

    frame_->Settle();
    second.Settle();

    QCOMPARE(settlementrecords::Ids(*db_).size(), 1);
    QCOMPARE(cashColumns(), QStringList{"70.3|0|A"});
    QCOMPARE(settlementrecords::LinkRows(*db_), 5);
    QVERIFY(!second.Control<QPushButton>("btn_PrintSlip").isEnabled());
    QCOMPARE(second.Control<QLabel>("lbl_CashCount").text(), QString("已清点：1 元，短款 69.3 元"));
    QVERIFY(frame_->Control<QPushButton>("btn_PrintSlip").isEnabled());
}

QTEST_MAIN(HandoverTest)
#include "tst_handover.moc"

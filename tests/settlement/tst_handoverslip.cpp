// The hand-over slip read from a settlement record on a real database and written as a PDF
// file, checked through the text poppler's pdftotext reads from it: every line in its order.
#include "PdfText.h"
#include "support/TicketingTestDatabase.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "settlement/HandoverSlip.h"
#include "settlement/HandoverSlipDocument.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two records: 1 counted short, with a note; 2 not counted.
const char* const records = R"(
INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, terminal_no, filter_sysusers,
    filter_paymenttypes, filter_starttime, filter_endtime, net_income, expected_cash, counted_cash,
    cash_difference, settlement_note, scenic_name, terminal_name)
VALUES ('2024-03-05 18:00:00', 1, N'张三', N'T03', N'张三,', N'', '2024-03-05 00:00:00', '2024-03-05 23:59:59',
    220, 120, 117.5, -2.5, N'少一张<五元>
已报告', N'云栖峡', N'东门1号窗口')
INSERT INTO dbo.tbl_settlementpayment VALUES (1, N'现金', 2, 150, 1, 30)
INSERT INTO dbo.tbl_settlementpayment VALUES (1, N'储值卡', 1, 100, 0, 0)
INSERT INTO dbo.tbl_settlementticket VALUES (1, 'T01')
INSERT INTO dbo.tbl_settlementticket VALUES (1, 'T02')
INSERT INTO dbo.tbl_settlementticket VALUES (1, 'T03')
INSERT INTO dbo.tbl_settlementticket VALUES (1, 'T04')
INSERT INTO dbo.tbl_settlement (settlement_date, sysuser_id, sysuser_name, terminal_no, filter_sysusers,
    filter_paymenttypes, filter_starttime, filter_endtime, net_income, expected_cash)
VALUES ('2024-03-06 18:00:00', 1, N'张三', N'T03', N'', N'储值卡,', '2024-03-06 00:00:00', '2024-03-06 23:59:59',
    100, 0)
INSERT INTO dbo.tbl_settlementpayment VALUES (2, N'储值卡', 1, 100, 0, 0)
INSERT INTO dbo.tbl_settlementticket VALUES (2, 'T05')
)";

} // namespace

// Each test function, and each data row, gets its own database: init builds it and cleanup drops
// it. dir_ lives as long as the test object, so every PDF goes into one temporary directory, and a
// later slip of the same id overwrites the earlier file.
class HandoverSlipTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsTheRecord();
    void pdfShowsTheSlip_data();
    void pdfShowsTheSlip();
    void missingRecordIsNamed();
    void unwritableFileIsNamed();

private:
    // Reads record id from the database, saves it as slip-<id>.pdf in dir_ and returns the text
    // PdfText reads back. A failed read or write throws out of the calling test.
    QString pdfOf(std::int64_t id);

    // Held by pointer so cleanup can drop the database between tests and init can make a fresh
    // one.
    std::unique_ptr<TicketingTestDatabase> db_;
    QTemporaryDir dir_;
};

// Builds a database with the Plain stock and inserts the two records of records. The tests then
// read them as settlements 1 and 2, in the order they were inserted.
void HandoverSlipTest::init() {
    db_ = std::make_unique<TicketingTestDatabase>(TicketingTestDatabase::Options{.Stock = TestStock::Plain});
    db_->Execute(QString::fromUtf8(records));
}

// The locale is put back to C because pdfShowsTheSlip sets a default locale for each row. Without
// this, the German row's decimal comma would carry into the tests that follow.
void HandoverSlipTest::cleanup() {
    db_.reset();
    QLocale::setDefault(QLocale::c());
}

QString HandoverSlipTest::pdfOf(std::int64_t id) {
    const QString file = dir_.filePath(QStringLiteral("slip-%1.pdf").arg(id));
    SaveHandoverSlipPdf(ReadHandoverSlip(db_->Connection(), id), file);
    return PdfText(file);
}

void HandoverSlipTest::readsTheRecord() {
    const THandoverSlip slip = ReadHandoverSlip(db_->Connection(), 1);
    QCOMPARE(slip.SettlementID, 1);
    QCOMPARE(slip.SettledAt, QStringLiteral("2024-03-05 18:00:00"));
    QCOMPARE(slip.OperatorName, QStringLiteral("张三"));
    QCOMPARE(slip.ScenicName, QStringLiteral("云栖峡"));
    // Two fields are joined with "|" so that one compare checks both and a failure shows both.
    QCOMPARE(slip.TerminalNo + "|" + slip.TerminalName, QStringLiteral("T03|东门1号窗口"));
    // filter_sysusers is stored as "张三," and is read back without its trailing comma. An empty
    // filter_paymenttypes stays empty.
    QCOMPARE(slip.Sellers + "|" + slip.PaymentTypes, QStringLiteral("张三|"));
    QCOMPARE(slip.StartTime + "|" + slip.EndTime, QStringLiteral("2024-03-05 00:00:00|2024-03-05 23:59:59"));
    QCOMPARE(slip.Payments.size(), 2);
    // Cash first whatever the database's order.
    const THandoverPayment& cash = slip.Payments[0];
    QCOMPARE(cash.Name, QStringLiteral("现金"));
    // The first three arg calls fill %1 to %3, and the two-argument arg fills %4 and %5. The net
    // 120 is the sales 150 less the refunds 30.
    QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(cash.SaleCount)
                 .arg(cash.SaleAmount.PlainText())
                 .arg(cash.RefundCount)
                 .arg(cash.RefundAmount.PlainText(), cash.Net.PlainText()),
             QStringLiteral("2|150|1|30|120"));
    QCOMPARE(slip.Payments[1].Name, QStringLiteral("储值卡"));
    QCOMPARE(slip.TicketCount, 4);
    // 220 is the cash net 120 plus the card's 100. The expected cash 120 is the cash net alone.
    QCOMPARE(slip.NetIncome.PlainText() + "|" + slip.ExpectedCash.PlainText(), QStringLiteral("220|120"));
    // Checked before they are dereferenced, so a missing value fails the test instead of crashing
    // it.
    QVERIFY(slip.CountedCash && slip.Difference);
    QCOMPARE(slip.CountedCash->PlainText() + "|" + slip.Difference->PlainText(),
             QStringLiteral("117.5|-2.5"));
    // The note keeps its line break and its angle brackets exactly as they were stored.
    QCOMPARE(slip.Note, QStringLiteral("少一张<五元>\n已报告"));

    // Record 2 was inserted without counted_cash, cash_difference or settlement_note. Those NULLs
    // come back as empty optionals and a null note.
    const THandoverSlip uncounted = ReadHandoverSlip(db_->Connection(), 2);
    QVERIFY(!uncounted.CountedCash && !uncounted.Difference);
    QCOMPARE(uncounted.Note, QString());
}

void HandoverSlipTest::pdfShowsTheSlip_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("lines"); // each found in the PDF's text, in this order
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Record 1 has an empty payment-type filter, shown as 全部. Its difference of -2.5 is shown as
    // 短款 2.5 元, and its two-line note becomes two lines of text.
    QTest::newRow("counted, short") << 1 << chinese
                                    << QStringList{"交班单",
                                                   "景区：云栖峡 终端：T03 东门1号窗口",
                                                   "操作员：张三 结账时间：2024-03-05 18:00:00",
                                                   "时间段：2024-03-05 00:00:00 至 2024-03-05 23:59:59",
                                                   "售票员：张三 付款方式：全部",
                                                   "结账编号：1 票数：4",
                                                   "付款方式 售票笔数 售票金额 退票笔数 退票金额 净额",
                                                   "现金 2 150 元 1 30 元 120 元",
                                                   "储值卡 1 100 元 0 0 元 100 元",
                                                   "总收入金额 220 元",
                                                   "应上交现金：120 元 实点现金：117.5 元",
                                                   "差额：短款 2.5 元",
                                                   "备注：少一张<五元>",
                                                   "已报告",
                                                   "交班人：",
                                                   "接班人："};
    // An empty seller filter shows 全部, and "储值卡," shows without its comma. With no counted cash,
    // the slip shows 未清点 and a dash for the difference.
    QTest::newRow("not counted") << 2 << chinese
                                 << QStringList{"售票员：全部 付款方式：储值卡",
                                                "应上交现金：0 元 实点现金：未清点", "差额：—", "交班人："};
    // Under a German default locale only the amounts' decimal separator changes. The labels stay
    // the same.
    QTest::newRow("decimal comma") << 1 << QLocale(QLocale::German, QLocale::Germany)
                                   << QStringList{"实点现金：117,5 元", "差额：短款 2,5 元"};
}

void HandoverSlipTest::pdfShowsTheSlip() {
    QFETCH(int, id);
    QFETCH(QLocale, locale);
    QFETCH(QStringList, lines);
    // Set before pdfOf so the slip writes its amounts in this row's locale. cleanup restores the C
    // locale.
    QLocale::setDefault(locale);
    const QString text = pdfOf(id);
    qsizetype from = 0;
    for (const QString& line : lines) {
        // Each line is searched for with its blanks removed, starting where the previous line's
        // match ended. A line that is present but out of order therefore fails.
        const qsizetype at = text.indexOf(WithoutBlanks(line), from);
        QVERIFY2(at >= 0, qPrintable("\"" + line + "\" not found after position " + QString::number(from) +
                                     " in:\n" + text));
        // Moves past the whole match, so the next line cannot be found inside this one.
        from = at + WithoutBlanks(line).size();
    }
}

void HandoverSlipTest::missingRecordIsNamed() {
    try {
        // 99 is neither of the two inserted records, so the read must throw. The message names the
        // id asked for.
        ReadHandoverSlip(db_->Connection(), 99);
        QFAIL("a slip was read from a record that does not exist");
    } catch (const Exception& error) {
        QCOMPARE(toQString(error.Message()), QStringLiteral("没有编号为 99 的结账记录"));
    }
}

void HandoverSlipTest::unwritableFileIsNamed() {
    // The folder does not exist inside dir_, so writing must fail even though the record reads.
    const QString file = dir_.filePath(QStringLiteral("no-such-folder/slip.pdf"));
    try {
        SaveHandoverSlipPdf(ReadHandoverSlip(db_->Connection(), 1), file);
        QFAIL("a slip was reported written to a folder that does not exist");
    } catch (const Exception& error) {
        QCOMPARE(toQString(error.Message()), QStringLiteral("交班单没有写入文件：") + file);
    }
    // A failed write must leave no file behind, not even a partial one.
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(HandoverSlipTest)
#include "tst_handoverslip.moc"

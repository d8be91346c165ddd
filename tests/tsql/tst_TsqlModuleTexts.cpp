// The statements the settlement and balancing module sends, exactly as it sends them (every
// line followed by CR LF), run on a database built from the real database scripts, with the
// results the module relies on.
#include "DatabaseBuilder.h"
#include "EngineTestSupport.h"
#include "support/ExpectedStatements.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString kStart = "2024-03-05 00:00:00";
const QString kEnd = "2024-03-05 23:59:59";

using expected::List;

// A few rows: three sellers (one with a quote in the name), the payment and ticket types, an
// organisation with two stored-value accounts, and the sales of 5 March 2024: 100 cash by
// seller 1, 50 cash and a refund of 30 by seller 2, one sale on account (payment 3) to
// organisation 7, and one of the day before.
const char* const kRows = R"(
INSERT INTO tbl_sysuser (sysuser_id, sysuser_name, sysuser_loginno)
VALUES (1, N'王芳', '1'), (2, N'李晓梅', '2'), (3, 'Mary O''Brien', '3')
INSERT INTO tbl_paymenttype VALUES (1, N'现金'), (2, N'储值卡'), (3, N'挂账')
INSERT INTO tbl_tickettype (tickettype_id, tickettype_name) VALUES (1, N'成人票'), (2, N'儿童票')
INSERT INTO Tbl_organization VALUES (7, N'春秋旅行社', 100, 5000)
INSERT INTO tbl_orgaccount (organization_id, paymenttype_id, orgaccount_storedvalue) VALUES (7, 2, 1000), (7, 3, 200.5)
INSERT INTO tbl_saleinfo (SaleInfo_TicketID, SaleInfo_TicketNO, TicketType_ID, SaleInfo_TouristSum, PaymentType_ID,
    SaleInfo_UnitPrice, SaleInfo_TotalPrice, Organization_ID, SaleInfo_SellTime, Terminal_ID, SYSUser_ID,
    SaleInfo_CancelFlag, SaleInfo_CheckFlag, SaleInfo_FreeNum)
VALUES ('B1', 'T001', 1, 1, 1, 100, 100, 0, '2024-03-05 09:00:00', 1, 1, 0, 1, 0),
       ('B2', 'T002', 2, 2, 2, 25, 50, 0, '2024-03-05 10:30:00', 1, 2, 0, 0, 0),
       ('B3', 'T003', 1, 1, 1, 30, 30, 0, '2024-03-05 11:00:00', 1, 2, 1, 0, 0),
       ('B4', 'T''4', 1, 5, 3, 35.5, 177.5, 7, '2024-03-05 23:59:59', 2, 3, 0, 0, 2),
       ('B5', 'T005', 1, 1, 1, 80, 80, 0, '2024-03-04 23:59:59', 1, 1, 0, 0, 0)
)";

// The database as the scripts of the source tree build it, with the rows above.
std::unique_ptr<tsql::Session> openTicketing(const QTemporaryDir& dir, const QString& name) {
    auto session = tsqltest::openEmpty(dir, name);
    const std::string scripts = qEnvironmentVariable("TOV_SOURCE_DIR").toStdString() + "/database";
    try {
        buildTicketingDatabase(*session, scripts, false);
        session->executeScript(kRows);
    } catch (const std::exception& e) {
        qFatal("the test database could not be built from %s: %s", scripts.c_str(), e.what());
    }
    return session;
}

// The search of the list over the day, as the module sends it.
std::string searchBatch(List list, const QString& payments, const QString& sellers) {
    return expected::search(list, payments, sellers, kStart, kEnd).toStdString();
}

std::string text(const QString& statement) {
    return statement.toStdString();
}

QString column(const tsql::ResultSet& rs, const char* name) {
    QStringList values;
    int index = -1;
    for (std::size_t i = 0; i < rs.columns.size(); ++i)
        if (QString::fromStdString(rs.columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            index = static_cast<int>(i);
    if (index < 0)
        return "no column " + QString(name);
    for (const auto& row : rs.rows)
        values << tsqltest::valueText(row[static_cast<std::size_t>(index)]);
    return values.join(',');
}

} // namespace

class TsqlModuleTexts : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<tsql::Session> session_;
    int databases_ = 0;

    // A failing batch is named with the engine's message before the test fails on it.
    tsql::BatchResult exec(const std::string& text) {
        try {
            return session_->execute(text);
        } catch (const std::exception& error) {
            qWarning("the batch failed: %s\n%s", error.what(), text.c_str());
            throw;
        }
    }
    tsql::ResultSet open(const std::string& text) {
        tsql::BatchResult r = exec(text);
        if (r.resultSets.empty())
            qFatal("no result set for %s", text.c_str());
        return r.resultSets.front();
    }
    QString total(const QString& statement) {
        const tsql::BatchResult r = exec(text(statement));
        return r.resultSets.empty() ? "no result" : tsqltest::render(r.resultSets.front());
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        session_ = openTicketing(dir_, QString("m%1.db").arg(++databases_));
    }
    void cleanup() { session_.reset(); }

    void nameLists() {
        QCOMPARE(column(open(text(expected::sellerNames())), "sysuser_name"), "王芳,李晓梅,Mary O'Brien");
        QCOMPARE(column(open(text(expected::paymentTypeNames())), "paymenttype_name"), "现金,储值卡,挂账");
    }

    void settlementSearchBuildsTheWorkingTable() {
        const tsql::BatchResult built = exec(searchBatch(List::Settlement, "", ""));
        QVERIFY(built.resultSets.empty());
        QCOMPARE(built.rowsAffected, 4);
        // A second search drops the first table.
        exec(searchBatch(List::Settlement, "", ""));
        const tsql::ResultSet rs = open(text(expected::reopen(List::Settlement)));
        QStringList columns;
        for (const auto& c : rs.columns)
            columns << QString::fromStdString(c.name + ":" + c.type);
        QCOMPARE(columns.join(','),
                 "ItemNO:bigint,SeletedNo:bit,saleinfo_SellTime:datetime,SYSUser_Name:nvarchar,SaleInfo_"
                 "ticketno:varchar,"
                 "TicketType_Name:nvarchar,SaleInfo_TouristSum:int,SaleInfo_UnitPrice:money,SaleInfo_"
                 "TotalPrice:money,"
                 "PaymentType_Name:nvarchar,SaleInfo_CheckFlag:nvarchar,saleinfo_SettlementStatues:nvarchar,"
                 "SaleInfo_CancelFlag:nvarchar");
        QCOMPARE(column(rs, "saleinfo_ticketno"), "T001,T002,T003,T'4");
        QCOMPARE(column(rs, "SaleInfo_CancelFlag"), "售票,售票,退票,售票");
        QCOMPARE(column(rs, "SaleInfo_TotalPrice"), "100,50,30,177.5");
        QCOMPARE(column(rs, "SeletedNo"), "0,0,0,0");
        QStringList numbers = column(rs, "ItemNO").split(',');
        numbers.sort();
        QCOMPARE(numbers.join(','), "1,2,3,4");
    }

    void searchFiltersByWholeNames_data() {
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("sellers");
        QTest::addColumn<QString>("tickets");
        QTest::newRow("nothing ticked") << ""
                                        << ""
                                        << "T001,T002,T003,T'4";
        QTest::newRow("one payment type") << "现金,"
                                          << ""
                                          << "T001,T003";
        QTest::newRow("seller with a quote") << ""
                                             << "Mary O'Brien,"
                                             << "T'4";
        QTest::newRow("two sellers") << ""
                                     << "王芳,Mary O'Brien,"
                                     << "T001,T'4";
        QTest::newRow("part of a name matches nothing") << ""
                                                        << "王,"
                                                        << "";
        QTest::newRow("payment and seller") << "储值卡,现金,"
                                            << "李晓梅,"
                                            << "T002,T003";
    }
    void searchFiltersByWholeNames() {
        QFETCH(QString, payments);
        QFETCH(QString, sellers);
        QFETCH(QString, tickets);
        exec(searchBatch(List::Settlement, payments, sellers));
        QCOMPARE(column(open(text(expected::reopen(List::Settlement))), "SaleInfo_ticketno"), tickets);
    }

    void totals_data() {
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("sellers");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("cash");
        QTest::newRow("sales and a refund") << ""
                                            << ""
                                            << "totalprice:money\n297.5"
                                            << "totalprice:money\n70";
        QTest::newRow("refund only") << "现金,"
                                     << "李晓梅,"
                                     << "totalprice:money\n-30"
                                     << "totalprice:money\n-30";
        QTest::newRow("sales only, none in cash") << "储值卡,挂账,"
                                                  << ""
                                                  << "totalprice:money\n227.5"
                                                  << "no result";
        QTest::newRow("empty working table") << ""
                                             << "nobody,"
                                             << "no result"
                                             << "no result";
    }
    void totals() {
        QFETCH(QString, payments);
        QFETCH(QString, sellers);
        QFETCH(QString, income);
        QFETCH(QString, cash);
        exec(searchBatch(List::Settlement, payments, sellers));
        QCOMPARE(total(expected::netIncome()), income);
        QCOMPARE(total(expected::netCash()), cash);
    }

    void settleStampsEachRow() {
        exec(searchBatch(List::Settlement, "", ""));
        const tsql::ResultSet rs = open(text(expected::reopen(List::Settlement)));
        for (const QString& ticket : column(rs, "saleinfo_ticketno").split(',')) {
            const tsql::BatchResult r = exec(text(expected::settle("2024-03-06 08:00:00", ticket)));
            QCOMPARE(r.rowsAffected, 1);
        }
        QCOMPARE(tsqltest::run(*session_,
                               "select count(*) as n from tbl_saleinfo where saleinfosettlement_date = "
                               "'2024-03-06 08:00:00'"),
                 "n:int\n4");
        exec(searchBatch(List::Settlement, "", ""));
        QCOMPARE(open(text(expected::reopen(List::Settlement))).rows.size(), 0u);
        QCOMPARE(total(expected::netIncome()), "no result");
    }

    void marksAreSetInvertedAndSummed() {
        exec(searchBatch(List::Balancing, "", ""));
        tsql::ResultSet rs = open(text(expected::reopen(List::Balancing)));
        QCOMPARE(column(rs, "saleinfo_ticketno").split(',').size(), 3); // the refund is not listed
        QCOMPARE(column(rs, "saleinfo_flag"), "0,0,0");
        const QString markedTotal = expected::markedTotal();
        QCOMPARE(total(markedTotal), "totalprice:money\nNULL");
        // The grid writes a toggled mark back as text.
        exec("update #tovrask set SeletedNo = 'True' where SaleInfo_ticketno = 'T''4'");
        QCOMPARE(total(markedTotal), "totalprice:money\n177.5");
        exec("update #tovrask set SeletedNo = NULL where SaleInfo_ticketno = 'T001'");
        exec(text(expected::invertMarks()));
        rs = open(text(expected::listAfterInvert()));
        QCOMPARE(column(rs, "saleinfo_ticketno"), "T001,T002,T'4");
        QCOMPARE(column(rs, "SeletedNo"), "NULL,1,0");
        QCOMPARE(total(markedTotal), "totalprice:money\n50");
        exec(text(expected::markAll()));
        exec(text(expected::invertMarks()));
        QCOMPARE(total(markedTotal), "totalprice:money\nNULL");
    }

    void voidingArchivesDeletesAndCorrects() {
        const QString ticket = "T'4";
        const tsql::ResultSet sale = open(text(expected::saleLookup(ticket)));
        QCOMPARE(column(sale, "Organization_id"), "7");
        QCOMPARE(column(sale, "saleinfo_totalprice"), "177.5");
        const int tourists =
            column(sale, "Saleinfo_touristsum").toInt() - column(sale, "saleinfo_freenum").toInt();
        QCOMPARE(tourists, 3);
        exec(text(expected::organisationUpdate(QString::number(tourists), "177.5", "7")));
        QCOMPARE(tsqltest::run(*session_,
                               "select Organization_sellsum, Organization_Sellmoney from Tbl_organization"),
                 "Organization_sellsum:int,Organization_Sellmoney:money\n97|4822.5");

        // Archive and delete: two statements on one line, no separator.
        exec(text(expected::archiveAndDelete("7", "2024-03-06 09:10:11", ticket)));
        QCOMPARE(tsqltest::run(*session_,
                               "select count(*) as n from tbl_saleinfo where SaleInfo_TicketNO = 'T''4'"),
                 "n:int\n0");
        QCOMPARE(tsqltest::run(*session_, "select SaleInfo_TotalPrice, SaleInfo_SellTime, ProcessingUserID, "
                                          "ProcessingCase, ProcessingTime from InvalidTicket_Tbl"),
                 "SaleInfo_TotalPrice:money,SaleInfo_SellTime:datetime,ProcessingUserID:bigint,"
                 "ProcessingCase:nvarchar,"
                 "ProcessingTime:datetime\n177.5|2024-03-05 23:59:59.000|7|作废|2024-03-06 09:10:11.000");

        // Stored-value correction for payment type 3.
        const tsql::ResultSet archived = open(text(expected::archiveLookup(ticket, "2024-03-06 09:10:11")));
        QCOMPARE(tsqltest::render(archived),
                 "Organization_id:int,saleinfo_ticketid:varchar,paymenttype_id:int\n7|B4|3");
        const tsql::ResultSet account = open(text(expected::accountLookup("7", "3")));
        QCOMPARE(column(account, "orgaccount_id"), "2");
        exec(text(expected::ledgerEntry("7", "2", "2024-03-06 09:10:12", "5", "7", "-177.5", "B4")));
        exec(text(expected::balanceUpdate('-', "177.5", "7", "3")));
        const tsql::ResultSet ledger = open("select * from tbl_orgstored");
        QCOMPARE(column(ledger, "Orgstored_value"), "-177.5");
        QCOMPARE(column(ledger, "Bankinfo_id"), " ");
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(column(ledger, "orgstored_id")).hasMatch());
        QCOMPARE(tsqltest::run(*session_,
                               "select orgaccount_storedvalue from tbl_orgaccount order by orgaccount_id"),
                 "orgaccount_storedvalue:money\n1000\n23");
    }

    void barcodeIdsAreNewForEveryRow() {
        const QString ids = tsqltest::run(*session_, "select dbo.BuildBarcodeID() as id from tbl_saleinfo");
        QStringList rows = ids.split('\n');
        rows.removeFirst();
        QCOMPARE(rows.size(), 5);
        rows.removeDuplicates();
        QCOMPARE(rows.size(), 5);
    }

    void restoreClearsTheFlag() {
        exec("update tbl_saleinfo set SaleInfo_Flag = 1");
        const tsql::BatchResult r = exec(text(expected::restore("T'4")));
        QCOMPARE(r.rowsAffected, 1);
        QCOMPARE(
            tsqltest::run(*session_, "select SaleInfo_TicketNO from tbl_saleinfo where SaleInfo_Flag = 0"),
            "SaleInfo_TicketNO:varchar\nT'4");
    }

    void transactionsAsTheirOwnBatches() {
        exec(text(expected::begin()));
        QCOMPARE(session_->transactionCount(), 1);
        exec("delete from tbl_saleinfo");
        exec(text(expected::rollback()));
        QCOMPARE(session_->transactionCount(), 0);
        QCOMPARE(tsqltest::run(*session_, "select count(*) as n from tbl_saleinfo"), "n:int\n5");
        exec(text(expected::begin()));
        exec("delete from tbl_saleinfo where SaleInfo_TicketNO = 'T001'");
        exec(text(expected::commit()));
        QCOMPARE(tsqltest::run(*session_, "select count(*) as n from tbl_saleinfo"), "n:int\n4");
        QCOMPARE(tsqltest::run(*session_, "COMMIT TRANSACTION"), "error 3902");
    }
};

QTEST_GUILESS_MAIN(TsqlModuleTexts)
#include "tst_TsqlModuleTexts.moc"

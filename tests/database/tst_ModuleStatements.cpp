// The settlement module's own statements, sent as the module sends them, on
// the sales fixture: name lists, the search into #Tovrask with its totals,
// voiding with the stored-value correction, restoring.
#include "SalesFixture.h"
#include "TicketDbFixture.h"
#include "support/ExpectedStatements.h"

#include <QRegularExpression>

using namespace ticketdbtest;
using expected::List;

namespace {

const char* const firstSecond = "2024-03-05 00:00:00";
const char* const lastSecond = "2024-03-07 23:59:59";

// Index of a result column, found without regard to case as the module does.
std::size_t field(const tsql::ResultSet& result, const QString& name) {
    for (std::size_t i = 0; i < result.columns.size(); ++i)
        if (QString::fromStdString(result.columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw std::runtime_error("no column " + name.toStdString());
}

QString value(const tsql::ResultSet& result, const QString& name) {
    if (result.rows.empty())
        throw std::runtime_error("no row to read " + name.toStdString() + " from");
    return text(result.rows.front()[field(result, name)]);
}

// The total of a batch that may return no result set at all.
QString total(tsql::Session& db, const QString& batch) {
    const tsql::BatchResult result = db.execute(batch.toStdString());
    if (result.resultSets.empty())
        return QStringLiteral("none");
    return text(result.resultSets.front().rows.at(0).at(field(result.resultSets.front(), "totalprice")));
}

const char* const saleColumns =
    "SaleInfo_TicketID,SaleInfo_SerialNumber,SaleInfo_TicketNO,OutBoundTicket_ID,SaleInfo_CardNO,TicketType_"
    "ID,"
    "TicketSalePlan_ID,TicketCancelPlan_ID,KeyGroup_ID,SaleInfo_TicketMode,SaleInfo_TouristSum,PaymentType_"
    "ID,"
    "SaleInfo_PaymentType,SaleInfo_UnitPrice,SaleInfo_VIPPrice,SaleInfo_TotalPrice,SaleInfo_ValidStartTime,"
    "SaleInfo_ValidEndTime,SaleInfo_ValidNum,SaleInfo_LossFlag,Organization_ID,OrgConsumer_ID,OrgConsumer_NO,"
    "Country_ID,Province_ID,City_ID,District_ID,SaleInfo_SellTime,Terminal_ID,SYSUser_ID,SaleInfo_CancelFlag,"
    "SaleInfo_CheckFlag,SaleInfo_CheckGate,SaleInfo_FingerFlag,SaleInfo_PicFlag,SaleInfo_FreeNum,"
    "SaleInfo_BackMountainFlag,SaleInfo_CancelPrice,saleinfo_PrintNums,saleinfo_GuideMemo,saleinfo_GuideNum,"
    "saleinfo_OriginalNO,saleinfo_SettlementStatues,Settlement_StartDate,Settlement_EndDate,SaleInfo_Flag,"
    "OrgProperty_ID,TouristGuide_ID";

QStringList rowText(const tsql::ResultSet& result) {
    QStringList values;
    for (const tsql::Value& v : result.rows.at(0))
        values << text(v);
    return values;
}

} // namespace

class ModuleStatementsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nameLists();
    void searchAndTotals_data();
    void searchAndTotals();
    void voidTicket_data();
    void voidTicket();
    void restoreClearsTheMark();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<tsql::Session> db_;
};

void ModuleStatementsTest::init() {
    db_.reset();
    dir_ = std::make_unique<QTemporaryDir>();
    TDB_CHECK(db_ = freshDatabase(*dir_, false); loadSalesFixture(*db_));
}

void ModuleStatementsTest::nameLists() {
    QStringList sellers;
    QStringList payments;
    TDB_CHECK(sellers = column(query(*db_, expected::sellerNames().toStdString()), 0);
              payments = column(query(*db_, expected::paymentTypeNames().toStdString()), 0));
    sellers.sort();
    payments.sort();
    QStringList expectedSellers{"张三", "小张三", "张三丰", "O'Neil", "王,五", "王", "李四"};
    QStringList expectedPayments{"现金", "储值卡", "挂账", "银行卡", "微信支付"};
    expectedSellers.sort();
    expectedPayments.sort();
    QCOMPARE(sellers, expectedSellers);
    QCOMPARE(payments, expectedPayments);
}

void ModuleStatementsTest::searchAndTotals_data() {
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QString>("payments");
    QTest::addColumn<QString>("sellers");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("tickets"); // in the order of the reopened table, when it has one
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("cash");

    using L = QStringList;
    QTest::newRow("settlement, everything")
        << true << ""
        << "" << firstSecond << lastSecond
        << L{"T01", "T02", "T12", "T03", "T05", "T06", "Q'13", "T07", "T04", "T11"} << "340.5"
        << "125.5";
    QTest::newRow("settlement, no cash") << true << ""
                                         << "O'Neil," << firstSecond << lastSecond << L{"T04"} << "80"
                                         << "none";
    QTest::newRow("settlement, refund only") << true << ""
                                             << "张三,"
                                             << "2024-03-06 00:00:00"
                                             << "2024-03-06 23:59:59" << L{"T07"} << "-100"
                                             << "-100";
    QTest::newRow("settlement, nothing") << true << ""
                                         << ""
                                         << "2024-03-09 00:00:00"
                                         << "2024-03-09 23:59:59" << L{} << "none"
                                         << "none";
    QTest::newRow("balancing, cash") << false << "现金,"
                                     << "" << firstSecond << lastSecond
                                     << L{"T01", "T02", "T06", "T08", "T12"} << ""
                                     << "";
}

void ModuleStatementsTest::searchAndTotals() {
    QFETCH(bool, settlement);
    QFETCH(QString, payments);
    QFETCH(QString, sellers);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, tickets);
    QFETCH(QString, income);
    QFETCH(QString, cash);

    const List list = settlement ? List::Settlement : List::Balancing;
    tsql::ResultSet table;
    // The first search finds no table to drop, the second drops the first one's.
    TDB_CHECK(db_->execute(expected::search(list, "", "", firstSecond, lastSecond).toStdString());
              db_->execute(expected::search(list, payments, sellers, start, end).toStdString());
              table = query(*db_, expected::reopen(list).toStdString()));

    QCOMPARE(columnNames(table), expected::workingTableColumns(list));
    QStringList listed = column(table, 4);
    if (!settlement) {
        listed.sort(); // the balancing grid shows the server's order
        tickets.sort();
    }
    QCOMPARE(listed, tickets);
    QStringList numbers = column(table, 0);
    numbers.sort();
    QStringList expectedNumbers;
    for (int i = 1; i <= tickets.size(); ++i)
        expectedNumbers << QString::number(i);
    expectedNumbers.sort();
    QCOMPARE(numbers, expectedNumbers);

    if (settlement) {
        QString netIncome;
        QString netCashTotal;
        TDB_CHECK(netIncome = total(*db_, expected::netIncome());
                  netCashTotal = total(*db_, expected::netCash()));
        QCOMPARE(netIncome, income);
        QCOMPARE(netCashTotal, cash);
    }
}

void ModuleStatementsTest::voidTicket_data() {
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<QString>("organisation"); // Tbl_organization row after: "sellsum money", "-" if none
    QTest::addColumn<QString>("ledgerValue");  // "" when no ledger entry is due
    QTest::addColumn<QString>("ledgerAccount");
    QTest::addColumn<QString>("accounts"); // balances of accounts 1 and 2 after

    QTest::newRow("prepaid, 5 tourists of whom 2 free") << "T03"
                                                        << "97 9970"
                                                        << "30"
                                                        << "1"
                                                        << "1030 500";
    QTest::newRow("charge account") << "T04"
                                    << "92 9920"
                                    << "-80"
                                    << "2"
                                    << "1000 420";
    QTest::newRow("prepaid without an account") << "T11"
                                                << "48 4980"
                                                << "20"
                                                << " "
                                                << "1000 500";
    QTest::newRow("organisation 0, quote in the number") << "Q'13"
                                                         << "-"
                                                         << ""
                                                         << ""
                                                         << "1000 500";
}

// One ticket voided the way the balancing module does it, reading each value
// from the previous statement's result.
void ModuleStatementsTest::voidTicket() {
    QFETCH(QString, ticket);
    QFETCH(QString, organisation);
    QFETCH(QString, ledgerValue);
    QFETCH(QString, ledgerAccount);
    QFETCH(QString, accounts);

    const std::string number = expected::quoted(ticket).toStdString();
    const std::string original =
        std::string("SELECT ") + saleColumns + " FROM tbl_saleinfo WHERE SaleInfo_TicketNO=" + number;
    QStringList before;
    QString org;
    QString listTotal;
    TDB_CHECK({
        before = rowText(query(*db_, original));
        const tsql::ResultSet sale = query(*db_, expected::saleLookup(ticket).toStdString());
        org = value(sale, "Organization_id");
        const int tourists =
            value(sale, "Saleinfo_touristsum").toInt() - value(sale, "saleinfo_freenum").toInt();
        listTotal = value(sale, "saleinfo_totalprice");
        if (org != "0")
            db_->execute(
                expected::organisationUpdate(QString::number(tourists), listTotal, org).toStdString());
        db_->execute(expected::archiveAndDelete("1", "2024-03-09 10:00:00", ticket).toStdString());

        const tsql::ResultSet archived =
            query(*db_, expected::archiveLookup(ticket, "2024-03-09 10:00:00").toStdString());
        const QString archivedOrg = value(archived, "Organization_id");
        const QString ticketId = value(archived, "saleinfo_ticketid");
        const QString payment = value(archived, "paymenttype_id");
        const tsql::ResultSet account =
            query(*db_, expected::accountLookup(archivedOrg, payment).toStdString());
        const QString accountText =
            account.rows.empty() ? expected::quoted(" ") : value(account, "orgaccount_id");
        if (payment == "2" || payment == "3") {
            const QString amount = (payment == "3" ? "-" : "") + listTotal;
            db_->execute(expected::ledgerEntry(archivedOrg, accountText, "2024-03-09 10:00:05", "3", "1",
                                               amount, ticketId)
                             .toStdString());
            db_->execute(expected::balanceUpdate(payment == "2" ? '+' : '-', listTotal, archivedOrg, payment)
                             .toStdString());
        }
    });

    tsql::ResultSet archive;
    tsql::ResultSet ledger;
    QString remaining;
    QString orgRow = QStringLiteral("-");
    QString balances;
    TDB_CHECK({
        remaining = scalar(*db_, "SELECT COUNT(*) FROM tbl_saleinfo WHERE SaleInfo_TicketNO=" + number);
        archive = query(*db_, std::string("SELECT ") + saleColumns +
                                  ", ProcessingUserID, ProcessingCase, ProcessingTime FROM InvalidTicket_Tbl "
                                  "WHERE SaleInfo_TicketNO=" +
                                  number);
        ledger = query(*db_,
                       "SELECT orgstored_id, Orgstored_value, OrgAccount_id, Orgstored_memo, Orgstored_type, "
                       "Bankinfo_id FROM tbl_orgstored");
        if (org != "0")
            orgRow =
                rowText(
                    query(*db_, "SELECT Organization_sellsum, Organization_Sellmoney FROM Tbl_organization "
                                "WHERE Organization_Id = " +
                                    org.toStdString()))
                    .join(' ');
        balances =
            column(query(*db_, "SELECT orgaccount_storedvalue FROM tbl_orgaccount ORDER BY orgaccount_id"), 0)
                .join(' ');
    });

    QCOMPARE(remaining, QStringLiteral("0"));
    QCOMPARE(archive.rows.size(), std::size_t(1));
    QStringList archived = rowText(archive);
    QCOMPARE(archived.mid(48), (QStringList{"1", "作废", "2024-03-09 10:00:00.000"}));
    QCOMPARE(archived.mid(0, 48), before);
    QCOMPARE(orgRow, organisation);
    if (ledgerValue.isEmpty()) {
        QVERIFY(ledger.rows.empty());
    } else {
        QCOMPARE(ledger.rows.size(), std::size_t(1));
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(text(ledger.rows[0][0])).hasMatch());
        QCOMPARE(text(ledger.rows[0][1]), ledgerValue);
        QCOMPARE(text(ledger.rows[0][2]), ledgerAccount);
        QCOMPARE(text(ledger.rows[0][3]), QStringLiteral("废票平帐"));
        QCOMPARE(text(ledger.rows[0][4]), QStringLiteral("1"));
        QCOMPARE(text(ledger.rows[0][5]), QStringLiteral(" "));
    }
    QCOMPARE(balances, accounts);
}

void ModuleStatementsTest::restoreClearsTheMark() {
    QString before;
    QString after;
    const std::string flag =
        "SELECT saleinfo_flag FROM dbo.stat_processaccounts('', '', '2024-03-05 00:00:00', "
        "'2024-03-05 23:59:59') WHERE SaleInfo_ticketno = 'T12'";
    TDB_CHECK(before = scalar(*db_, flag); db_->execute(expected::restore("T12").toStdString());
              after = scalar(*db_, flag));
    QCOMPARE(before, QStringLiteral("1"));
    QCOMPARE(after, QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(ModuleStatementsTest)
#include "tst_ModuleStatements.moc"

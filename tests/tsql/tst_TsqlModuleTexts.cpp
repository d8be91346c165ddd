// The statements the settlement and balancing module sends, exactly as it sends them (every
// line followed by CR LF), run on the fixture database with the results the module relies on.
#include "EngineTestSupport.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString kStart = "2024-03-05 00:00:00";
const QString kEnd = "2024-03-05 23:59:59";

QString quoted(QString text) {
    return "'" + text.replace("'", "''") + "'";
}

// The eight search lines of the settlement (settle = true) or balancing frame.
std::string searchBatch(bool settle, const QString& payments, const QString& sellers) {
    return tsqltest::crlf({
        " IF NOT object_id('tempdb..#Tovrask') IS NULL DROP TABLE #Tovrask ",
        " SELECT  Row_Number() OVER ( ORDER BY SeletedNO ) AS ItemNO, ",
        " SeletedNo ,saleinfo_SellTime ,SYSUser_Name ,SaleInfo_ticketno,",
        " TicketType_Name ,SaleInfo_TouristSum,",
        settle ? " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                 ",saleinfo_SettlementStatues,SaleInfo_CancelFlag"
               : " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                 ",saleinfo_SettlementStatues,saleinfo_flag",
        settle ? " into #tovrask " : " into #tovrask",
        settle ? " FROM  dbo.stat_tovrsak" : " FROM  dbo.stat_processaccounts ",
        " (" + quoted(payments) + "," + quoted(sellers) + "," + quoted(kStart) + "," + quoted(kEnd) + ")",
    });
}

const char* const kCalculate =
    " Declare @total money,@cancel money ,@countrefund integer,@countsell integer  select "
    "@countrefund=count(*) from "
    "#tovrask where SaleInfo_CancelFlag='退票'  select @countsell=count(*) from #tovrask where  "
    "saleinfo_cancelflag='售票'  if (@countrefund>0 and @countsell>0) begin select "
    "@total=sum(saleinfo_totalprice)  "
    "from #tovrask where  SaleInfo_CancelFlag='售票' select @cancel=sum(saleinfo_totalprice) from #tovrask "
    "where "
    "saleinfo_cancelflag='退票' select (@total-@cancel) as totalprice end  if (@countsell>0 and "
    "@countrefund=0) "
    "begin  select @total=sum(saleinfo_totalprice) from #tovrask where  saleinfo_cancelflag='售票' select "
    "@total as "
    "totalprice end if (@countsell=0 and @countrefund>0) begin select @total=(0-sum(saleinfo_totalprice)) "
    "from "
    "#tovrask where saleinfo_cancelflag='退票' select @total as totalprice end";

const char* const kCashTotal =
    "  Declare @total money,@cancel money ,@countrefund integer,@countsell integer    select "
    "@countrefund=count(*) "
    "from #tovrask where  SaleInfo_CancelFlag='退票' AND PaymentType_Name='现金'    select "
    "@countsell=count(*) from "
    "#tovrask where  saleinfo_cancelflag='售票' AND PaymentType_Name='现金'   if (@countrefund>0 and "
    "@countsell>0)   "
    "BEGIN\t select @total=sum(saleinfo_totalprice)   from #tovrask where  SaleInfo_CancelFlag='售票' AND "
    "PaymentType_Name='现金'  select @cancel=sum(saleinfo_totalprice) from #tovrask   where "
    "saleinfo_cancelflag='退票' AND PaymentType_Name='现金' select (@total-@cancel) as totalprice end  if "
    "(@countsell>0 and @countrefund=0) begin  select @total=sum(saleinfo_totalprice) from #tovrask where  "
    "saleinfo_cancelflag='售票' AND PaymentType_Name='现金' select @total as totalprice end if (@countsell=0 "
    "and "
    "@countrefund>0) begin select @total=(0-sum(saleinfo_totalprice)) from #tovrask where  "
    "saleinfo_cancelflag='退票' AND PaymentType_Name='现金' select @total as totalprice end";

const char* const kArchivePrefix =
    "insert into InvalidTicket_Tbl "
    "(SaleInfo_TicketID,SaleInfo_SerialNumber,SaleInfo_TicketNO,OutBoundTicket_ID,SaleInfo_CardNO,TicketType_"
    "ID,"
    "TicketSalePlan_ID,TicketCancelPlan_ID,KeyGroup_ID,SaleInfo_TicketMode,SaleInfo_TouristSum,PaymentType_"
    "ID,SaleInfo_"
    "PaymentType,SaleInfo_UnitPrice,SaleInfo_VIPPrice,SaleInfo_TotalPrice,SaleInfo_ValidStartTime,SaleInfo_"
    "ValidEndTime,SaleInfo_ValidNum,SaleInfo_LossFlag,Organization_ID,OrgConsumer_ID "
    ",OrgConsumer_NO,Country_ID,"
    "Province_ID,City_ID,District_ID,SaleInfo_SellTime,Terminal_ID,SYSUser_ID,SaleInfo_CancelFlag,SaleInfo_"
    "CheckFlag  "
    ",SaleInfo_CheckGate,SaleInfo_FingerFlag,SaleInfo_PicFlag,SaleInfo_FreeNum,SaleInfo_BackMountainFlag,"
    "SaleInfo_"
    "CancelPrice,saleinfo_PrintNums,saleinfo_GuideMemo,saleinfo_GuideNum,saleinfo_OriginalNO,saleinfo_"
    "SettlementStatues,Settlement_StartDate,Settlement_EndDate,SaleInfo_Flag ,OrgProperty_ID,TouristGuide_ID,"
    "ProcessingUserID,ProcessingCase,ProcessingTime                                                          "
    "    ) "
    "select "
    "SaleInfo_TicketID,SaleInfo_SerialNumber,SaleInfo_TicketNO,OutBoundTicket_ID,SaleInfo_CardNO,TicketType_"
    "ID "
    "      "
    ",TicketSalePlan_ID,TicketCancelPlan_ID,KeyGroup_ID,SaleInfo_TicketMode,SaleInfo_TouristSum,PaymentType_"
    "ID,"
    "SaleInfo_PaymentType,SaleInfo_UnitPrice    "
    ",SaleInfo_VIPPrice,SaleInfo_TotalPrice,SaleInfo_ValidStartTime,"
    "SaleInfo_ValidEndTime,SaleInfo_ValidNum,SaleInfo_LossFlag,Organization_ID,OrgConsumer_ID  "
    ",OrgConsumer_NO,"
    "Country_ID,Province_ID,City_ID,District_ID,SaleInfo_SellTime,Terminal_ID,SYSUser_ID,SaleInfo_CancelFlag,"
    "SaleInfo_"
    "CheckFlag    ,SaleInfo_CheckGate,SaleInfo_FingerFlag,SaleInfo_PicFlag,SaleInfo_FreeNum,SaleInfo_"
    "BackMountainFlag,SaleInfo_CancelPrice,saleinfo_PrintNums  "
    ",saleinfo_GuideMemo,saleinfo_GuideNum,saleinfo_"
    "OriginalNO,saleinfo_SettlementStatues,Settlement_StartDate,Settlement_EndDate,SaleInfo_Flag  "
    ",OrgProperty_ID,"
    "TouristGuide_ID,ProcessingUserID,processingcase,processingtime from (select ";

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

    tsql::BatchResult exec(const std::string& text) { return session_->execute(text); }
    tsql::ResultSet open(const std::string& text) {
        tsql::BatchResult r = exec(text);
        if (r.resultSets.empty())
            qFatal("no result set for %s", text.c_str());
        return r.resultSets.front();
    }
    QString total(const char* statement) {
        const tsql::BatchResult r = exec(tsqltest::crlf({statement}));
        return r.resultSets.empty() ? "no result" : tsqltest::render(r.resultSets.front());
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        session_ = tsqltest::openFixture(dir_, QString("m%1.db").arg(++databases_));
    }
    void cleanup() { session_.reset(); }

    void nameLists() {
        QCOMPARE(column(open(tsqltest::crlf({"select sysuser_name from tbl_sysuser"})), "sysuser_name"),
                 "王芳,李晓梅,Mary O'Brien");
        QCOMPARE(column(open(tsqltest::crlf({"select paymenttype_name from tbl_paymenttype"})),
                        "paymenttype_name"),
                 "现金,储值卡,挂账");
    }

    void settlementSearchBuildsTheWorkingTable() {
        const tsql::BatchResult built = exec(searchBatch(true, "", ""));
        QVERIFY(built.resultSets.empty());
        QCOMPARE(built.rowsAffected, 4);
        // A second search drops the first table.
        exec(searchBatch(true, "", ""));
        const tsql::ResultSet rs =
            open(tsqltest::crlf({" SELECT * FROM #tovrask order by saleinfo_SellTime "}));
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
        exec(searchBatch(true, payments, sellers));
        QCOMPARE(column(open(tsqltest::crlf({" SELECT * FROM #tovrask order by saleinfo_SellTime "})),
                        "SaleInfo_ticketno"),
                 tickets);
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
        exec(searchBatch(true, payments, sellers));
        QCOMPARE(total(kCalculate), income);
        QCOMPARE(total(kCashTotal), cash);
    }

    void settleStampsEachRow() {
        exec(searchBatch(true, "", ""));
        const tsql::ResultSet rs =
            open(tsqltest::crlf({" SELECT * FROM #tovrask order by saleinfo_SellTime "}));
        for (const QString& ticket : column(rs, "saleinfo_ticketno").split(',')) {
            const tsql::BatchResult r = exec(tsqltest::crlf(
                {" UPDATE Tbl_SaleInfo SET saleinfosettlement_date =  ", "'2024-03-06 08:00:00',",
                 "saleinfo_flag=0", " where saleinfo_ticketno=", quoted(ticket)}));
            QCOMPARE(r.rowsAffected, 1);
        }
        QCOMPARE(tsqltest::run(*session_,
                               "select count(*) as n from tbl_saleinfo where saleinfosettlement_date = "
                               "'2024-03-06 08:00:00'"),
                 "n:int\n4");
        exec(searchBatch(true, "", ""));
        QCOMPARE(open(tsqltest::crlf({" SELECT * FROM #tovrask order by saleinfo_SellTime "})).rows.size(),
                 0u);
        QCOMPARE(total(kCalculate), "no result");
    }

    void marksAreSetInvertedAndSummed() {
        exec(searchBatch(false, "", ""));
        tsql::ResultSet rs = open(tsqltest::crlf({" SELECT * FROM #tovrask "}));
        QCOMPARE(column(rs, "saleinfo_ticketno").split(',').size(), 3); // the refund is not listed
        QCOMPARE(column(rs, "saleinfo_flag"), "0,0,0");
        const char* const markedTotal =
            "select sum(saleinfo_totalprice) as totalprice from #tovrask where seletedno=1";
        QCOMPARE(total(markedTotal), "totalprice:money\nNULL");
        // The grid writes a toggled mark back as text.
        exec("update #tovrask set SeletedNo = 'True' where SaleInfo_ticketno = 'T''4'");
        QCOMPARE(total(markedTotal), "totalprice:money\n177.5");
        exec("update #tovrask set SeletedNo = NULL where SaleInfo_ticketno = 'T001'");
        const std::string invert =
            tsqltest::crlf({" UPDATE #tovrask ", "SET  SeletedNO = CASE WHEN SeletedNO=1 THEN 0",
                            " WHEN SeletedNO=0 THEN 1 END "});
        exec(invert);
        rs = open(tsqltest::crlf({" SELECT * fROM #tovrask"}));
        QCOMPARE(column(rs, "saleinfo_ticketno"), "T001,T002,T'4");
        QCOMPARE(column(rs, "SeletedNo"), "NULL,1,0");
        QCOMPARE(total(markedTotal), "totalprice:money\n50");
        exec(tsqltest::crlf({"update #tovrask set seletedno=1 "}));
        exec(invert);
        QCOMPARE(total(markedTotal), "totalprice:money\nNULL");
    }

    void voidingArchivesDeletesAndCorrects() {
        const QString ticket = "T'4";
        const tsql::ResultSet sale = open(
            tsqltest::crlf({"Select * from stat_saleinfo_union where saleinfo_ticketno=", quoted(ticket)}));
        QCOMPARE(column(sale, "Organization_id"), "7");
        QCOMPARE(column(sale, "saleinfo_totalprice"), "177.5");
        const int tourists =
            column(sale, "Saleinfo_touristsum").toInt() - column(sale, "saleinfo_freenum").toInt();
        QCOMPARE(tourists, 3);
        exec(tsqltest::crlf({"Update Tbl_organization set Organization_sellsum=Organization_sellsum-" +
                                 QString::number(tourists),
                             ",Organization_Sellmoney=Organization_Sellmoney-177.5",
                             " where Organization_Id=7"}));
        QCOMPARE(tsqltest::run(*session_,
                               "select Organization_sellsum, Organization_Sellmoney from Tbl_organization"),
                 "Organization_sellsum:int,Organization_Sellmoney:money\n97|4822.5");

        // Archive and delete: two statements on one line, no separator.
        const QString line =
            QString::fromUtf8(kArchivePrefix) + "7 as ProcessingUserID,'作废' as processingcase, " +
            quoted("2024-03-06 09:10:11") +
            " as processingtime,* from Stat_SaleInfo_Union ) a where "
            "a.SaleInfo_TicketNO=" +
            quoted(ticket) + " delete from tbl_saleinfo where SaleInfo_TicketNO=" + quoted(ticket);
        exec(tsqltest::crlf({line}));
        QCOMPARE(tsqltest::run(*session_,
                               "select count(*) as n from tbl_saleinfo where SaleInfo_TicketNO = 'T''4'"),
                 "n:int\n0");
        QCOMPARE(tsqltest::run(*session_, "select SaleInfo_TotalPrice, SaleInfo_SellTime, ProcessingUserID, "
                                          "ProcessingCase, ProcessingTime from InvalidTicket_Tbl"),
                 "SaleInfo_TotalPrice:money,SaleInfo_SellTime:datetime,ProcessingUserID:bigint,"
                 "ProcessingCase:nvarchar,"
                 "ProcessingTime:datetime\n177.5|2024-03-05 23:59:59.000|7|作废|2024-03-06 09:10:11.000");

        // Stored-value correction for payment type 3.
        const tsql::ResultSet archived =
            open(tsqltest::crlf({"select Organization_id,saleinfo_ticketid,paymenttype_id from "
                                 "Invalidticket_tbl where saleinfo_ticketno=" +
                                 quoted(ticket)}));
        QCOMPARE(tsqltest::render(archived),
                 "Organization_id:int,saleinfo_ticketid:varchar,paymenttype_id:int\n7|B4|3");
        const tsql::ResultSet account = open(tsqltest::crlf(
            {"select orgaccount_id from tbl_orgaccount where organization_id=7 and paymenttype_id=3"}));
        QCOMPARE(column(account, "orgaccount_id"), "2");
        exec(tsqltest::crlf({"insert into tbl_orgstored "
                             "(orgstored_id,Organization_id,OrgAccount_id,Orgstored_type,Orgstored_Time,"
                             "Terminal_id,Sysuser_id,Orgstored_"
                             "payment,Orgstored_value,Orgaccount_storedvalue,Orgstored_memo,Orgstored_"
                             "bankorder,Bankinfo_id,Orgstored_"
                             "flag,Saleinfo_ticketid) values(dbo.BuildBarcodeID(),7,2,1,'2024-03-06 "
                             "09:10:12',5,7,0,-177.5,0,'废票平帐',"
                             "0,' ',0,'B4')"}));
        exec(tsqltest::crlf({"Update tbl_orgaccount set orgaccount_storedvalue=orgaccount_storedvalue-177.5 "
                             "where organization_id=7 and "
                             "paymenttype_id=3"}));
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
        const tsql::BatchResult r = exec(tsqltest::crlf(
            {"update tbl_saleinfo set saleinfo_flag=0 where saleinfo_ticketno=" + quoted("T'4")}));
        QCOMPARE(r.rowsAffected, 1);
        QCOMPARE(
            tsqltest::run(*session_, "select SaleInfo_TicketNO from tbl_saleinfo where SaleInfo_Flag = 0"),
            "SaleInfo_TicketNO:varchar\nT'4");
    }

    void transactionsAsTheirOwnBatches() {
        exec(tsqltest::crlf({"BEGIN TRANSACTION"}));
        QCOMPARE(session_->transactionCount(), 1);
        exec("delete from tbl_saleinfo");
        exec(tsqltest::crlf({"ROLLBACK TRANSACTION"}));
        QCOMPARE(session_->transactionCount(), 0);
        QCOMPARE(tsqltest::run(*session_, "select count(*) as n from tbl_saleinfo"), "n:int\n5");
        exec(tsqltest::crlf({"BEGIN TRANSACTION"}));
        exec("delete from tbl_saleinfo where SaleInfo_TicketNO = 'T001'");
        exec(tsqltest::crlf({"COMMIT TRANSACTION"}));
        QCOMPARE(tsqltest::run(*session_, "select count(*) as n from tbl_saleinfo"), "n:int\n4");
        QCOMPARE(tsqltest::run(*session_, "COMMIT TRANSACTION"), "error 3902");
    }
};

QTEST_GUILESS_MAIN(TsqlModuleTexts)
#include "tst_TsqlModuleTexts.moc"

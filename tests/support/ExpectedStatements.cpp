#include "ExpectedStatements.h"

namespace expected {

namespace {

const char* const comma = ",";

// The archive copy up to the operator id; its runs of blanks are part of it.
const char* const archiveCopy =
    "insert into InvalidTicket_Tbl (SaleInfo_TicketID,SaleInfo_SerialNumber,"
    "SaleInfo_TicketNO,OutBoundTicket_ID,SaleInfo_CardNO,TicketType_ID,TicketSalePlan_ID,"
    "TicketCancelPlan_ID,KeyGroup_ID,SaleInfo_TicketMode,SaleInfo_TouristSum,"
    "PaymentType_ID,SaleInfo_PaymentType,SaleInfo_UnitPrice,SaleInfo_VIPPrice,"
    "SaleInfo_TotalPrice,SaleInfo_ValidStartTime,SaleInfo_ValidEndTime,SaleInfo_ValidNum,"
    "SaleInfo_LossFlag,Organization_ID,OrgConsumer_ID ,OrgConsumer_NO,Country_ID,"
    "Province_ID,City_ID,District_ID,SaleInfo_SellTime,Terminal_ID,SYSUser_ID,"
    "SaleInfo_CancelFlag,SaleInfo_CheckFlag  ,SaleInfo_CheckGate,SaleInfo_FingerFlag,"
    "SaleInfo_PicFlag,SaleInfo_FreeNum,SaleInfo_BackMountainFlag,SaleInfo_CancelPrice,"
    "saleinfo_PrintNums,saleinfo_GuideMemo,saleinfo_GuideNum,saleinfo_OriginalNO,"
    "saleinfo_SettlementStatues,Settlement_StartDate,Settlement_EndDate,SaleInfo_Flag ,"
    "OrgProperty_ID,TouristGuide_ID,ProcessingUserID,ProcessingCase,ProcessingTime                           "
    "                                   ) select SaleInfo_TicketID,"
    "SaleInfo_SerialNumber,SaleInfo_TicketNO,OutBoundTicket_ID,SaleInfo_CardNO,"
    "TicketType_ID       ,TicketSalePlan_ID,TicketCancelPlan_ID,KeyGroup_ID,"
    "SaleInfo_TicketMode,SaleInfo_TouristSum,PaymentType_ID,SaleInfo_PaymentType,"
    "SaleInfo_UnitPrice    ,SaleInfo_VIPPrice,SaleInfo_TotalPrice,SaleInfo_ValidStartTime,"
    "SaleInfo_ValidEndTime,SaleInfo_ValidNum,SaleInfo_LossFlag,Organization_ID,"
    "OrgConsumer_ID  ,OrgConsumer_NO,Country_ID,Province_ID,City_ID,District_ID,"
    "SaleInfo_SellTime,Terminal_ID,SYSUser_ID,SaleInfo_CancelFlag,SaleInfo_CheckFlag    ,"
    "SaleInfo_CheckGate,SaleInfo_FingerFlag,SaleInfo_PicFlag,SaleInfo_FreeNum,"
    "SaleInfo_BackMountainFlag,SaleInfo_CancelPrice,saleinfo_PrintNums  ,saleinfo_GuideMemo,"
    "saleinfo_GuideNum,saleinfo_OriginalNO,saleinfo_SettlementStatues,Settlement_StartDate,"
    "Settlement_EndDate,SaleInfo_Flag  ,OrgProperty_ID,TouristGuide_ID,ProcessingUserID,"
    "processingcase,processingtime from (select ";

// The search's fixed first lines, the same for both lists.
const char* const searchStart[] = {
    " IF NOT object_id('tempdb..#Tovrask') IS NULL DROP TABLE #Tovrask ",
    " SELECT  Row_Number() OVER ( ORDER BY SeletedNO ) AS ItemNO, ",
    " SeletedNo ,saleinfo_SellTime ,SYSUser_Name ,SaleInfo_ticketno,",
    " TicketType_Name ,SaleInfo_TouristSum,",
};

} // namespace

QString lines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString quoted(const QString& value) {
    return QStringLiteral("'") + QString(value).replace(QStringLiteral("'"), QStringLiteral("''")) +
           QStringLiteral("'");
}

QString sellerNames() {
    return lines({"select sysuser_name from tbl_sysuser"});
}

QString paymentTypeNames() {
    return lines({"select paymenttype_name from tbl_paymenttype"});
}

QString searchArguments(const QString& payments, const QString& sellers, const QString& start,
                        const QString& end) {
    return QStringLiteral(" (") + quoted(payments) + comma + quoted(sellers) + comma + quoted(start) + comma +
           quoted(end) + QStringLiteral(")");
}

QString searchBatch(List list, const QString& argumentsLine) {
    const bool settlement = list == List::Settlement;
    QStringList batch;
    for (const char* line : searchStart)
        batch << QString::fromUtf8(line);
    batch << (settlement ? " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                           ",saleinfo_SettlementStatues,SaleInfo_CancelFlag"
                         : " SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                           ",saleinfo_SettlementStatues,saleinfo_flag")
          << (settlement ? " into #tovrask " : " into #tovrask")
          << (settlement ? " FROM  dbo.stat_tovrsak" : " FROM  dbo.stat_processaccounts ") << argumentsLine;
    return lines(batch);
}

QString search(List list, const QString& payments, const QString& sellers, const QString& start,
               const QString& end) {
    return searchBatch(list, searchArguments(payments, sellers, start, end));
}

QString reopen(List list) {
    return lines({list == List::Settlement ? " SELECT * FROM #tovrask order by saleinfo_SellTime "
                                           : " SELECT * FROM #tovrask "});
}

QStringList workingTableColumns(List list) {
    return {"ItemNO",
            "SeletedNo",
            "saleinfo_SellTime",
            "SYSUser_Name",
            "SaleInfo_ticketno",
            "TicketType_Name",
            "SaleInfo_TouristSum",
            "SaleInfo_UnitPrice",
            "SaleInfo_TotalPrice",
            "PaymentType_Name",
            "SaleInfo_CheckFlag",
            "saleinfo_SettlementStatues",
            list == List::Settlement ? "SaleInfo_CancelFlag" : "saleinfo_flag"};
}

QString netIncome() {
    return lines({" Declare @total money,@cancel money ,@countrefund integer,@countsell integer  select "
                  "@countrefund=count(*) from #tovrask where SaleInfo_CancelFlag='退票'  select "
                  "@countsell=count(*) from #tovrask where  saleinfo_cancelflag='售票'  if (@countrefund>0 "
                  "and @countsell>0) begin select @total=sum(saleinfo_totalprice)  from #tovrask where  "
                  "SaleInfo_CancelFlag='售票' select @cancel=sum(saleinfo_totalprice) from #tovrask where "
                  "saleinfo_cancelflag='退票' select (@total-@cancel) as totalprice end  if (@countsell>0 "
                  "and @countrefund=0) begin  select @total=sum(saleinfo_totalprice) from #tovrask where  "
                  "saleinfo_cancelflag='售票' select @total as totalprice end if (@countsell=0 and "
                  "@countrefund>0) begin select @total=(0-sum(saleinfo_totalprice)) from #tovrask where "
                  "saleinfo_cancelflag='退票' select @total as totalprice end"});
}

// The white space after BEGIN is a tab.
QString netCash() {
    return lines({"  Declare @total money,@cancel money ,@countrefund integer,@countsell integer    select "
                  "@countrefund=count(*) from #tovrask where  SaleInfo_CancelFlag='退票' AND "
                  "PaymentType_Name='现金'    select @countsell=count(*) from #tovrask where  "
                  "saleinfo_cancelflag='售票' AND PaymentType_Name='现金'   if (@countrefund>0 and "
                  "@countsell>0)   BEGIN\t select @total=sum(saleinfo_totalprice)   from #tovrask where  "
                  "SaleInfo_CancelFlag='售票' AND PaymentType_Name='现金'  select "
                  "@cancel=sum(saleinfo_totalprice) from #tovrask   where saleinfo_cancelflag='退票' AND "
                  "PaymentType_Name='现金' select (@total-@cancel) as totalprice end  if (@countsell>0 and "
                  "@countrefund=0) begin  select @total=sum(saleinfo_totalprice) from #tovrask where  "
                  "saleinfo_cancelflag='售票' AND PaymentType_Name='现金' select @total as totalprice end if "
                  "(@countsell=0 and @countrefund>0) begin select @total=(0-sum(saleinfo_totalprice)) from "
                  "#tovrask where  saleinfo_cancelflag='退票' AND PaymentType_Name='现金' select @total as "
                  "totalprice end"});
}

QString markAll() {
    return lines({"update #tovrask set seletedno=1 "});
}

QString listAfterMarkAll() {
    return lines({" SELECT * FROM #tovrask"});
}

// No ELSE: a row without a mark keeps none.
QString invertMarks() {
    return lines({" UPDATE #tovrask ", "SET  SeletedNO = CASE WHEN SeletedNO=1 THEN 0",
                  " WHEN SeletedNO=0 THEN 1 END "});
}

QString listAfterInvert() {
    return lines({" SELECT * fROM #tovrask"});
}

QString markedTotal() {
    return lines({"select sum(saleinfo_totalprice) as totalprice from #tovrask where seletedno=1"});
}

QString begin() {
    return QStringLiteral("BEGIN TRANSACTION");
}

QString commit() {
    return QStringLiteral("COMMIT TRANSACTION");
}

QString rollback() {
    return QStringLiteral("ROLLBACK TRANSACTION");
}

QString settle(const QString& time, const QString& ticket) {
    return lines({" UPDATE Tbl_SaleInfo SET saleinfosettlement_date =  ", quoted(time) + comma,
                  "saleinfo_flag=0", " where saleinfo_ticketno=", quoted(ticket),
                  " and saleinfosettlement_date is null"});
}

QString saleLookup(const QString& ticket) {
    return lines({"Select * from stat_saleinfo_union where saleinfo_ticketno=", quoted(ticket)});
}

QString refundLookup(const QString& ticket) {
    return lines({"select SaleInfo_TicketNO from tbl_saleinfo where saleinfo_OriginalNO=" + quoted(ticket)});
}

QString organisationUpdate(const QString& tourists, const QString& total, const QString& organisation) {
    return lines({"Update Tbl_organization set Organization_sellsum=Organization_sellsum-" + tourists,
                  ",Organization_Sellmoney=Organization_Sellmoney-" + total,
                  " where Organization_Id=" + organisation});
}

QString archiveAndDelete(const QString& operatorId, const QString& stamp, const QString& ticket) {
    return lines({QString::fromUtf8(archiveCopy) + operatorId +
                  " as ProcessingUserID,'作废' as processingcase, " + quoted(stamp) +
                  " as processingtime,* from Stat_SaleInfo_Union ) a where a.SaleInfo_TicketNO=" +
                  quoted(ticket) + " delete from tbl_saleinfo where SaleInfo_TicketNO=" + quoted(ticket)});
}

QString archiveLookup(const QString& ticket, const QString& stamp) {
    return lines({"select Organization_id,saleinfo_ticketid,paymenttype_id from Invalidticket_tbl where "
                  "saleinfo_ticketno=" +
                  quoted(ticket) + " and ProcessingTime=" + quoted(stamp)});
}

QString accountLookup(const QString& organisation, const QString& paymentType) {
    return lines({"select orgaccount_id from tbl_orgaccount where organization_id=" + organisation +
                  " and paymenttype_id=" + paymentType});
}

QString ledgerEntry(const QString& organisation, const QString& account, const QString& stamp,
                    const QString& terminal, const QString& operatorId, const QString& value,
                    const QString& ticketId) {
    return lines({"insert into tbl_orgstored (orgstored_id,Organization_id,OrgAccount_id,Orgstored_type,"
                  "Orgstored_Time,Terminal_id,Sysuser_id,Orgstored_payment,Orgstored_value,"
                  "Orgaccount_storedvalue,Orgstored_memo,Orgstored_bankorder,Bankinfo_id,Orgstored_flag,"
                  "Saleinfo_ticketid) values(dbo.BuildBarcodeID()," +
                  organisation + comma + account + ",1," + quoted(stamp) + comma + terminal + comma +
                  operatorId + ",0," + value + ",0,'废票平帐',0,' ',0," + quoted(ticketId) + ")"});
}

QString balanceUpdate(QChar sign, const QString& total, const QString& organisation,
                      const QString& paymentType) {
    return lines({"Update tbl_orgaccount set orgaccount_storedvalue=orgaccount_storedvalue" + QString(sign) +
                  total + " where organization_id=" + organisation + " and paymenttype_id=" + paymentType});
}

QString restore(const QString& ticket) {
    return lines({"update tbl_saleinfo set saleinfo_flag=0 where saleinfo_ticketno=" + quoted(ticket)});
}

namespace {

QString range(const QString& column, const QString& startDay, const QString& endDay) {
    return " WHERE " + column + " >= CONVERT(datetime, '" + startDay + " 00:00:00', 120) AND " + column +
           " < DATEADD(second, 1, CONVERT(datetime, '" + endDay + " 23:59:59', 120))";
}

QString ofOperator(const QString& column, const QString& operatorId) {
    return operatorId.isEmpty() ? QString() : " AND " + column + " = " + operatorId;
}

} // namespace

QString settlementHistory(const QString& startDay, const QString& endDay, const QString& operatorId) {
    return lines({" SELECT s.settlement_id, s.settlement_date, s.sysuser_name, s.terminal_no,"
                  " s.filter_starttime, s.filter_endtime,"
                  " (SELECT COUNT(*) FROM dbo.tbl_settlementticket k WHERE k.settlement_id = s.settlement_id)"
                  " AS ticket_count,"
                  " s.net_income, s.expected_cash, s.counted_cash, s.cash_difference, s.settlement_note"
                  " FROM dbo.tbl_settlement s" +
                  range("s.settlement_date", startDay, endDay) + ofOperator("s.sysuser_id", operatorId) +
                  " ORDER BY s.settlement_date DESC, s.settlement_id DESC"});
}

QString settlementTickets(const QString& settlementId) {
    return lines({" SELECT k.saleinfo_ticketno AS SaleInfo_ticketno, u.SaleInfo_SellTime,"
                  " su.sysuser_name AS SYSUser_Name, t.tickettype_name AS TicketType_Name,"
                  " u.SaleInfo_TouristSum, u.SaleInfo_TotalPrice, p.paymenttype_name AS PaymentType_Name,"
                  " CASE WHEN u.SaleInfo_TicketNO IS NULL THEN N'已作废'"
                  " WHEN u.SaleInfo_CancelFlag = 1 THEN N'退票' ELSE N'售票' END AS SaleInfo_CancelFlag"
                  " FROM dbo.tbl_settlementticket k"
                  " LEFT JOIN dbo.Stat_SaleInfo_Union u ON u.SaleInfo_TicketNO = k.saleinfo_ticketno"
                  " LEFT JOIN dbo.tbl_sysuser su ON su.sysuser_id = u.SYSUser_ID"
                  " LEFT JOIN dbo.tbl_tickettype t ON t.tickettype_id = u.TicketType_ID"
                  " LEFT JOIN dbo.tbl_paymenttype p ON p.paymenttype_id = u.PaymentType_ID"
                  " WHERE k.settlement_id = " +
                  settlementId +
                  " ORDER BY CASE WHEN u.SaleInfo_SellTime IS NULL THEN 1 ELSE 0 END, u.SaleInfo_SellTime,"
                  " k.saleinfo_ticketno"});
}

QString auditTrail(const QString& startDay, const QString& endDay, const QString& operatorId) {
    return lines(
        {QString(" SELECT audit_id, audit_time,"
                 " CASE audit_action WHEN 'settle' THEN N'结账' WHEN 'void' THEN N'平账'"
                 " WHEN 'restore' THEN N'恢复' WHEN 'login' THEN N'登录' WHEN 'login_failed' THEN N'登录失败'"
                 " WHEN 'lock' THEN N'锁定' WHEN 'unlock' THEN N'解锁' WHEN 'logout' THEN N'退出'"
                 " WHEN 'password_set' THEN N'设置密码' WHEN 'password_change' THEN N'修改密码'"
                 " ELSE audit_action END AS action_name,"
                 " CASE audit_outcome WHEN 'done' THEN N'完成' WHEN 'partial' THEN N'部分完成'"
                 " WHEN 'failed' THEN N'失败' ELSE audit_outcome END AS outcome_name,"
                 " sysuser_name, terminal_no, listed_count, ticket_count, skipped_count, amount, cash_amount,"
                 " settlement_id, audit_detail"
                 " FROM dbo.tbl_audit") +
         range("audit_time", startDay, endDay) + ofOperator("sysuser_id", operatorId) +
         " ORDER BY audit_time DESC, audit_id DESC"});
}

QString operatorList() {
    return lines(
        {QStringLiteral(" SELECT sysuser_id, sysuser_name FROM dbo.tbl_sysuser ORDER BY sysuser_id")});
}

} // namespace expected

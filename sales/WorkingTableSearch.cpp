#include "WorkingTableSearch.h"

#include "FilterBar.h"
#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/Exception.h"
#include "data/Query.h"

const TSearchVariant& SettlementSearch() {
    static const TSearchVariant variant{
        UnicodeString(u"008/001/001"),
        UnicodeString(u" SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                      u",saleinfo_SettlementStatues,SaleInfo_CancelFlag"),
        UnicodeString(u" into #tovrask "),
        UnicodeString(u" FROM  dbo.stat_tovrsak"),
        UnicodeString(u" SELECT * FROM #tovrask order by saleinfo_SellTime "),
        UnicodeString(u"从表值函数stat_Tovrask中读取数据出错: "),
    };
    return variant;
}

const TSearchVariant& BalancingSearch() {
    static const TSearchVariant variant{
        UnicodeString(u"008/002/001"),
        UnicodeString(u" SaleInfo_UnitPrice ,SaleInfo_TotalPrice ,PaymentType_Name ,SaleInfo_CheckFlag "
                      u",saleinfo_SettlementStatues,saleinfo_flag"),
        UnicodeString(u" into #tovrask"),
        UnicodeString(u" FROM  dbo.stat_processaccounts "),
        UnicodeString(u" SELECT * FROM #tovrask "),
        UnicodeString(u"从表值函数stat_ProcessAccounts中读取数据出错: "),
    };
    return variant;
}

namespace {

// Fills the working table: the eight lines replace whatever the query held.
void rebuildWorkingTable(const TSearchVariant& variant, TADOQuery& query, const TFilterBar& filterBar) {
    const UnicodeString sellers = filterBar.SellerFilter();
    const UnicodeString paymentTypes = filterBar.PaymentFilter();
    query.SetConnection(ModuleConnection);
    const UnicodeString startTime = filterBar.StartTime();
    const UnicodeString endTime = filterBar.EndTime();

    TStrings& sql = *query.SQL();
    sql.Clear();
    sql.Add(UnicodeString(u" IF NOT object_id(") + QuotedStr(UnicodeString(u"tempdb..#Tovrask")) +
            UnicodeString(u") IS NULL DROP TABLE #Tovrask "));
    sql.Add(UnicodeString(u" SELECT  Row_Number() OVER ( ORDER BY SeletedNO ) AS ItemNO, "));
    sql.Add(UnicodeString(u" SeletedNo ,saleinfo_SellTime ,SYSUser_Name ,SaleInfo_ticketno,"));
    sql.Add(UnicodeString(u" TicketType_Name ,SaleInfo_TouristSum,"));
    sql.Add(variant.LastColumnsLine);
    sql.Add(variant.IntoLine);
    sql.Add(variant.FunctionLine);
    const UnicodeString comma(u",");
    sql.Add(UnicodeString(u" (") + QuotedStr(paymentTypes) + comma + QuotedStr(sellers) + comma +
            QuotedStr(startTime) + comma + QuotedStr(endTime) + UnicodeString(u")"));
    query.ExecSQL();
}

} // namespace

void RunWorkingTableSearch(const TSearchVariant& variant, TADOQuery& gridQuery, const TFilterBar& filterBar,
                           const std::function<void()>& afterReopen) {
    if (!CheckPopedom(variant.PermissionCode))
        return;
    gridQuery.Close();
    if (!filterBar.DateRangeAccepted())
        return;
    try {
        rebuildWorkingTable(variant, gridQuery, filterBar);
        gridQuery.SQL()->Clear();
        gridQuery.SQL()->Add(variant.ReopenStatement);
        gridQuery.Open();
        if (afterReopen)
            afterReopen();
    } catch (const Exception& error) {
        throw Exception(variant.ErrorPrefix + error.Message());
    }
}

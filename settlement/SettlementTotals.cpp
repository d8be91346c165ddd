#include "SettlementTotals.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "data/Query.h"

const UnicodeString& NetIncomeStatement() {
    static const UnicodeString statement(
        u" Declare @total money,@cancel money ,@countrefund integer,@countsell integer  select "
        u"@countrefund=count(*) from #tovrask where SaleInfo_CancelFlag='退票'  select "
        u"@countsell=count(*) from #tovrask where  saleinfo_cancelflag='售票'  if "
        u"(@countrefund>0 and @countsell>0) begin select @total=sum(saleinfo_totalprice)  from "
        u"#tovrask where  SaleInfo_CancelFlag='售票' select @cancel=sum(saleinfo_totalprice) "
        u"from #tovrask where saleinfo_cancelflag='退票' select (@total-@cancel) as totalprice "
        u"end  if (@countsell>0 and @countrefund=0) begin  select "
        u"@total=sum(saleinfo_totalprice) from #tovrask where  saleinfo_cancelflag='售票' select "
        u"@total as totalprice end if (@countsell=0 and @countrefund>0) begin select "
        u"@total=(0-sum(saleinfo_totalprice)) from #tovrask where saleinfo_cancelflag='退票' "
        u"select @total as totalprice end");
    return statement;
}

const UnicodeString& NetCashStatement() {
    // The white space after BEGIN is a tab.
    static const UnicodeString statement(
        u"  Declare @total money,@cancel money ,@countrefund integer,@countsell integer    "
        u"select @countrefund=count(*) from #tovrask where  SaleInfo_CancelFlag='退票' AND "
        u"PaymentType_Name='现金'    select @countsell=count(*) from #tovrask where  "
        u"saleinfo_cancelflag='售票' AND PaymentType_Name='现金'   if (@countrefund>0 and "
        u"@countsell>0)   BEGIN\t select @total=sum(saleinfo_totalprice)   from #tovrask where  "
        u"SaleInfo_CancelFlag='售票' AND PaymentType_Name='现金'  select "
        u"@cancel=sum(saleinfo_totalprice) from #tovrask   where saleinfo_cancelflag='退票' AND "
        u"PaymentType_Name='现金' select (@total-@cancel) as totalprice end  if (@countsell>0 "
        u"and @countrefund=0) begin  select @total=sum(saleinfo_totalprice) from #tovrask "
        u"where  saleinfo_cancelflag='售票' AND PaymentType_Name='现金' select @total as "
        u"totalprice end if (@countsell=0 and @countrefund>0) begin select "
        u"@total=(0-sum(saleinfo_totalprice)) from #tovrask where  saleinfo_cancelflag='退票' "
        u"AND PaymentType_Name='现金' select @total as totalprice end");
    return statement;
}

double ReadTotal(TADOQuery& query, const UnicodeString& statement) {
    query.Close();
    query.SQL()->Clear();
    query.SQL()->Add(statement);
    try {
        query.Open();
    } catch (const ENoResultSet&) {
        return 0; // no row of the kinds counted
    }
    return query.FieldByName(UnicodeString(u"totalprice"))->AsFloat();
}

UnicodeString TotalText(const UnicodeString& name, double value) {
    return name + UnicodeString(u"：") + FloatToStr(value) + UnicodeString(u" 元");
}

UnicodeString UnknownTotalText(const UnicodeString& name) {
    return name + UnicodeString(u"：未知");
}

UnicodeString TotalErrorText(const UnicodeString& name, const UnicodeString& databaseMessage) {
    return UnicodeString(u"计算") + name + UnicodeString(u"出错: ") + databaseMessage;
}

// The two passes of the balancing frame over the marked tickets: voiding and restoring.
#include "BareValue.h"
#include "ProcessAccount_U.h"
#include "VoidStatements.h"

#include "boundary/UserPopedom_U.h"
#include "boundary/Var_U.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Query.h"
#include "ui/Application.h"

#include "ui_ProccessAccount_F.h"

namespace {

UnicodeString timeStamp() {
    return UnicodeString(TDateTime::Now().Format("yyyy-mm-dd hh:mm:ss"));
}

const TTicketPassTexts voidTexts{u"平账成功！", u"信息提示", u"平账"};
const TTicketPassTexts restoreTexts{u"恢复成功！", u"提示", u"恢复"};

UnicodeString text(TADOQuery& query, const char16_t* field) {
    return query.FieldByName(UnicodeString(field))->AsString();
}

} // namespace

void TProccessAccount_F::img_ProcessClick(QObject* sender) {
    if (!CheckPopedom(UnicodeString(u"008/002/002")))
        return;
    if (!qry_process->Active() || qry_process->IsEmpty()) {
        Application->MessageBox(UnicodeString(u"无可平账的记录"), UnicodeString(u"提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Every ticket of the pass is archived with this one time, by which its archive copy is
    // found again.
    passTime_ = timeStamp();
    const UnicodeString archivePrefix = ArchivePrefix(DllInterface.UserID, passTime_);
    const std::vector<int> marked = MarkedRows(*qry_process);
    if (marked.empty()) {
        Application->MessageBox(UnicodeString(u"请先进行选择！"), UnicodeString(u"信息提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    TTicketPassOutcome outcome =
        RunTicketPass(*qry_process, marked, ModuleConnection, this, QStringLiteral("正在平账……"),
                      [&](const UnicodeString& ticketNo) { return voidTicket(ticketNo, archivePrefix); });
    WriteTicketPassAudit(*ModuleConnection, TAuditAction::Void, passTime_, static_cast<int>(marked.size()),
                         outcome);
    ReportTicketPass(outcome, voidTexts);
    searchAfterPass(sender);
}

TTicketResult TProccessAccount_F::voidTicket(const UnicodeString& ticketNo,
                                             const UnicodeString& archivePrefix) {
    const QString action = QString::fromUtf16(voidTexts.Action);
    {
        TADOQuery lookup; // released with this block, whatever happens
        lookup.SetConnection(ModuleConnection);
        SetSalesLookupLines(*lookup.SQL(), ticketNo);
        lookup.Open();
        if (lookup.IsEmpty())
            return TTicketResult::Skipped(NotInSalesReason(action)); // voided or moved since listed
        const UnicodeString organisation =
            BareInteger(text(lookup, u"Organization_id"), UnicodeString(u"机构编号"));
        const qint64 tourists = lookup.FieldByName(UnicodeString(u"Saleinfo_touristsum"))->AsInteger() -
                                lookup.FieldByName(UnicodeString(u"saleinfo_freenum"))->AsInteger();
        const UnicodeString saleTotal =
            BareAmount(text(lookup, u"saleinfo_totalprice"), UnicodeString(u"销售金额"));
        // A sale partly refunded keeps its refund row; voiding the sale alone would take its
        // money off the income twice (the sale gone, the refund still subtracted).
        lookup.Close();
        lookup.SQL()->Clear();
        lookup.SQL()->Add(RefundLookupLine(ticketNo));
        lookup.Open();
        if (!lookup.IsEmpty())
            return TTicketResult::Skipped(
                QStringLiteral("以下票号已有退票记录，作废会使退票金额从收入中重复扣减，请先处理退票，未%1")
                    .arg(action));
        // Organisation 0 stands for walk-in tourists, who have no totals.
        if (organisation != UnicodeString(u"0")) {
            lookup.Close();
            SetOrganisationTotalsLines(*lookup.SQL(), UnicodeString(std::to_string(tourists)), saleTotal,
                                       organisation);
            lookup.ExecSQL();
        }
    }
    qry_update->SQL()->Clear();
    qry_update->SQL()->Add(ArchiveAndDeleteLine(archivePrefix, ticketNo));
    // The delete is the batch's last statement: no row deleted means the sale is not among the
    // current sales (moved to an earlier season's table, or deleted since the lookup).
    if (qry_update->ExecSQL() == 0)
        return TTicketResult::Skipped(NotInSalesReason(action));
    RefundOrgStoredValue();
    return TTicketResult::Done();
}

void TProccessAccount_F::RefundOrgStoredValue() {
    const UnicodeString correctionTime = timeStamp();
    const UnicodeString ticketNo = text(*qry_process, u"SaleInfo_ticketno");
    const UnicodeString listTotal = text(*qry_process, u"SaleInfo_TotalPrice");

    Qry_OrgStored->Close();
    Qry_OrgStored->SQL()->Clear();
    Qry_OrgStored->SQL()->Add(ArchiveLookupLine(ticketNo, passTime_));
    Qry_OrgStored->Open();
    if (Qry_OrgStored->IsEmpty())
        throw EDatabaseError(UnicodeString(u"作废票存档中没有票号 ") + QuotedStr(ticketNo) +
                             UnicodeString(u" 的记录"));
    const UnicodeString organisation =
        BareInteger(text(*Qry_OrgStored, u"organization_id"), UnicodeString(u"机构编号"));
    const UnicodeString ticketId = text(*Qry_OrgStored, u"saleinfo_ticketid");
    const UnicodeString paymentType =
        BareInteger(text(*Qry_OrgStored, u"paymenttype_id"), UnicodeString(u"付款方式编号"));

    Qry_OrgStored->Close();
    Qry_OrgStored->SQL()->Clear();
    Qry_OrgStored->SQL()->Add(AccountLookupLine(organisation, paymentType));
    Qry_OrgStored->Open();
    const UnicodeString account =
        Qry_OrgStored->IsEmpty()
            ? QuotedStr(UnicodeString(u" "))
            : BareInteger(text(*Qry_OrgStored, u"orgaccount_id"), UnicodeString(u"账户编号"));

    // Payment type 2 is paid back into the account, type 3 taken off what was charged to it.
    const bool prepaid = paymentType == UnicodeString(u"2");
    if (!prepaid && paymentType != UnicodeString(u"3"))
        return;
    BareAmount(listTotal, UnicodeString(u"票款"));
    const TStoredValueCorrection correction{
        organisation,
        account,
        correctionTime,
        DllInterface.TerminalID,
        DllInterface.UserID,
        prepaid ? listTotal : UnicodeString(UnicodeString(u"-") + Subtrahend(listTotal)),
        ticketId};
    Qry_OrgStored->Close();
    Qry_OrgStored->SQL()->Clear();
    Qry_OrgStored->SQL()->Add(LedgerEntryLine(correction));
    Qry_OrgStored->ExecSQL();
    Qry_OrgStored->SQL()->Clear();
    Qry_OrgStored->SQL()->Add(prepaid ? BalanceRaiseLine(listTotal, organisation)
                                      : BalanceLowerLine(listTotal, organisation));
    Qry_OrgStored->ExecSQL();
}

void TProccessAccount_F::img_restoreClick(QObject* sender) {
    // No permission of its own: the frame is enabled only for users who may balance.
    if (!qry_process->Active() || qry_process->IsEmpty()) {
        Application->MessageBox(UnicodeString(u"无可恢复的记录！"), UnicodeString(u"信息提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::vector<int> marked = MarkedRows(*qry_process);
    if (marked.empty()) {
        Application->MessageBox(UnicodeString(u"请先进行选择！"), UnicodeString(u"信息提示"),
                                MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString action = QString::fromUtf16(restoreTexts.Action);
    const UnicodeString passTime = timeStamp();
    TTicketPassOutcome outcome = RunTicketPass(
        *qry_process, marked, nullptr, this, QStringLiteral("正在恢复……"), // one statement a ticket
        [this, &action](const UnicodeString& ticketNo) {
            qry_update->SQL()->Clear();
            qry_update->SQL()->Add(
                UnicodeString(u"update tbl_saleinfo set saleinfo_flag=0 where saleinfo_ticketno=") +
                QuotedStr(ticketNo));
            // No row: voided by another terminal, or gone, since the list was made.
            return qry_update->ExecSQL() > 0 ? TTicketResult::Done()
                                             : TTicketResult::Skipped(NotInSalesReason(action));
        });
    WriteTicketPassAudit(*ModuleConnection, TAuditAction::Restore, passTime, static_cast<int>(marked.size()),
                         outcome);
    ReportTicketPass(outcome, restoreTexts);
    searchAfterPass(sender);
}

void TProccessAccount_F::searchAfterPass(QObject* sender) {
    img_settlesearchClick(sender);
    ui->lbl_money->SetCaption(QStringLiteral("合计："));
}

#include "TicketPass.h"

#include "boundary/Var_U.h"
#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "ui/Application.h"

#include <QProgressDialog>

#include <memory>

namespace {

QString messageOf(const std::exception& error) {
    if (const auto* const framework = dynamic_cast<const Exception*>(&error))
        return toQString(framework->Message());
    return QString::fromUtf8(error.what());
}

// Undoes the ticket's open transaction. A failed rollback is added to the failure's message:
// the connection may then still hold the ticket's changes uncommitted.
void rollBack(TADOConnection* connection, TTicketFailure& failure) {
    if (!connection || !connection->InTransaction())
        return;
    try {
        connection->RollbackTrans();
    } catch (const std::exception& error) {
        failure.Message += QStringLiteral("\n撤销该票的更改也失败：") + messageOf(error);
    }
}

std::unique_ptr<QProgressDialog> progressFor(std::size_t tickets, QWidget* owner, const QString& text) {
    if (tickets < static_cast<std::size_t>(ProgressFromTickets))
        return nullptr;
    auto dialog = std::make_unique<QProgressDialog>(text, QString(), 0, static_cast<int>(tickets), owner);
    dialog->setWindowModality(Qt::WindowModal); // the list must not change under the pass
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setValue(0);
    return dialog;
}

} // namespace

std::vector<int> MarkedRows(TADOQuery& list) {
    std::vector<int> rows;
    const UnicodeString marked(u"True");
    for (list.First(); !list.Eof(); list.Next()) {
        if (list.FieldByName(UnicodeString(u"SeletedNO"))->AsString() == marked)
            rows.push_back(list.RecNo() - 1);
    }
    return rows;
}

TTicketPassOutcome RunTicketPass(TADOQuery& list, const std::vector<int>& rows, TADOConnection* connection,
                                 QWidget* owner, const QString& progressText,
                                 const std::function<TTicketResult(const UnicodeString& ticket)>& ticket) {
    TTicketPassOutcome outcome;
    const std::unique_ptr<QProgressDialog> progress = progressFor(rows.size(), owner, progressText);
    for (const int row : rows) {
        UnicodeString number;
        try {
            list.SetRecNo(row);
            number = list.FieldByName(UnicodeString(u"SaleInfo_ticketno"))->AsString();
            if (connection)
                connection->BeginTrans();
            const TTicketResult result = ticket(number);
            if (connection && result == TTicketResult::Done)
                connection->CommitTrans();
            else if (connection)
                connection->RollbackTrans();
            if (result == TTicketResult::Done)
                ++outcome.Done;
            else
                outcome.Skipped.append(toQString(number));
        } catch (const std::exception& error) {
            TTicketFailure failure{number, messageOf(error)};
            rollBack(connection, failure);
            outcome.Failure = failure;
            break;
        }
        if (progress)
            progress->setValue(outcome.Done + static_cast<int>(outcome.Skipped.size()));
    }
    return outcome;
}

void ReportTicketPass(const TTicketPassOutcome& outcome, const TTicketPassTexts& texts) {
    const QString action = QString::fromUtf16(texts.Action);
    QStringList lines;
    if (outcome.Failure) {
        lines << QStringLiteral("票号 %1 %2失败：%3")
                     .arg(toQString(outcome.Failure->Ticket), action, outcome.Failure->Message);
        lines << QStringLiteral("此前已%1 %2 张票，其后的票未处理。").arg(action).arg(outcome.Done);
    } else if (outcome.Done > 0 || outcome.Skipped.isEmpty()) {
        lines << QString::fromUtf16(texts.Success);
    }
    if (!outcome.Skipped.isEmpty())
        lines
            << QStringLiteral("销售记录中已没有以下票号，未%1：%2").arg(action, outcome.Skipped.join(u'、'));
    const int icon = outcome.Failure ? MB_ICONERROR : MB_ICONINFORMATION;
    Application->MessageBox(toUnicodeString(lines.join(u'\n')), UnicodeString(texts.Caption), MB_OK | icon);
}

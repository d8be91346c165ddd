// The balancing frame: the sales of a date range listed from the working table with a mark
// each, the marked total, and the void and restore actions on the marked tickets.
#pragma once

#include "TicketPass.h"
#include "sales/FrameWiring.h"
#include "ui/Form.h"

#include <QtCore/Qt>

#include <memory>

namespace Ui {
class ProccessAccount_F;
}
class TADOQuery;
class TDataSource;
class TcxGridDBColumn;
class TcxGridDBTableView;
class TcxGridLevel;
class TcxStyle;
class TcxStyleRepository;
class TcxCanvas;
struct TcxCellViewInfo;

class TProccessAccount_F : public TFrame {
    Q_OBJECT
public:
    // Builds the frame on ModuleConnection and fills the filter bar's lists; it does not search.
    explicit TProccessAccount_F(QWidget* owner);
    ~TProccessAccount_F() override;

    // Open the filter bar's name queries.
    void getsysusername();
    void getpaymenttypename();

    // The balancing search: rebuilds the working table and lists it.
    void img_settlesearchClick(QObject* sender);
    void img_settlesearchMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_settlesearchMouseLeave(QObject* sender);

    // Check or uncheck every seller (N_N1, N_N2) or payment type (N_N3, N_N4).
    void N_N1Click(QObject* sender);
    void N_N2Click(QObject* sender);
    void N_N3Click(QObject* sender);
    void N_N4Click(QObject* sender);

    // The selected row is drawn black on light yellow.
    void cxgrdbtblvwGrid1DBTableView1CustomDrawCell(TcxGridDBTableView* sender, TcxCanvas& canvas,
                                                    const TcxCellViewInfo& cell, bool& done);
    // A click on a data cell: toggles the clicked row's mark when the pointer is over the
    // check-box strip, then shows the marked total whatever was hit.
    void cxgrdbtblvwGrid1DBTableView1CellClick(TcxGridDBTableView* sender, int row, TcxGridDBColumn* column,
                                               Qt::MouseButton button);

    // Mark every row, or invert the marks, in the working table and list it again.
    void img_allselectClick(QObject* sender);
    void img_SubSelectClick(QObject* sender);

    // Void the marked tickets: each is archived, deleted from the sales and taken off its
    // organisation's totals and stored-value account, all or nothing per ticket.
    void img_ProcessClick(QObject* sender);
    // Restore the marked tickets: their balancing flag is cleared.
    void img_restoreClick(QObject* sender);

    // Hover pictures of the buttons below the grid.
    void img_allselectMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_allselectMouseLeave(QObject* sender);
    void img_SubSelectMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_SubSelectMouseLeave(QObject* sender);
    void img_ProcessMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_ProcessMouseLeave(QObject* sender);
    void img_restoreMouseEnter(QObject* sender);
    void img_restoreMouseLeave(QObject* sender);

    // The total price of the marked rows, summed by the server over the whole working table;
    // 0 when nothing is marked.
    double calculate();

    // Non-visual components, owned by the frame.
    TADOQuery* qry_process;
    TDataSource* ds_process;
    // The name queries, the filter menus and their items N_N1 … N_N4 are the wiring's.
    // The grid cxgrd1 comes from the layout; its view and level are made with the frame.
    TcxGridDBTableView* cxgrdbtblvwGrid1DBTableView1;
    TcxGridLevel* cxgrdlvlGrid1Level1;
    // The check-box column 选择, the first of the view; the strip a click toggles follows its width.
    TcxGridDBColumn* cxgrdbclmn_SeletedNO;
    TADOQuery* qry_update;
    TcxStyleRepository* cxstylrpstry1;
    TcxStyle* cxstyl1; // header
    TADOQuery* Qry_cal;
    TADOQuery* Qry_OrgStored;

private:
    // The grid's table view, level, styles and columns.
    void buildGrid();
    // Joins the controls' events to the handlers through the module's dispatcher.
    void bindEvents();
    // The audit view's button and the list's CSV export.
    void addAuditAndExport();
    // Sets lbl_money to the marked-total line.
    void showMarkedTotal();
    // Voids one ticket, the list standing on its row; Skipped when the sales no longer hold it
    // or when a refund of it is on record.
    TTicketResult voidTicket(const UnicodeString& ticketNo, const UnicodeString& archivePrefix);
    // The stored-value correction of the ticket on which the list stands, after its archive
    // copy is written: a ledger entry and the account's balance for payment types 2 and 3.
    void RefundOrgStoredValue();
    // Lists the working table again after a pass; the total line is emptied.
    void searchAfterPass(QObject* sender);

    // The void pass's archive time, by which RefundOrgStoredValue finds the copy just written.
    UnicodeString passTime_;

    const std::unique_ptr<Ui::ProccessAccount_F> ui;
    TFrameWiring wiring;
};

// The settlement frame: a seller's sales and refunds over a date range, listed from the
// working table, with the net income and net cash and the settle action below.
#pragma once

#include "CashCount_U.h"
#include "SettlementRecord.h"
#include "sales/FrameWiring.h"
#include "ui/Form.h"

#include <QtCore/Qt>

#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class SettleAccount_F;
}
class TADOQuery;
class TDataSource;
class TLabel;
class TcxGridDBTableView;
class TcxGridLevel;
class TcxStyle;
class TcxStyleRepository;
class TcxCanvas;
struct THandoverSlip;
struct TcxCellViewInfo;

class TSettleAccount_F : public TFrame {
    Q_OBJECT
public:
    // Builds the frame on ModuleConnection and fills the filter bar's lists; it does not search.
    explicit TSettleAccount_F(QWidget* owner);
    ~TSettleAccount_F() override;

    // Open the filter bar's name queries.
    void getsysusername();
    void getpaymenttypename();

    // The settlement search: rebuilds the working table and lists it.
    void img_settlesearchClick(QObject* sender);
    void img_settlesearchMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_settlesearchMouseLeave(QObject* sender);

    // Net income and net cash of the working table; 0 when it holds no row of the kinds
    // counted. A database error is raised to the caller.
    double calculate();
    double CashTotal();

    // Settle: every listed row not yet settled is stamped with one settlement time, all in one
    // transaction; the outcome is reported (success only when every listed row was settled) and
    // the list is searched again whatever it was.
    void img_SettleClick(QObject* sender);
    void img_SettleMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    void img_SettleMouseLeave(QObject* sender);

    // Count the cash of the listed sales before settling (optional): the count and its note go
    // into the record of the next settle pass of this list.
    void btn_CountCashClick(QObject* sender);
    // The hand-over slip of the last settle pass of this frame that settled any row: printed
    // through the print dialog, or written as a PDF file the user names.
    void btn_PrintSlipClick(QObject* sender);
    void btn_SaveSlipPdfClick(QObject* sender);

    // Check or uncheck every seller (N_N1, N_N2) or payment type (N_N3, N_N4).
    void N_N1Click(QObject* sender);
    void N_N2Click(QObject* sender);
    void N_N3Click(QObject* sender);
    void N_N4Click(QObject* sender);

    // The selected row is drawn black on light yellow.
    void cxgrdbtblvwGrid1DBTableView1CustomDrawCell(TcxGridDBTableView* sender, TcxCanvas& canvas,
                                                    const TcxCellViewInfo& cell, bool& done);

    // Non-visual components, owned by the frame.
    TADOQuery* qry_settle;
    TDataSource* ds_settle;
    TADOQuery* qry_update;
    TADOQuery* Qry_cal;
    // The name queries, the filter menus and their items N_N1 … N_N4 are the wiring's.
    TcxStyleRepository* cxstylrpstry1;
    TcxStyle* cxstyl1; // header
    TcxStyle* cxstyl2; // selection
    // The grid cxgrd1 comes from the layout; its view and level are made with the frame.
    TcxGridDBTableView* cxgrdbtblvwGrid1DBTableView1;
    TcxGridLevel* cxgrdlvlGrid1Level1;

private:
    // The grid's table view, level, styles and columns.
    void buildGrid();
    // Joins the controls' events to the handlers through the module's dispatcher.
    void bindEvents();
    void addHistoryAndExport();
    // Sets lbl_money and lbl_Cash from the working table. A total that cannot be read is
    // reported to the user and shown as unknown, and the totals after it are not tried.
    void ShowTotals();
    bool showTotal(TLabel& label, const UnicodeString& name, double (TSettleAccount_F::*total)());

    // The record of a settle pass of the list shown, by the host's user on the host's terminal,
    // with the cash count when there is one.
    TSettlementRecord settlementRecord() const;
    // Sets the count (none: not counted) and the line under the buttons that shows it.
    void setCashCount(const std::optional<TCashCount>& count, const std::optional<TMoney>& difference);
    // The slip of the last record written; raises when there is none.
    THandoverSlip lastSlip() const;

    const std::unique_ptr<Ui::SettleAccount_F> ui;
    TFrameWiring wiring;
    // The filter of the list shown, read when the search listed it: the controls may have
    // changed since.
    TSettlementFilter listedFilter;
    // The cash counted for the list shown; a new search lists anew and drops it.
    std::optional<TCashCount> cashCount;
    // The record of the last settle pass of this frame that settled any row.
    std::optional<std::int64_t> lastRecordID;
};

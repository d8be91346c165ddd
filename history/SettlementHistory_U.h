// The settlement history beside the audit trail, in one window with two pages: past settle
// passes by date range and operator, with the tickets of the one chosen, its CSV export and its
// slip printed again; and the audit rows of the range. The history asks the settlement codes,
// the audit view the balancing code.
#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QComboBox;
class QRect;
class QPushButton;
class QTabWidget;
class TADOQuery;
class TDataSource;
class TDateTimePicker;
class TcxGrid;
class TcxGridDBTableView;
class TcxStyle;
class TcxStyleRepository;

class TSettlementHistory_F : public QDialog {
    Q_OBJECT
public:
    enum class TPage { Settlements, Audit };

    // Both ranges start at today; nothing is searched yet.
    explicit TSettlementHistory_F(QWidget* owner);
    ~TSettlementHistory_F() override;

    void ShowPage(TPage page);

    // History ("008/001/001"): the passes of the range and operator; the first one's tickets.
    void btn_HistSearchClick(QObject* sender);
    // The tickets of the chosen pass ("008/001/001").
    void btn_HistTicketsClick(QObject* sender);
    // The chosen pass's tickets to CSV ("008/001/001").
    void btn_HistExportClick(QObject* sender);
    // The chosen pass's hand-over slip again, through the print dialog or as a PDF file
    // ("008/001/001"); the buttons are enabled while the history stands on a pass.
    void btn_HistPrintSlipClick(QObject* sender);
    void btn_HistSaveSlipPdfClick(QObject* sender);
    // The audit rows of the range and operator ("008/002/001").
    void btn_AuditSearchClick(QObject* sender);

    TADOQuery* qry_history;
    TADOQuery* qry_historytickets;
    TADOQuery* qry_audit;
    TADOQuery* qry_operators;

private:
    struct TFilterRow {
        TDateTimePicker* Start;
        TDateTimePicker* End;
        QComboBox* Operator;
        QPushButton* Search;
    };
    QWidget* buildSettlementsPage();
    QWidget* buildAuditPage();
    TFilterRow buildFilterRow(QWidget* page, const QString& prefix);
    TcxGridDBTableView* buildGrid(QWidget* page, const QString& name, TADOQuery* query,
                                  const struct TGridColumnLayout* columns, std::size_t count);
    void fillOperators(QComboBox& list);
    std::optional<std::int64_t> chosenOperator(const QComboBox& list) const;
    // The id of the pass the history stands on; none when it lists nothing.
    std::optional<std::int64_t> chosenSettlement() const;
    void openTickets(std::int64_t settlementID);
    // The chosen pass's id after the permission check; none (and said so) without one.
    std::optional<std::int64_t> settlementToUse();

    QTabWidget* tabs_;
    TcxStyleRepository* styles_;
    TcxStyle* header_;
    TFilterRow history_;
    TFilterRow audit_;
    TcxGridDBTableView* historyView_ = nullptr;
    TcxGridDBTableView* ticketsView_ = nullptr;
    TcxGridDBTableView* auditView_ = nullptr;
};

// A button at geometry in frame's free space that opens the history window on page (one window
// per frame, brought forward when open already).
QPushButton* AddHistoryButton(QWidget& frame, const QString& name, const QString& caption,
                              const QRect& geometry, TSettlementHistory_F::TPage page);

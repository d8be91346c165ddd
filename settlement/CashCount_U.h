// The cash count before settling: the cashier counts the drawer by denomination or types one
// amount, and may add a note. The dialog shows the expected net cash (the figure of 应上交现金),
// the counted amount and the difference, named 长款 (over) or 短款 (short), and the expected
// totals of the other payment types.
#pragma once

#include "ExpectedTotals.h"
#include "Money.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The notes and coins counted, in 元: 100, 50, 20, 10, 5, 1, 0.5, 0.1.
inline constexpr std::array<std::int64_t, 8> CashDenominationUnits = {
    100 * TMoney::UnitsPerYuan, 50 * TMoney::UnitsPerYuan, 20 * TMoney::UnitsPerYuan,
    10 * TMoney::UnitsPerYuan,  5 * TMoney::UnitsPerYuan,  1 * TMoney::UnitsPerYuan,
    TMoney::UnitsPerYuan / 2,   TMoney::UnitsPerYuan / 10};

// The longest note the settlement record keeps.
inline constexpr int CashCountNoteLength = 500;

struct TCashCount {
    bool ByDenomination = true;
    std::array<int, CashDenominationUnits.size()> Pieces{}; // counted by denomination
    QString TypedAmount;                                    // counted as one amount, as typed
    TMoney Counted;
    QString Note;
};

class TCashCount_F : public QDialog {
    Q_OBJECT
public:
    // Opens on the count made before, if any.
    TCashCount_F(QWidget* parent, const TExpectedTotals& expected, const std::optional<TCashCount>& before);

    // The count as entered; none while the typed amount is not a valid one or the difference
    // leaves money's range.
    std::optional<TCashCount> Count() const;

private:
    QWidget* buildPieces();
    QWidget* buildFigures();
    void restore(const TCashCount& count);
    // Recomputes the counted amount and the difference and enables OK when they are valid.
    void recount();

    const TExpectedTotals expected_;
    QRadioButton* rb_ByDenomination;
    QRadioButton* rb_ByAmount;
    std::array<QSpinBox*, CashDenominationUnits.size()> sed_Pieces{};
    QLineEdit* edt_Amount;
    QPlainTextEdit* mmo_Note;
    QLabel* lbl_Counted;
    QLabel* lbl_Difference;
    QPushButton* btn_OK;
};

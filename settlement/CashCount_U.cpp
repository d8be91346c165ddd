#include "CashCount_U.h"

#include "HandoverSlipDocument.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// Up to this many pieces of one denomination: a count of 0.1 元 coins up to 999,999.9 元.
constexpr int maxPieces = 9'999'999;

QString denominationName(std::int64_t units) {
    // "100", "0_5": object names of the count boxes.
    return TMoney::FromUnits(units).PlainText().replace(u'.', u'_');
}

QLabel* label(QWidget* parent, const QString& name, const QString& text = QString()) {
    auto* const created = new QLabel(text, parent); // owned by parent
    created->setObjectName(name);
    return created;
}

} // namespace

TCashCount_F::TCashCount_F(QWidget* parent, const TExpectedTotals& expected,
                           const std::optional<TCashCount>& before)
    : QDialog(parent), expected_(expected) {
    setObjectName(QStringLiteral("CashCount_F"));
    setWindowTitle(QStringLiteral("清点现金"));
    auto* const layout = new QVBoxLayout(this); // owned by the dialog
    layout->addWidget(label(this, QStringLiteral("lbl_Expected"),
                            QStringLiteral("应上交现金：") + MoneyText(expected_.Cash, QLocale())));

    rb_ByDenomination = new QRadioButton(QStringLiteral("按面额清点"), this);
    rb_ByDenomination->setObjectName(QStringLiteral("rb_ByDenomination"));
    rb_ByAmount = new QRadioButton(QStringLiteral("按总额输入"), this);
    rb_ByAmount->setObjectName(QStringLiteral("rb_ByAmount"));
    auto* const mode = new QButtonGroup(this); // owned by the dialog
    mode->addButton(rb_ByDenomination);
    mode->addButton(rb_ByAmount);
    rb_ByDenomination->setChecked(true);
    layout->addWidget(rb_ByDenomination);
    layout->addWidget(buildPieces());

    auto* const amountRow = new QHBoxLayout; // owned by layout
    amountRow->addWidget(rb_ByAmount);
    edt_Amount = new QLineEdit(this);
    edt_Amount->setObjectName(QStringLiteral("edt_Amount"));
    amountRow->addWidget(edt_Amount);
    amountRow->addWidget(new QLabel(QStringLiteral("元"), this));
    layout->addLayout(amountRow);

    layout->addWidget(buildFigures());
    layout->addWidget(new QLabel(QStringLiteral("备注："), this));
    mmo_Note = new QPlainTextEdit(this);
    mmo_Note->setObjectName(QStringLiteral("mmo_Note"));
    mmo_Note->setTabChangesFocus(true);
    mmo_Note->setFixedHeight(60);
    layout->addWidget(mmo_Note);

    auto* const buttons = new QDialogButtonBox(this); // owned by the dialog
    btn_OK = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    QPushButton* const cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    if (before)
        restore(*before);
    connect(rb_ByDenomination, &QRadioButton::toggled, this, &TCashCount_F::recount);
    connect(edt_Amount, &QLineEdit::textEdited, this, [this] {
        if (!rb_ByAmount->isChecked())
            rb_ByAmount->setChecked(true);
        recount();
    });
    connect(mmo_Note, &QPlainTextEdit::textChanged, this, [this] {
        // The record keeps 500 characters; what is typed beyond them is not taken.
        const QString note = mmo_Note->toPlainText();
        if (note.size() > CashCountNoteLength) {
            const QSignalBlocker blocker(mmo_Note);
            mmo_Note->setPlainText(note.left(CashCountNoteLength));
            mmo_Note->moveCursor(QTextCursor::End);
        }
    });
    recount();
}

QWidget* TCashCount_F::buildPieces() {
    auto* const pieces = new QWidget(this); // owned by the dialog
    auto* const grid = new QGridLayout(pieces);
    grid->setContentsMargins(20, 0, 0, 0);
    for (std::size_t i = 0; i < CashDenominationUnits.size(); ++i) {
        const std::int64_t units = CashDenominationUnits[i];
        const int row = static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2) * 2;
        grid->addWidget(
            new QLabel(MoneyText(TMoney::FromUnits(units), QLocale()) + QStringLiteral(" ×"), pieces), row,
            column, Qt::AlignRight);
        QSpinBox* const box = new QSpinBox(pieces);
        box->setObjectName(QStringLiteral("sed_Piece") + denominationName(units));
        box->setRange(0, maxPieces);
        box->setGroupSeparatorShown(false);
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!rb_ByDenomination->isChecked())
                rb_ByDenomination->setChecked(true);
            recount();
        });
        sed_Pieces[i] = box;
        grid->addWidget(box, row, column + 1);
    }
    return pieces;
}

QWidget* TCashCount_F::buildFigures() {
    auto* const figures = new QWidget(this); // owned by the dialog
    auto* const column = new QVBoxLayout(figures);
    column->setContentsMargins(0, 6, 0, 6);
    lbl_Counted = label(figures, QStringLiteral("lbl_Counted"));
    lbl_Difference = label(figures, QStringLiteral("lbl_Difference"));
    column->addWidget(lbl_Counted);
    column->addWidget(lbl_Difference);
    if (!expected_.Others.isEmpty())
        column->addWidget(label(figures, QStringLiteral("lbl_Others"), QStringLiteral("其他付款方式应收：")));
    for (qsizetype i = 0; i < expected_.Others.size(); ++i) {
        const TExpectedPayment& payment = expected_.Others[i];
        const QString name = payment.Name.isEmpty() ? QStringLiteral("（未知）") : payment.Name;
        column->addWidget(
            label(figures, QStringLiteral("lbl_Other%1").arg(i),
                  QStringLiteral("　　") + name + QStringLiteral("：") + MoneyText(payment.Net, QLocale())));
    }
    return figures;
}

void TCashCount_F::restore(const TCashCount& count) {
    for (std::size_t i = 0; i < sed_Pieces.size(); ++i)
        sed_Pieces[i]->setValue(count.Pieces[i]);
    edt_Amount->setText(count.TypedAmount);
    (count.ByDenomination ? rb_ByDenomination : rb_ByAmount)->setChecked(true);
    mmo_Note->setPlainText(count.Note);
}

std::optional<TCashCount> TCashCount_F::Count() const {
    TCashCount count;
    count.ByDenomination = rb_ByDenomination->isChecked();
    for (std::size_t i = 0; i < sed_Pieces.size(); ++i)
        count.Pieces[i] = sed_Pieces[i]->value();
    count.TypedAmount = edt_Amount->text();
    count.Note = mmo_Note->toPlainText();
    if (count.ByDenomination) {
        for (std::size_t i = 0; i < sed_Pieces.size(); ++i) {
            const std::optional<TMoney> part =
                TMoney::FromUnits(CashDenominationUnits[i]).Times(count.Pieces[i]);
            const std::optional<TMoney> sum = part ? count.Counted.Plus(*part) : std::nullopt;
            if (!sum)
                return std::nullopt;
            count.Counted = *sum;
        }
    } else {
        const std::optional<TMoney> typed = TMoney::FromTyped(count.TypedAmount, QLocale());
        if (!typed)
            return std::nullopt;
        count.Counted = *typed;
    }
    if (!count.Counted.Minus(expected_.Cash))
        return std::nullopt;
    return count;
}

void TCashCount_F::recount() {
    const std::optional<TCashCount> count = Count();
    btn_OK->setEnabled(count.has_value());
    if (!count) {
        const bool typedWrong = rb_ByAmount->isChecked() && !TMoney::FromTyped(edt_Amount->text(), QLocale());
        lbl_Counted->setText(typedWrong ? QStringLiteral("实点现金：金额无效")
                                        : QStringLiteral("实点现金：—"));
        lbl_Difference->setText(typedWrong ? QStringLiteral("差额：—")
                                           : QStringLiteral("差额：超出金额范围"));
        return;
    }
    lbl_Counted->setText(QStringLiteral("实点现金：") + MoneyText(count->Counted, QLocale()));
    lbl_Difference->setText(QStringLiteral("差额：") +
                            DifferenceText(*count->Counted.Minus(expected_.Cash), QLocale()));
}

/*
 * Lays out a THandoverSlip as HTML in a QTextDocument and sends it to a QPrinter: either one the
 * user set up in the print dialog, or a PDF file on A4. Each helper in the anonymous namespace
 * builds one HTML fragment: the header table, the payment table, the cash lines or the signature
 * lines. BuildHandoverSlipDocument sets the default font and then joins the fragments in reading
 * order. Every text taken from the slip passes through escaped before it reaches the HTML, and
 * every amount passes through MoneyText or DifferenceText. Both the print path and the PDF path
 * build the document through RenderHandoverSlip, which formats with the default QLocale.
 */
#include "HandoverSlipDocument.h"

#include "core/Exception.h"
#include "core/QtText.h"

#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace {

// Escaping must come before the newline replacement, or the inserted <br> would itself be escaped
// to &lt;br&gt;. Each newline becomes <br> because HTML would otherwise fold a multi-line note
// into one line.
QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// "全部" for a filter that named nobody: the list held every seller or payment type.
QString filterText(const QString& names) {
    return names.isEmpty() ? QStringLiteral("全部") : escaped(names);
}

// Both cells are half the width, so the left and right entries line up across every header row
// built with this.
QString headerLine(const QString& first, const QString& second) {
    return QStringLiteral("<tr><td width=\"50%\">%1</td><td width=\"50%\">%2</td></tr>").arg(first, second);
}

// The number and the name each appear only when present, so a terminal with just one of them shows
// no stray space, and one with neither leaves the text after 终端： empty.
QString terminalText(const THandoverSlip& slip) {
    QStringList parts;
    if (!slip.TerminalNo.isEmpty())
        parts << escaped(slip.TerminalNo);
    if (!slip.TerminalName.isEmpty())
        parts << escaped(slip.TerminalName);
    return parts.join(u' ');
}

// The rows come in a fixed order: scenic area and terminal, operator and settle time, the date
// range across both columns, the seller and payment filters, then the record id and ticket count.
// The id and count are integers passed to arg, so they need no escaping.
QString header(const THandoverSlip& slip) {
    return QStringLiteral("<table width=\"100%\" cellpadding=\"3\">") +
           headerLine(QStringLiteral("景区：") + escaped(slip.ScenicName),
                      QStringLiteral("终端：") + terminalText(slip)) +
           headerLine(QStringLiteral("操作员：") + escaped(slip.OperatorName),
                      QStringLiteral("结账时间：") + escaped(slip.SettledAt)) +
           QStringLiteral("<tr><td colspan=\"2\">时间段：%1 至 %2</td></tr>")
               .arg(escaped(slip.StartTime), escaped(slip.EndTime)) +
           headerLine(QStringLiteral("售票员：") + filterText(slip.Sellers),
                      QStringLiteral("付款方式：") + filterText(slip.PaymentTypes)) +
           headerLine(QStringLiteral("结账编号：%1").arg(slip.SettlementID),
                      QStringLiteral("票数：%1").arg(slip.TicketCount)) +
           QStringLiteral("</table>");
}

// Cells are right-aligned by default, so counts and amounts line up by their last digit. align is
// inserted unescaped as the attribute value.
QString cell(const QString& text, const char* align = "right") {
    return QStringLiteral("<td align=\"%1\">%2</td>").arg(QLatin1String(align), text);
}

// There is one row per entry of slip.Payments, in the order the slip holds them. The total row's
// label spans the first five columns, so NetIncome sits in the net column under the per-type net
// amounts.
QString paymentTable(const THandoverSlip& slip, const QLocale& locale) {
    QString html = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                  "style=\"border-collapse: collapse\">"
                                  "<tr><th>付款方式</th><th>售票笔数</th><th>售票金额</th><th>退票笔数</"
                                  "th><th>退票金额</th><th>净额</th></tr>");
    for (const THandoverPayment& payment : slip.Payments) {
        // An empty name marks sales of an unknown payment type, and is shown as （未知） rather than
        // as a blank cell.
        const QString name = payment.Name.isEmpty() ? QStringLiteral("（未知）") : escaped(payment.Name);
        html += QStringLiteral("<tr>") + cell(name, "left") + cell(QString::number(payment.SaleCount)) +
                cell(MoneyText(payment.SaleAmount, locale)) + cell(QString::number(payment.RefundCount)) +
                cell(MoneyText(payment.RefundAmount, locale)) + cell(MoneyText(payment.Net, locale)) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("<tr><td colspan=\"5\" align=\"left\"><b>总收入金额</b></td>") +
            cell(QStringLiteral("<b>") + MoneyText(slip.NetIncome, locale) + QStringLiteral("</b>")) +
            QStringLiteral("</tr></table>");
    return html;
}

// The count and the difference are separate optionals, and each has its own placeholder when
// absent: 未清点 for an uncounted count and a dash for the difference. The difference line's second
// cell is empty, so the difference stays in the left column.
QString cashLines(const THandoverSlip& slip, const QLocale& locale) {
    const QString counted =
        slip.CountedCash ? MoneyText(*slip.CountedCash, locale) : QStringLiteral("未清点");
    const QString difference =
        slip.Difference ? DifferenceText(*slip.Difference, locale) : QStringLiteral("—");
    return QStringLiteral("<table width=\"100%\" cellpadding=\"3\">") +
           headerLine(QStringLiteral("应上交现金：") + MoneyText(slip.ExpectedCash, locale),
                      QStringLiteral("实点现金：") + counted) +
           headerLine(QStringLiteral("差额：") + difference, QString()) + QStringLiteral("</table>") +
           QStringLiteral("<p>备注：%1</p>").arg(escaped(slip.Note));
}

// These are blank rules for writing the two names and dates by hand; nothing from the slip goes
// here.
QString signatures() {
    const QString line = QStringLiteral("____________________");
    return QStringLiteral("<br><table width=\"100%\" cellpadding=\"6\">") +
           headerLine(QStringLiteral("交班人：") + line, QStringLiteral("接班人：") + line) +
           headerLine(QStringLiteral("日期：") + line, QStringLiteral("日期：") + line) +
           QStringLiteral("</table>");
}

} // namespace

// The locale only changes the decimal point, e.g. 1255000 units gives "125.5 元", or "125,5 元" in a
// locale whose decimal point is a comma.
QString MoneyText(TMoney amount, const QLocale& locale) {
    return amount.Text(locale) + QStringLiteral(" 元");
}

// Zero carries neither word and reads "0 元". Otherwise the sign picks the word, and the magnitude
// is the text with its leading minus dropped: -30000 units gives "短款 3 元" and 5000 units gives "长款
// 0.5 元".
QString DifferenceText(TMoney difference, const QLocale& locale) {
    if (difference == TMoney())
        return MoneyText(difference, locale);
    // The magnitude as text: the smallest amount has no positive counterpart to negate into.
    QString magnitude = difference.Text(locale);
    if (magnitude.startsWith(u'-'))
        magnitude.remove(0, 1);
    return (difference.IsNegative() ? QStringLiteral("短款 ") : QStringLiteral("长款 ")) + magnitude +
           QStringLiteral(" 元");
}

void BuildHandoverSlipDocument(const THandoverSlip& slip, const QLocale& locale, QTextDocument& document) {
    // A PDF reader finds the text through the characters Qt records for each glyph, the lowest
    // character that maps to it. Fonts that give a radical (U+2E80-U+2FDF) the glyph of its
    // ideograph would make 门 read as ⻔, so a font without radicals comes first; shaping stays
    // off so that every glyph is the one of its own character.
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(10);
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    // setHtml replaces whatever the document held, so building into a reused document leaves no
    // earlier slip behind.
    document.setHtml(QStringLiteral("<h2 align=\"center\">交班单</h2>") + header(slip) +
                     QStringLiteral("<br>") + paymentTable(slip, locale) + QStringLiteral("<br>") +
                     cashLines(slip, locale) + signatures());
}

// Amounts are formatted with the default QLocale. The print job is named with the record id, e.g.
// "交班单 42".
void RenderHandoverSlip(const THandoverSlip& slip, QPrinter& printer) {
    QTextDocument document;
    BuildHandoverSlipDocument(slip, QLocale(), document);
    printer.setDocName(QStringLiteral("交班单 %1").arg(slip.SettlementID));
    document.print(&printer);
}

// The page is fixed at A4 portrait with 15 mm margins, whatever the system's default paper is.
void SaveHandoverSlipPdf(const THandoverSlip& slip, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    RenderHandoverSlip(slip, printer);
    // Rendering returns nothing, so the outcome is judged afterwards: an error state on the
    // printer, a missing file or an empty file all raise with the file name.
    const QFileInfo written(fileName);
    if (printer.printerState() == QPrinter::Error || !written.exists() || written.size() == 0)
        throw Exception(toUnicodeString(QStringLiteral("交班单没有写入文件：%1").arg(fileName)));
}

// The printer is set up only through the dialog. Cancelling returns false before any document is
// built.
bool PrintHandoverSlip(const THandoverSlip& slip, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印交班单"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RenderHandoverSlip(slip, printer);
    return true;
}

/*
 * Asks the user where to save the slip as a PDF, writes it there and confirms with a message box
 * naming the file.
 */
#include "HandoverSlipFile.h"

#include "HandoverSlip.h"
#include "HandoverSlipDocument.h"
#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "ui/Application.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

void SaveHandoverSlipPdfAs(const THandoverSlip& slip, QWidget* parent) {
    // The suggested file is in the documents folder and named by the record id, e.g. 交班单-42.pdf
    // for record 42.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("交班单-%1.pdf").arg(slip.SettlementID));
    QString file = QFileDialog::getSaveFileName(parent, QStringLiteral("交班单存为 PDF"), suggested,
                                                QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    // The extension check ignores case, so "x.PDF" is kept as it is, while "x" becomes "x.pdf".
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    SaveHandoverSlipPdf(slip, file);
    Application->MessageBox(toUnicodeString(QStringLiteral("交班单已保存：") + file),
                            UnicodeString(u"信息提示"), MB_ICONINFORMATION);
}

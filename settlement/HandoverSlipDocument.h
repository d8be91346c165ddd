// The hand-over slip on paper: laid out as a document, printed through the system's print
// dialog or written as a PDF file.
#pragma once

#include "HandoverSlip.h"

class QLocale;
class QPrinter;
class QTextDocument;
class QWidget;

// "长款 3 元" (counted more than expected), "短款 3 元" (less) or "0 元"; amounts in the
// locale's number format.
QString DifferenceText(TMoney difference, const QLocale& locale);
// "12.5 元".
QString MoneyText(TMoney amount, const QLocale& locale);

// The slip as a document (a title, the header lines, the table of payment types, the cash
// lines, the note and the two signature lines), its amounts in the locale's number format.
void BuildHandoverSlipDocument(const THandoverSlip& slip, const QLocale& locale, QTextDocument& document);

// Prints the slip on printer, as set up by the caller (a printer or a PDF file).
void RenderHandoverSlip(const THandoverSlip& slip, QPrinter& printer);
// Writes the slip to fileName as a PDF file. Raises Exception naming the file when it could
// not be written.
void SaveHandoverSlipPdf(const THandoverSlip& slip, const QString& fileName);
// Shows the system's print dialog for the slip and prints it unless the user cancels; true
// when it was sent to the printer.
bool PrintHandoverSlip(const THandoverSlip& slip, QWidget* parent);

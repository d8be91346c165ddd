// The hand-over slip written as a PDF file the user names, from any window that offers it.
#pragma once

class QWidget;
struct THandoverSlip;

// Asks for a file name (交班单-<id>.pdf in the documents folder suggested), writes the slip there
// and says where ("交班单已保存：<file>"); does nothing when the user cancels. Raises Exception
// naming the file when it could not be written.
void SaveHandoverSlipPdfAs(const THandoverSlip& slip, QWidget* parent);

// Exporting a list to CSV: the save dialog, the file written, the cashier told; and the grid's
// context menu that offers it for the list the grid shows.
#pragma once

#include "CsvExport.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TADOQuery;
class TPopupMenu;
class TcxGridDBTableView;

// Asks for the file to write in a save dialog (named "dlg_SaveCsv", suggestedName in the user's
// documents folder, ".csv" added when missing); empty when the user cancels.
QString ChooseCsvFile(QWidget* parent, const QString& suggestedName);

// Writes the rows of query in columns to a file the user picks and says how many were
// written; "无可导出的记录" when the list is not open or empty. Raises Exception when the file
// cannot be written.
void ExportListToCsv(QWidget* parent, TADOQuery& query, const std::vector<TCsvColumn>& columns,
                     const QString& suggestedName);

// The grid view's context menu menuName with the one item "导出CSV…" (N_ExportCsv): the list
// the view shows, in its columns, exported when allowed() says yes (a permission check, which
// tells the user itself when it says no). Owned by the view.
TPopupMenu* CreateExportMenu(TcxGridDBTableView& view, const QString& menuName, const QString& suggestedName,
                             std::function<bool()> allowed);

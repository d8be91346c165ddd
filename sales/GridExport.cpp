/*
 * Lets the user save a grid's list as CSV. CreateExportMenu gives the grid a context menu whose
 * one item, once allowed() agrees, hands the grid's query and columns to ExportListToCsv. That
 * function checks there are rows, asks for a path with ChooseCsvFile, writes the bytes from
 * CsvText through WriteCsvFile and reports the row count.
 */
#include "GridExport.h"

#include "boundary/Var_U.h"
#include "core/QtText.h"
#include "data/Query.h"
#include "ui/Application.h"
#include "ui/GridTableView.h"
#include "ui/PopupMenu.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QString ChooseCsvFile(QWidget* parent, const QString& suggestedName) {
    QFileDialog dialog(
        parent, QStringLiteral("导出CSV"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(suggestedName),
        QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setObjectName(QStringLiteral("dlg_SaveCsv"));
    // The same dialog on every desktop, and one that tests can drive.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Both Cancel and an empty selection give an empty path, which ExportListToCsv takes as doing
    // nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

void ExportListToCsv(QWidget* parent, TADOQuery& query, const std::vector<TCsvColumn>& columns,
                     const QString& suggestedName) {
    // This is checked before the dialog so the user is not asked for a file that would hold only
    // the header.
    if (!query.Active() || query.IsEmpty()) {
        Application->MessageBox(UnicodeString(u"无可导出的记录"), UnicodeString(u"提示"), MB_ICONINFORMATION);
        return;
    }
    const QString path = ChooseCsvFile(parent, suggestedName);
    if (path.isEmpty())
        return;
    // If writing throws, the success message is skipped and the exception leaves this function.
    WriteCsvFile(path, CsvText(query, columns));
    Application->MessageBox(toUnicodeString(QStringLiteral("已导出 %1 条记录到 %2")
                                                .arg(query.RecordCount())
                                                .arg(QDir::toNativeSeparators(path))),
                            UnicodeString(u"信息提示"), MB_ICONINFORMATION);
}

TPopupMenu* CreateExportMenu(TcxGridDBTableView& view, const QString& menuName, const QString& suggestedName,
                             std::function<bool()> allowed) {
    auto* const menu = new TPopupMenu(&view); // owned by the view
    menu->setObjectName(menuName);
    auto* const item = new TMenuItem(menu, QStringLiteral("N_ExportCsv"), QStringLiteral("导出CSV…"));
    TcxGridDBTableView* const grid = &view;
    // The grid pointer, the name and the check are captured by value; the query and columns are
    // read at click time, so the export follows whatever the grid shows then.
    item->OnClick = [grid, suggestedName, allowed = std::move(allowed)](QObject*) {
        Dispatch(Application, [&] {
            if (!allowed() || !grid->Query())
                return;
            ExportListToCsv(grid->window(), *grid->Query(), CsvColumns(*grid), suggestedName);
        });
    };
    // The position arrives in viewport coordinates and is mapped to the screen; using menu as the
    // connection's context ends the connection when the menu is destroyed.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->Popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

// The grid both frames list the working table in: its font, row and header heights, whole-row
// selection, header style, columns, and the colours of the selected row.
#pragma once

#include "ui/Grid.h"

#include <QString>

#include <span>

class QObject;
class TDataSource;

// One column of a frame's grid.
struct TGridColumnLayout {
    QString Name;
    QString Caption;
    QString FieldName;
    int Width;
    TcxEditorKind Editor = TcxEditorKind::Text;
};

// The parts of a frame's working-table grid besides the grid itself.
struct TWorkingTableGrid {
    TcxGridDBTableView* View;   // cxgrdbtblvwGrid1DBTableView1
    TcxGridLevel* Level;        // cxgrdlvlGrid1Level1, showing View
    TcxStyleRepository* Styles; // cxstylrpstry1, owned by the frame
    TcxStyle* HeaderStyle;      // cxstyl1
};

// Makes the grid's view and level and the frame's style repository with the header style,
// under the names both frames give them, sets the view up over source and appends columns.
TWorkingTableGrid CreateWorkingTableGrid(QObject* frame, TcxGrid& grid, TDataSource& source,
                                         std::span<const TGridColumnLayout> columns);

// Sets grid and view up over source: 微软雅黑 13 px in black, whole rows selected, data rows
// 30 px and header 35 px high, no group-by box, headerStyle on the header.
void SetUpWorkingTableView(TcxGrid& grid, TcxGridDBTableView& view, TDataSource& source,
                           TcxStyle& headerStyle);

// The header style: 微软雅黑 13 px, white on RGB(57, 57, 57).
TcxStyle* CreateHeaderStyle(TcxStyleRepository& repository, const QString& name);

// Appends a column: text centred both ways (a check box centred across), header centred.
TcxGridDBColumn* AddGridColumn(TcxGridDBTableView& view, const TGridColumnLayout& layout);

// Every cell of the selected row is drawn black on RGB(255, 238, 185); other cells are left alone.
void ColourSelectedRow(TcxCanvas& canvas, const TcxCellViewInfo& cell);

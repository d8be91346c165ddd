// The grid both frames list the working table in: its font, row and header heights, whole-row
// selection, header style, columns, and the colours of the selected row.
#pragma once

#include "ui/Grid.h"

#include <QString>

class TDataSource;

// One column of a frame's grid.
struct TGridColumnLayout {
    QString Name;
    QString Caption;
    QString FieldName;
    int Width;
    TcxEditorKind Editor = TcxEditorKind::Text;
};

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

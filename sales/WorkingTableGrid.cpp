#include "WorkingTableGrid.h"

// The data source header needs the query class complete.
#include "data/Query.h"

#include "data/DataSource.h"

namespace {

QFont gridFont() {
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(13);
    return font;
}

} // namespace

TWorkingTableGrid CreateWorkingTableGrid(QObject* frame, TcxGrid& grid, TDataSource& source,
                                         std::span<const TGridColumnLayout> columns) {
    TWorkingTableGrid parts{};
    parts.View = grid.CreateView(QStringLiteral("cxgrdbtblvwGrid1DBTableView1"));
    parts.Level = grid.CreateLevel(QStringLiteral("cxgrdlvlGrid1Level1"));
    parts.Level->SetGridView(parts.View);
    parts.Styles = new TcxStyleRepository(frame); // owned by the frame
    parts.Styles->setObjectName(QStringLiteral("cxstylrpstry1"));
    parts.HeaderStyle = CreateHeaderStyle(*parts.Styles, QStringLiteral("cxstyl1"));
    SetUpWorkingTableView(grid, *parts.View, source, *parts.HeaderStyle);
    for (const TGridColumnLayout& column : columns)
        AddGridColumn(*parts.View, column);
    return parts;
}

void SetUpWorkingTableView(TcxGrid& grid, TcxGridDBTableView& view, TDataSource& source,
                           TcxStyle& headerStyle) {
    // The view gets the font itself: under a style sheet of the host's, fonts do not pass from
    // the grid to the view, and the rows would be drawn in the application's font.
    grid.setFont(gridFont());
    view.setFont(gridFont());
    QPalette colours = grid.palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::black);
    grid.setPalette(colours);
    view.SetCellSelect(false);
    view.SetGroupByBox(false);
    view.SetDataRowHeight(30);
    view.SetHeaderHeight(35);
    view.SetHeaderStyle(&headerStyle);
    view.SetDataSource(&source);
}

TcxStyle* CreateHeaderStyle(TcxStyleRepository& repository, const QString& name) {
    TcxStyle* const style = repository.CreateStyle(name);
    style->SetColor(QColor(57, 57, 57));
    style->SetTextColor(Qt::white);
    style->SetFont(gridFont());
    return style;
}

TcxGridDBColumn* AddGridColumn(TcxGridDBTableView& view, const TGridColumnLayout& layout) {
    TcxGridDBColumn* const column = view.CreateColumn(layout.Name);
    column->SetCaption(layout.Caption);
    column->SetFieldName(layout.FieldName);
    column->SetWidth(layout.Width);
    column->SetEditor(layout.Editor);
    column->SetAlignment(Qt::AlignCenter);
    column->SetHeaderAlignment(Qt::AlignCenter);
    return column;
}

void ColourSelectedRow(TcxCanvas& canvas, const TcxCellViewInfo& cell) {
    if (!cell.Selected)
        return;
    canvas.Brush.Color = QColor(255, 238, 185);
    canvas.Font.Color = Qt::black;
}

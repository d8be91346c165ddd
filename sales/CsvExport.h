// Lists written as CSV for a spreadsheet: UTF-8 with a byte-order mark (so that the Chinese
// text is read as such), a header line of captions, CR LF line ends, and fields quoted where
// they hold a comma, a quote or a line break. Amounts keep the database's exact text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class TADOQuery;
class TcxGridDBTableView;

struct TCsvColumn {
    QString Caption;
    QString FieldName;
};

// One field as written: quoted (inner quotes doubled) when it holds ',', '"', CR or LF. Text
// that a spreadsheet would take for a formula (=, +, @, or - before anything but a number) gets
// a leading "'" so that it opens as the text it is.
QString CsvField(const QString& value);

// The whole file: the byte-order mark, the captions, then every row of query from the first, the
// fields in their text form. The query's current row is kept.
QByteArray CsvText(TADOQuery& query, const std::vector<TCsvColumn>& columns);

// The columns a grid view shows, left to right.
std::vector<TCsvColumn> CsvColumns(const TcxGridDBTableView& view);

// Writes text to path, replacing the file. Raises Exception naming the path and the reason when
// it cannot be written whole.
void WriteCsvFile(const QString& path, const QByteArray& text);

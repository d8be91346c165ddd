/*
 * Turns a query's rows into CSV bytes and writes them to disk. CsvColumns takes captions and field
 * names from a grid view, CsvText walks the query with them and passes each value through
 * CsvField, and WriteCsvFile stores the bytes through QSaveFile, so a failed write leaves an
 * earlier file in place.
 */
#include "CsvExport.h"

#include "core/Exception.h"
#include "core/QtText.h"
#include "data/Query.h"
#include "ui/GridColumn.h"
#include "ui/GridTableView.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

// Text a spreadsheet would evaluate: =, +, @, a tab or CR first, or - before anything but a number.
bool looksLikeFormula(const QString& value) {
    // Only a minus, digits and an optional fraction match: "-12" and "-3.50" stay as they are,
    // while "-1e5", "-.5" and "-abc" get the quote prefix.
    static const QRegularExpression number(QStringLiteral("^-\\d+(\\.\\d+)?$"));
    if (value.isEmpty())
        return false;
    const QChar first = value.front();
    if (first == u'=' || first == u'+' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    return first == u'-' && !number.match(value).hasMatch();
}

} // namespace

QString CsvField(const QString& value) {
    // The prefix is added before the quoting test, so "=a,b" becomes "'=a,b" and is then wrapped
    // in quotes too.
    QString field = looksLikeFormula(value) ? QStringLiteral("'") + value : value;
    static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]"));
    if (!field.contains(special))
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + field + QStringLiteral("\"");
}

QByteArray CsvText(TADOQuery& query, const std::vector<TCsvColumn>& columns) {
    const auto line = [](const QStringList& fields) {
        QStringList written;
        for (const QString& field : fields)
            written.append(CsvField(field));
        return written.join(u',') + QStringLiteral("\r\n");
    };
    QStringList captions;
    for (const TCsvColumn& column : columns)
        captions.append(column.Caption);
    QString text = line(captions);
    // A closed query gives the header line alone.
    if (query.Active()) {
        // The row position is read before First and Next move the cursor; when it is 0 or less
        // nothing is restored and the query stays past its last row.
        const int current = query.RecNo();
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList fields;
            for (const TCsvColumn& column : columns)
                fields.append(toQString(query.FieldByName(toUnicodeString(column.FieldName))->AsString()));
            text += line(fields);
        }
        if (current > 0)
            query.SetRecNo(current - 1);
    }
    return byteOrderMark + text.toUtf8();
}

std::vector<TCsvColumn> CsvColumns(const TcxGridDBTableView& view) {
    std::vector<TCsvColumn> columns;
    for (int i = 0; i < view.ColumnCount(); ++i) {
        const TcxGridDBColumn* const column = view.Columns(i);
        // Columns bound to no field are left out, so the export holds data columns only.
        if (!column->FieldName().isEmpty())
            columns.push_back({column->Caption(), column->FieldName()});
    }
    return columns;
}

void WriteCsvFile(const QString& path, const QByteArray& text) {
    QSaveFile file(path);
    // Each step runs only if the one before succeeded; a short write also fails, and without
    // commit the target file is not replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Exception(toUnicodeString(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString())));
}

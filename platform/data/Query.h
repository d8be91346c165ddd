// A query on a connection: statement lines, open/execute, navigation over the rows read in
// full when it opens, locate, and editing of a single-table result written back on Post.
#pragma once

#include "Backend.h"
#include "Field.h"
#include "core/Strings.h"

#include <QObject>

#include <memory>

class TADOConnection;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

class TADOQuery : public QObject {
    Q_OBJECT
public:
    explicit TADOQuery(QObject* owner = nullptr);
    ~TADOQuery() override;

    TADOConnection* Connection() const;
    void SetConnection(TADOConnection* connection);

    // The statement lines; the text sent is every line followed by CR LF.
    TStrings* SQL();
    QString SQLText() const;

    // Runs the text and keeps the first result set that has columns. With none, raises
    // ENoResultSet ("CommandText does not return a result set") and stays closed.
    void Open();
    // Runs the text as a command; returns the rows affected (-1 when unknown).
    qint64 ExecSQL();
    void Close();
    bool Active() const;

    int RecordCount() const;
    int RecNo() const; // 1-based; 0 when empty or closed
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const;
    void First();
    void Next();
    void Prior();
    void Last();
    // Moves to the row (0-based); raises when out of range.
    void SetRecNo(int recNo);

    int FieldCount() const;
    const std::vector<ColumnInfo>& Columns() const;
    TField* Fields(int index);
    TField* FindField(const UnicodeString& name);   // without regard to case; null if none
    TField* FieldByName(const UnicodeString& name); // raises EDatabaseError if none

    // Exact whole-value match unless options say otherwise; the row found becomes current.
    // keyFields may name several fields separated by ';' with a QVariantList of values.
    bool Locate(const UnicodeString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);

    TDataSetState State() const;
    // Edit the current row; Post writes the changed fields back to the base table of a
    // single-table statement, finding the row again by its original values (or key).
    void Edit();
    void Post();
    void Cancel();

    // Value access for views over the rows (the grid's model reads through these).
    const QVariant& CellValue(int row, int column) const;
    void SetCellValueForEdit(int column, const QVariant& value);
    const QVariant& CurrentValue(int column) const;

signals:
    // Emitted after Open/Close and after a posted edit, so bound views refresh.
    void DataChanged();
    // Emitted when the current row changes.
    void CurrentRowChanged(int row);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

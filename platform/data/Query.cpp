/*
 * Runs SQL text on a connection and keeps the first result set fully in memory; after Open,
 * navigation only moves an index over those rows, and bof, eof and signals report where it stands.
 * Edit copies the current row into an edit buffer that field writes change, and reads of that row
 * see the buffer. Post writes the buffer back as an UPDATE of the base table found in the opened
 * text and copies it into the row only when exactly one row was updated. Moving away from an
 * edited row posts it first; Close drops the rows and any pending edit.
 */
#include "Query.h"

#include "BaseTable.h"
#include "Connection.h"
#include "RowRelease.h"
#include "RowUpdate.h"
#include "ValueText.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <QPointer>
#include <QStringList>

#include <span>
#include <utility>

namespace {

// Returned by reference when there is no current row, so it must outlive every caller.
const QVariant nullValue;

// Marked noreturn so callers such as FieldByName need no return after it.
[[noreturn]] void fail(const QString& message) {
    throw EDatabaseError(toUnicodeString(message));
}

} // namespace

struct TADOQuery::Impl {
    // QPointer turns null when the connection object is destroyed, which requireConnection reports
    // as no connection.
    QPointer<TADOConnection> connection;
    TStringList sql;
    bool active = false;
    // Post parses this text, so changing SQL while open does not change which table is written.
    QString openedText; // the text the rows were read with
    RowSet data;
    int current = -1; // 0-based; -1 when closed or empty
    // Both flags are true while closed or empty; they are set by moves and do not always follow
    // current.
    bool bof = true;
    bool eof = true;
    TDataSetState state = TDataSetState::dsInactive;
    // A copy of the current row while state is dsEdit, empty otherwise.
    std::vector<QVariant> editBuffer;
    // Grows only, so a field handed out stays valid for the life of the query.
    std::vector<std::unique_ptr<TField>> fields;

    int rowCount() const { return static_cast<int>(data.rows.size()); }
    int columnCount() const { return static_cast<int>(data.columns.size()); }

    // Throws unless a connection is set, still alive and connected; the message carries the SQL
    // text.
    TADOConnection& requireConnection() const {
        if (!connection || !connection->Connected())
            fail(
                QStringLiteral("The query has no open connection; statement: %1").arg(toQString(sql.Text())));
        return *connection;
    }
    void requireActive(const char* operation) const {
        if (!active)
            fail(QStringLiteral("Cannot perform this operation on a closed dataset (%1)")
                     .arg(QLatin1String(operation)));
    }
    void requireColumn(int column) const {
        if (column < 0 || column >= columnCount())
            fail(QStringLiteral("Field index %1 out of range (the query has %2 fields)")
                     .arg(column)
                     .arg(columnCount()));
    }
};

TADOQuery::TADOQuery(QObject* owner) : QObject(owner), impl_(std::make_unique<Impl>()) {}

TADOQuery::~TADOQuery() = default;

TADOConnection* TADOQuery::Connection() const {
    return impl_->connection;
}

void TADOQuery::SetConnection(TADOConnection* connection) {
    impl_->connection = connection;
}

TStrings* TADOQuery::SQL() {
    return &impl_->sql;
}

QString TADOQuery::SQLText() const {
    return toQString(impl_->sql.Text());
}

// An open query is not rerun; call Close first.
void TADOQuery::Open() {
    if (impl_->active)
        return;
    const QString text = SQLText();
    BatchOutcome outcome = impl_->requireConnection().Execute(text);
    // A batch with no row set throws and leaves the query closed; further row sets and row counts
    // are dropped.
    if (outcome.rowSets.empty())
        throw ENoResultSet("CommandText does not return a result set");
    impl_->data = std::move(outcome.rowSets.front());
    impl_->openedText = text;
    impl_->active = true;
    impl_->state = TDataSetState::dsBrowse;
    impl_->current = impl_->data.rows.empty() ? -1 : 0;
    impl_->bof = true;
    impl_->eof = impl_->data.rows.empty();
    // Adds fields only for columns beyond any earlier open's, so a TField pointer from before
    // keeps reading column i of the new result.
    while (impl_->fields.size() < impl_->data.columns.size())
        impl_->fields.push_back(std::make_unique<TField>(this, static_cast<int>(impl_->fields.size())));
    emit DataChanged();
    emit CurrentRowChanged(impl_->current);
}

// Leaves any open rows untouched; returns the batch's last reported row count.
qint64 TADOQuery::ExecSQL() {
    return impl_->requireConnection().Execute(SQLText()).rowsAffected;
}

void TADOQuery::Close() {
    if (!impl_->active)
        return;
    impl_->active = false;
    impl_->state = TDataSetState::dsInactive;
    impl_->editBuffer.clear();
    // An open edit is dropped, not posted; data becomes an empty RowSet, so Columns() is empty and
    // field reads fail.
    ReleaseRowsLater(std::exchange(impl_->data, RowSet()));
    impl_->openedText.clear();
    impl_->current = -1;
    impl_->bof = impl_->eof = true;
    emit DataChanged();
}

bool TADOQuery::Active() const {
    return impl_->active;
}

int TADOQuery::RecordCount() const {
    return impl_->active ? impl_->rowCount() : 0;
}

int TADOQuery::RecNo() const {
    // 1-based; 0 when closed or empty, since current is -1.
    return impl_->current + 1;
}

bool TADOQuery::Bof() const {
    return impl_->bof;
}

bool TADOQuery::Eof() const {
    return impl_->eof;
}

bool TADOQuery::IsEmpty() const {
    return !impl_->active || impl_->data.rows.empty();
}

namespace {

// Moving away from an edited row posts it first.
void leaveRow(TADOQuery& query) {
    // Post may throw, and the move that called this then does not happen.
    if (query.State() == TDataSetState::dsEdit)
        query.Post();
}

} // namespace

void TADOQuery::First() {
    impl_->requireActive("First");
    leaveRow(*this);
    // Empty: current becomes -1 with bof and eof both set; CurrentRowChanged fires only when the
    // index changes.
    const int row = impl_->data.rows.empty() ? -1 : 0;
    impl_->bof = true;
    impl_->eof = row < 0;
    if (row != impl_->current) {
        impl_->current = row;
        emit CurrentRowChanged(row);
    }
}

void TADOQuery::Next() {
    impl_->requireActive("Next");
    leaveRow(*this);
    // At the last row only eof is set: with 3 rows at index 2, current stays 2.
    if (impl_->current + 1 < impl_->rowCount()) {
        impl_->bof = false;
        impl_->eof = false;
        emit CurrentRowChanged(++impl_->current);
    } else {
        impl_->eof = true;
    }
}

void TADOQuery::Prior() {
    impl_->requireActive("Prior");
    leaveRow(*this);
    // At the first row only bof is set and current stays 0.
    if (impl_->current > 0) {
        impl_->bof = false;
        impl_->eof = false;
        emit CurrentRowChanged(--impl_->current);
    } else {
        impl_->bof = true;
    }
}

void TADOQuery::Last() {
    impl_->requireActive("Last");
    leaveRow(*this);
    // Empty: row is -1, so bof is set as well.
    const int row = impl_->rowCount() - 1;
    impl_->eof = true;
    impl_->bof = row < 0;
    if (row != impl_->current) {
        impl_->current = row;
        emit CurrentRowChanged(row);
    }
}

void TADOQuery::SetRecNo(int recNo) {
    impl_->requireActive("SetRecNo");
    // recNo is 0-based like current, unlike RecNo(): SetRecNo(0) goes to the first row. The range
    // is checked before any edit is posted.
    if (recNo < 0 || recNo >= impl_->rowCount())
        fail(QStringLiteral("Row %1 is out of range: the query has %2 rows")
                 .arg(recNo)
                 .arg(impl_->rowCount()));
    leaveRow(*this);
    impl_->bof = false;
    impl_->eof = false;
    if (recNo != impl_->current) {
        impl_->current = recNo;
        emit CurrentRowChanged(recNo);
    }
}

int TADOQuery::FieldCount() const {
    return impl_->columnCount();
}

const std::vector<ColumnInfo>& TADOQuery::Columns() const {
    return impl_->data.columns;
}

TField* TADOQuery::Fields(int index) {
    impl_->requireActive("Fields");
    impl_->requireColumn(index);
    return impl_->fields[static_cast<std::size_t>(index)].get();
}

// Case-insensitive; with repeated names the first column wins. A closed query finds nothing, since
// its columns are empty.
TField* TADOQuery::FindField(const UnicodeString& name) {
    const QString wanted = toQString(name);
    for (int i = 0; i < impl_->columnCount(); ++i) {
        if (impl_->data.columns[static_cast<std::size_t>(i)].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return impl_->fields[static_cast<std::size_t>(i)].get();
    }
    return nullptr;
}

TField* TADOQuery::FieldByName(const UnicodeString& name) {
    if (TField* field = FindField(name))
        return field;
    fail(QStringLiteral("Field '%1' not found").arg(toQString(name)));
}

bool TADOQuery::Locate(const UnicodeString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    impl_->requireActive("Locate");
    // Names are split on ';', empty parts skipped. With several names keyValues must be a list of
    // the same length, e.g. "Id;Name" with [5, "x"].
    const QStringList names = toQString(keyFields).split(u';', Qt::SkipEmptyParts);
    QVariantList values;
    if (names.size() > 1 || keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values = {keyValues};
    if (names.isEmpty() || names.size() != values.size())
        fail(QStringLiteral("Locate: %1 key fields in '%2' but %3 values")
                 .arg(names.size())
                 .arg(toQString(keyFields))
                 .arg(values.size()));

    struct Key {
        int column;
        TFieldType type;
        bool null;
        QString text;
    };
    std::vector<Key> keys;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TField* field = FieldByName(toUnicodeString(names[i].trimmed()));
        // Each key value is turned into text once; cells are later turned into text with their
        // column type and compared as text.
        keys.push_back({field->Index(), field->DataType(), values[i].isNull(), ValueText(values[i])});
    }
    // Unknown field names throw before any pending edit is posted.
    leaveRow(*this);

    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = (options & loPartialKey) != 0;
    const auto matches = [&](std::span<const QVariant> row, const Key& key) {
        const QVariant& cell = row[static_cast<std::size_t>(key.column)];
        // A null key value matches only null cells.
        if (key.null)
            return cell.isNull();
        const QString text = ValueText(cell, key.type);
        // loPartialKey matches a prefix: key "Ab" matches "Abc"; loCaseInsensitive applies to both
        // modes.
        return partial ? text.startsWith(key.text, cs) : text.compare(key.text, cs) == 0;
    };
    // Scans from the first row; with no match, current, bof and eof stay as they were.
    for (int row = 0; row < impl_->rowCount(); ++row) {
        const std::span<const QVariant> cells =
            std::as_const(impl_->data.rows)[static_cast<std::size_t>(row)];
        if (std::all_of(keys.begin(), keys.end(), [&](const Key& key) { return matches(cells, key); })) {
            impl_->bof = false;
            impl_->eof = false;
            if (row != impl_->current) {
                impl_->current = row;
                emit CurrentRowChanged(row);
            }
            return true;
        }
    }
    return false;
}

TDataSetState TADOQuery::State() const {
    return impl_->state;
}

void TADOQuery::Edit() {
    impl_->requireActive("Edit");
    // Calling Edit again keeps the pending changes.
    if (impl_->state == TDataSetState::dsEdit)
        return;
    if (impl_->current < 0)
        fail(QStringLiteral("Cannot edit: the query has no rows; statement: %1").arg(impl_->openedText));
    const std::span<const QVariant> row =
        std::as_const(impl_->data.rows)[static_cast<std::size_t>(impl_->current)];
    impl_->editBuffer.assign(row.begin(), row.end());
    impl_->state = TDataSetState::dsEdit;
}

void TADOQuery::Post() {
    if (impl_->state != TDataSetState::dsEdit)
        return;
    const std::span<QVariant> row = impl_->data.rows[static_cast<std::size_t>(impl_->current)];
    try {
        // Any failure below, a missing table, a lost connection or not exactly one row updated,
        // cancels the edit and rethrows, leaving the row unchanged in browse mode.
        const auto table = BaseTableOf(impl_->openedText);
        if (!table)
            fail(QStringLiteral("Cannot write the row back: the statement does not read one base table: %1")
                     .arg(impl_->openedText.trimmed()));
        TADOConnection& connection = impl_->requireConnection();
        std::vector<QString> keys;
        try {
            // Any Exception here only leaves keys empty.
            keys = connection.Backend()->KeyColumns(*table);
        } catch (const Exception&) {
            // No key known: the row is found by its values instead.
        }
        const QString statement =
            UpdateStatement({*table, impl_->data.columns, {row.begin(), row.end()}, impl_->editBuffer, keys});
        // An empty statement skips the database, and the buffer is still copied into the row.
        if (!statement.isEmpty() && connection.Execute(statement).rowsAffected != 1)
            fail(QStringLiteral(
                "Row cannot be located for updating. Some values may have been changed since it "
                "was last read."));
    } catch (...) {
        Cancel();
        throw;
    }
    // The buffer reaches the stored row only after the database accepted it.
    std::move(impl_->editBuffer.begin(), impl_->editBuffer.end(), row.begin());
    impl_->editBuffer.clear();
    impl_->state = TDataSetState::dsBrowse;
    emit DataChanged();
}

void TADOQuery::Cancel() {
    if (impl_->state != TDataSetState::dsEdit)
        return;
    impl_->editBuffer.clear();
    impl_->state = TDataSetState::dsBrowse;
    emit DataChanged();
}

const QVariant& TADOQuery::CellValue(int row, int column) const {
    if (row < 0 || row >= impl_->rowCount())
        fail(QStringLiteral("Row %1 is out of range: the query has %2 rows").arg(row).arg(impl_->rowCount()));
    impl_->requireColumn(column);
    // While editing, the current row is read from the buffer, so pending changes show before Post.
    if (impl_->state == TDataSetState::dsEdit && row == impl_->current)
        return impl_->editBuffer[static_cast<std::size_t>(column)];
    return std::as_const(impl_->data.rows)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Only the buffer changes; nothing reaches the database until Post.
void TADOQuery::SetCellValueForEdit(int column, const QVariant& value) {
    if (impl_->state != TDataSetState::dsEdit)
        fail(QStringLiteral("Dataset not in edit or insert mode: cannot set field %1").arg(column));
    impl_->requireColumn(column);
    impl_->editBuffer[static_cast<std::size_t>(column)] = value;
}

const QVariant& TADOQuery::CurrentValue(int column) const {
    // Closed-query errors come first, then bad columns; an open query with no rows reads every
    // field as null.
    impl_->requireActive("read a field");
    impl_->requireColumn(column);
    if (impl_->current < 0)
        return nullValue;
    return CellValue(impl_->current, column);
}

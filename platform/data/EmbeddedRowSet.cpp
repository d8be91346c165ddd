#include "EmbeddedRowSet.h"

#include <QDate>
#include <QDateTime>

#include <map>

namespace {

struct TypeMapping {
    TFieldType type;
    bool longData;
};

TypeMapping mapType(const std::string& sqlType) {
    static const std::map<std::string, TypeMapping> types = {
        {"bit", {TFieldType::ftBoolean, false}},         {"tinyint", {TFieldType::ftSmallint, false}},
        {"smallint", {TFieldType::ftSmallint, false}},   {"int", {TFieldType::ftInteger, false}},
        {"bigint", {TFieldType::ftLargeint, false}},     {"float", {TFieldType::ftFloat, false}},
        {"real", {TFieldType::ftFloat, false}},          {"money", {TFieldType::ftCurrency, false}},
        {"smallmoney", {TFieldType::ftCurrency, false}}, {"decimal", {TFieldType::ftBCD, false}},
        {"numeric", {TFieldType::ftBCD, false}},         {"char", {TFieldType::ftString, false}},
        {"varchar", {TFieldType::ftString, false}},      {"uniqueidentifier", {TFieldType::ftString, false}},
        {"text", {TFieldType::ftString, true}},          {"nchar", {TFieldType::ftWideString, false}},
        {"nvarchar", {TFieldType::ftWideString, false}}, {"ntext", {TFieldType::ftWideString, true}},
        {"datetime", {TFieldType::ftDateTime, false}},   {"smalldatetime", {TFieldType::ftDateTime, false}},
        {"datetime2", {TFieldType::ftDateTime, false}},  {"date", {TFieldType::ftDate, false}},
        {"binary", {TFieldType::ftBlob, false}},         {"varbinary", {TFieldType::ftBlob, false}},
        {"image", {TFieldType::ftBlob, true}},
    };
    const auto found = types.find(sqlType);
    return found == types.end() ? TypeMapping{TFieldType::ftUnknown, false} : found->second;
}

// The number written with the digits text[from, from + count); -1 when one is not a digit.
int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size())
        return -1;
    int number = 0;
    for (const char c : text.substr(from, count)) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The engine hands date-times over as "yyyy-mm-dd hh:mm:ss.fff" and dates as "yyyy-mm-dd". Read
// by position: this runs for every value of every date column. The value is the wall-clock time
// as stored, held in UTC so that no time zone moves it: in local time an hour skipped by daylight
// saving would not exist, and working out the zone costs more than the rest of the reading.
QVariant dateValue(std::string_view text, TFieldType type) {
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const bool dateShape = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    if (dateShape && date.isValid()) {
        if (type == TFieldType::ftDate || text.size() == 10)
            return type == TFieldType::ftDate ? QVariant(date)
                                              : QVariant(QDateTime(date, QTime(0, 0), Qt::UTC));
        const bool timeShape = text.size() >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':';
        int millisecond = 0;
        if (text.size() > 19) {
            millisecond = text[19] == '.' && text.size() <= 23 ? digitsAt(text, 20, text.size() - 20) : -1;
            for (std::size_t places = text.size() - 20; places < 3 && millisecond >= 0; ++places)
                millisecond *= 10;
        }
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), millisecond);
        if (timeShape && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); // kept as it came
}

} // namespace

void ColumnConverter::operator()(const tsql::Value& value, QVariant& out) {
    std::visit(
        [this, &out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                out = QVariant();
            else if constexpr (std::is_same_v<V, std::int64_t>)
                out = type_ == TFieldType::ftBoolean ? QVariant(v != 0) : QVariant(static_cast<qlonglong>(v));
            else if constexpr (std::is_same_v<V, double>)
                out = v;
            else if constexpr (std::is_same_v<V, tsql::Decimal>)
                decimals_.value(
                    DecimalKey{v.unscaled, v.scale}, [&v] { return QString::fromStdString(v.toString()); },
                    out);
            else if constexpr (std::is_same_v<V, std::string>) {
                // A date-time is held in the value itself: only a run of one time (a sorted
                // list) is worth not reading again, and looking times up in a table costs more.
                if (type_ == TFieldType::ftDateTime || type_ == TFieldType::ftDate) {
                    if (!hasLastDate_ || v != lastDateText_) {
                        lastDate_ = dateValue(v, type_);
                        lastDateText_.assign(v);
                        hasLastDate_ = true;
                    }
                    out = lastDate_;
                    return;
                }
                texts_.value(
                    std::string_view(v),
                    [&v] { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }, out);
            } else
                out = QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
        },
        value);
}

RowSetBuilder::RowSetBuilder(const std::vector<tsql::Column>& columns) {
    std::vector<ColumnInfo> fields;
    fields.reserve(columns.size());
    converters_.reserve(columns.size());
    for (const tsql::Column& column : columns) {
        const TypeMapping mapping = mapType(column.type);
        fields.push_back({QString::fromStdString(column.name), mapping.type, column.scale, mapping.longData});
        converters_.emplace_back(mapping.type);
    }
    rowSet_ = RowSet(std::move(fields));
}

void RowSetBuilder::add(const std::vector<tsql::Value>& row) {
    const std::span<QVariant> values = rowSet_.rows.append();
    for (std::size_t i = 0; i < row.size() && i < values.size(); ++i)
        converters_[i](row[i], values[i]);
}

RowSet ConvertResultSet(const tsql::ResultSet& resultSet) {
    RowSetBuilder builder(resultSet.columns);
    for (const auto& row : resultSet.rows)
        builder.add(row);
    return builder.take();
}

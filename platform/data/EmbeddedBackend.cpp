// The embedded backend: a database file run through the T-SQL engine, one session per connection.
#include "Backend.h"
#include "RepeatedValues.h"
#include "core/Exception.h"
#include "core/QtText.h"

#include <tsql/Engine.h>

#include <QDate>
#include <QDateTime>

#include <map>
#include <optional>
#include <string>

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
        {"date", {TFieldType::ftDate, false}},           {"binary", {TFieldType::ftBlob, false}},
        {"varbinary", {TFieldType::ftBlob, false}},      {"image", {TFieldType::ftBlob, true}},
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
// by position: this runs for every value of every date column.
QVariant dateValue(std::string_view text, TFieldType type) {
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const bool dateShape = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    if (dateShape && date.isValid()) {
        if (type == TFieldType::ftDate || text.size() == 10)
            return type == TFieldType::ftDate ? QVariant(date) : QVariant(date.startOfDay());
        const bool timeShape = text.size() >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':';
        int millisecond = 0;
        if (text.size() > 19) {
            millisecond = text[19] == '.' && text.size() <= 23 ? digitsAt(text, 20, text.size() - 20) : -1;
            for (std::size_t places = text.size() - 20; places < 3 && millisecond >= 0; ++places)
                millisecond *= 10;
        }
        const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), millisecond);
        if (timeShape && time.isValid())
            return QDateTime(date, time);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); // kept as it came
}

// A decimal as its digits and scale, to look its text up by.
struct DecimalKey {
    std::int64_t unscaled = 0;
    int scale = 0;

    bool operator==(const DecimalKey&) const = default;
    struct Hash {
        std::size_t operator()(const DecimalKey& key) const noexcept {
            return std::hash<std::int64_t>()(key.unscaled) ^ static_cast<std::size_t>(key.scale);
        }
    };
};

// Converts the values of one column, sharing the conversions of values that repeat.
class ColumnConverter {
public:
    explicit ColumnConverter(TFieldType type) : type_(type) {}

    QVariant operator()(const tsql::Value& value) {
        return std::visit(
            [this](const auto& v) -> QVariant {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    return {};
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    return type_ == TFieldType::ftBoolean ? QVariant(v != 0)
                                                          : QVariant(static_cast<qlonglong>(v));
                else if constexpr (std::is_same_v<V, double>)
                    return v;
                else if constexpr (std::is_same_v<V, tsql::Decimal>)
                    return decimals_.value(DecimalKey{v.unscaled, v.scale},
                                           [&v] { return QString::fromStdString(v.toString()); });
                else if constexpr (std::is_same_v<V, std::string>)
                    return texts_.value(std::string_view(v), [this, &v] { return text(v); });
                else
                    return QByteArray(reinterpret_cast<const char*>(v.data()),
                                      static_cast<qsizetype>(v.size()));
            },
            value);
    }

private:
    QVariant text(std::string_view v) const {
        if (type_ == TFieldType::ftDateTime || type_ == TFieldType::ftDate)
            return dateValue(v, type_);
        return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    }

    TFieldType type_;
    RepeatedValues<std::string, TextHash> texts_;
    RepeatedValues<DecimalKey, DecimalKey::Hash> decimals_;
};

// Builds row sets from the engine's rows, converting each value as it comes.
class RowSetBuilder {
public:
    explicit RowSetBuilder(const std::vector<tsql::Column>& columns) {
        converters_.reserve(columns.size());
        for (const tsql::Column& column : columns) {
            const TypeMapping mapping = mapType(column.type);
            rowSet_.columns.push_back(
                {QString::fromStdString(column.name), mapping.type, column.scale, mapping.longData});
            converters_.emplace_back(mapping.type);
        }
    }

    void add(const std::vector<tsql::Value>& row) {
        const std::size_t width = rowSet_.columns.size();
        std::vector<QVariant> values;
        values.reserve(width);
        for (std::size_t i = 0; i < row.size() && i < width; ++i)
            values.push_back(converters_[i](row[i]));
        values.resize(width);
        rowSet_.rows.push_back(std::move(values));
    }

    RowSet take() { return std::move(rowSet_); }

private:
    RowSet rowSet_;
    std::vector<ColumnConverter> converters_;
};

// Takes the rows of the result sets as the engine reads them, so they are never held twice.
class RowSetReceiver final : public tsql::RowReceiver {
public:
    void startResultSet(const std::vector<tsql::Column>& columns) override { building_.emplace(columns); }
    void row(const std::vector<tsql::Value>& values) override { building_->add(values); }
    void endResultSet(std::size_t index) override {
        built_.emplace(index, building_->take());
        building_.reset();
    }

    // The row set of the batch's result set index, when its rows came here.
    std::optional<RowSet> take(std::size_t index) {
        const auto found = built_.find(index);
        if (found == built_.end())
            return std::nullopt;
        return std::move(found->second);
    }

private:
    std::optional<RowSetBuilder> building_;
    std::map<std::size_t, RowSet> built_;
};

RowSet convert(const tsql::ResultSet& resultSet) {
    RowSetBuilder builder(resultSet.columns);
    for (const auto& row : resultSet.rows)
        builder.add(row);
    return builder.take();
}

class EmbeddedBackend final : public DbBackend {
public:
    explicit EmbeddedBackend(const QString& path) : path_(path) {
        try {
            session_ = tsql::Session::open(path.toStdString());
        } catch (const tsql::Error& error) {
            throw EDatabaseError(toUnicodeString(QStringLiteral("Cannot open the database %1: %2")
                                                     .arg(path, QString::fromStdString(error.what()))),
                                 error.number);
        } catch (const std::exception& error) {
            throw EDatabaseError(toUnicodeString(QStringLiteral("Cannot open the database %1: %2")
                                                     .arg(path, QString::fromStdString(error.what()))));
        }
        if (!session_)
            throw EDatabaseError(toUnicodeString(QStringLiteral("Cannot open the database %1").arg(path)));
    }

    BatchOutcome Execute(const QString& batch) override {
        const QByteArray text = batch.toUtf8();
        tsql::BatchResult result;
        RowSetReceiver receiver;
        try {
            result = session_->executeStreamed(
                std::string_view(text.constData(), static_cast<std::size_t>(text.size())), receiver);
        } catch (const tsql::Error& error) {
            throw EDatabaseError(toUnicodeString(QString::fromStdString(error.what())), error.number);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw EDatabaseError(toUnicodeString(QString::fromStdString(error.what())));
        }
        BatchOutcome outcome;
        outcome.rowsAffected = result.rowsAffected;
        for (std::size_t i = 0; i < result.resultSets.size(); ++i) {
            const tsql::ResultSet& resultSet = result.resultSets[i];
            if (resultSet.columns.empty())
                continue;
            std::optional<RowSet> received = receiver.take(i);
            outcome.rowSets.push_back(received ? std::move(*received) : convert(resultSet));
        }
        return outcome;
    }

    QString Describe() const override { return QStringLiteral("embedded database %1").arg(path_); }

private:
    QString path_;
    std::unique_ptr<tsql::Session> session_;
};

} // namespace

std::unique_ptr<DbBackend> MakeEmbeddedBackend(const QString& path) {
    return std::make_unique<EmbeddedBackend>(path);
}

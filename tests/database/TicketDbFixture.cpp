#include "TicketDbFixture.h"

#include "database/DatabaseBuilder.h"

#include <stdexcept>

namespace ticketdbtest {

std::string scriptDir() {
    const QByteArray source = qgetenv("TOV_SOURCE_DIR");
    if (source.isEmpty())
        throw std::runtime_error("TOV_SOURCE_DIR is not set: cannot find the database scripts");
    return source.toStdString() + "/database";
}

std::unique_ptr<tsql::Session> freshDatabase(const QTemporaryDir& dir, bool withDemoData,
                                             const QString& name) {
    if (!dir.isValid())
        throw std::runtime_error("temporary folder could not be created");
    return ticketdb::createTicketingDatabase(dir.filePath(name).toStdString(), scriptDir(), withDemoData);
}

tsql::ResultSet query(tsql::Session& session, const std::string& batch) {
    tsql::BatchResult result = session.execute(batch);
    if (result.resultSets.empty())
        throw std::runtime_error("no result set from: " + batch);
    return std::move(result.resultSets.front());
}

QString text(const tsql::Value& value) {
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("<null>"); }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        QString operator()(double v) const { return QString::number(v, 'g', 15); }
        QString operator()(const std::string& v) const { return QString::fromStdString(v); }
        QString operator()(const tsql::Decimal& v) const { return QString::fromStdString(v.toString()); }
        QString operator()(const std::vector<unsigned char>& v) const {
            return QString::fromLatin1(
                QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size())).toHex());
        }
    };
    return std::visit(Visitor{}, value);
}

QStringList column(const tsql::ResultSet& result, int index) {
    QStringList values;
    for (const auto& row : result.rows)
        values << text(row.at(static_cast<std::size_t>(index)));
    return values;
}

QStringList columnNames(const tsql::ResultSet& result) {
    QStringList names;
    for (const tsql::Column& c : result.columns)
        names << QString::fromStdString(c.name);
    return names;
}

QString scalar(tsql::Session& session, const std::string& batch) {
    const tsql::ResultSet result = query(session, batch);
    if (result.rows.size() != 1 || result.rows.front().size() != 1)
        throw std::runtime_error("expected one value from: " + batch);
    return text(result.rows.front().front());
}

} // namespace ticketdbtest

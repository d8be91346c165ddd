/*
 * Creates sessions on new database files in a temporary folder, and for openFixture first runs the
 * fixture script read from the source tree. It also turns engine values, result sets and batch
 * results into the compact text that the case tables compare. run() catches an engine error and
 * returns it as the text "error <number>", so a failing batch can be compared like any other
 * result.
 */
#include "EngineTestSupport.h"

#include <QFile>
#include <QTest>

namespace tsqltest {

std::string fixtureScript() {
    // The source folder comes from TOV_SOURCE_DIR. When that variable is unset, the path begins at
    // "/tests" and the read below ends the run.
    const QString path = qEnvironmentVariable("TOV_SOURCE_DIR") + "/tests/tsql/fixture.sql";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture script %s", qPrintable(path));
    return file.readAll().toStdString();
}

std::unique_ptr<tsql::Session> openEmpty(const QTemporaryDir& dir, const QString& name) {
    return tsql::Session::open(dir.filePath(name).toStdString());
}

std::unique_ptr<tsql::Session> openFixture(const QTemporaryDir& dir, const QString& name) {
    auto session = openEmpty(dir, name);
    try {
        session->executeScript(fixtureScript());
    } catch (const tsql::Error& e) {
        // A fixture that fails to load ends the whole process, because every later case depends on
        // its rows.
        qFatal("fixture failed: Msg %d line %d: %s", e.number, e.line, e.what());
    }
    return session;
}

QString valueText(const tsql::Value& v) {
    if (std::holds_alternative<std::monostate>(v))
        return "NULL";
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 15);
    if (const auto* s = std::get_if<std::string>(&v))
        return QString::fromStdString(*s);
    if (const auto* dec = std::get_if<tsql::Decimal>(&v))
        return QString::fromStdString(dec->toString());
    // Any value not matched above is read as a byte vector and written as lowercase hex, so 0x0A1B
    // becomes 0x0a1b.
    return "0x" + QByteArray(reinterpret_cast<const char*>(std::get<std::vector<unsigned char>>(v).data()),
                             static_cast<int>(std::get<std::vector<unsigned char>>(v).size()))
                      .toHex();
}

QString render(const tsql::ResultSet& rs) {
    QStringList header;
    for (const auto& c : rs.columns)
        header << QString::fromStdString(c.name) + ":" + QString::fromStdString(c.type);
    QStringList lines{header.join(',')};
    for (const auto& row : rs.rows) {
        QStringList cells;
        for (const auto& v : row)
            cells << valueText(v);
        lines << cells.join('|');
    }
    return lines.join('\n');
}

QString render(const tsql::BatchResult& r) {
    QStringList sets;
    for (const auto& rs : r.resultSets)
        sets << render(rs);
    return sets.join("\n;\n");
}

QString run(tsql::Session& s, const QString& batch) {
    try {
        return render(s.execute(batch.toStdString()));
    } catch (const tsql::Error& e) {
        return "error " + QString::number(e.number);
    }
}

std::string crlf(const QStringList& lines) {
    std::string text;
    for (const QString& line : lines)
        text += line.toStdString() + "\r\n";
    return text;
}

} // namespace tsqltest

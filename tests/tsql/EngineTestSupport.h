// Helpers of the engine's test suites: a session on a fresh fixture database, and result sets
// rendered as compact text ("name:type,..." then one "v|v" line per row) for table-driven checks.
#pragma once

#include "tsql/Engine.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace tsqltest {

std::string fixtureScript();
// Opens <dir>/name and loads the fixture schema and rows into it.
std::unique_ptr<tsql::Session> openFixture(const QTemporaryDir& dir, const QString& name = "fixture.db");
std::unique_ptr<tsql::Session> openEmpty(const QTemporaryDir& dir, const QString& name = "empty.db");

QString valueText(const tsql::Value& v);
QString render(const tsql::ResultSet& rs);
// All result sets of a batch, separated by lines holding ";".
QString render(const tsql::BatchResult& r);
// Runs a batch and renders it, or renders its error as "error <number>".
QString run(tsql::Session& s, const QString& batch);
// The lines as the data layer sends them: each followed by CR LF.
std::string crlf(const QStringList& lines);

} // namespace tsqltest

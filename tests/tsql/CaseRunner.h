// The case runner of the engine's table-driven suites. A case is a batch (or a script of
// batches separated by GO) and what it must give: its result sets as render() writes them, or
// "error <number>" for the error it must raise. A mismatch fails the current row naming the
// batch, the first line that differs (expected and actual) and both texts in full.
#pragma once

#include "tsql/Engine.h"

#include <QString>

namespace tsqltest {

// The two columns of a case table: "batch" and "expected".
void addCaseColumns();

// What a fresh database holds before a script runs on it.
enum class Start { Empty, Fixture };

// Runs a batch on the session and compares what it gives with expected.
void checkBatch(tsql::Session& session, const QString& batch, const QString& expected);
// The same for the current row of a table made with addCaseColumns().
void checkRow(tsql::Session& session);
// Runs the current row's batch as a script (batches separated by GO) on a database of its own:
// what it gives is the result sets of every batch that gave any, separated by lines holding
// ";", then the error that stopped the script, if one did.
void checkRowScript(Start start);

} // namespace tsqltest

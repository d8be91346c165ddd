#include "CaseRunner.h"

#include "EngineTestSupport.h"
#include "support/TextDifference.h"

#include <QTemporaryDir>
#include <QTest>

namespace tsqltest {
namespace {

QString runScript(const QString& script, Start start) {
    const QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("cannot make a temporary folder: %s", qPrintable(dir.errorString()));
    const auto session = start == Start::Fixture ? openFixture(dir) : openEmpty(dir);
    QStringList results;
    try {
        session->executeScript(script.toStdString(), [&](const tsql::BatchResult& r) {
            if (!r.resultSets.empty())
                results << render(r);
        });
    } catch (const tsql::Error& e) {
        results << "error " + QString::number(e.number);
    }
    return results.join("\n;\n");
}

// On a mismatch fails the current row with the batch, the first line that differs and both
// texts in full (QCOMPARE would cut long texts short).
void compare(const QString& batch, const QString& actual, const QString& expected) {
    const QString difference = textdiff::firstDifference(expected, actual);
    if (difference.isEmpty())
        return;
    // One pass of arg(): a batch may hold "%1" of its own.
    const QString message =
        QStringLiteral("batch:\n%1\nfirst difference in %2\nexpected in full:\n%3\nactual in full:\n%4")
            .arg(batch, difference, expected, actual);
    QTest::qFail(qPrintable(message), __FILE__, __LINE__);
}

} // namespace

void addCaseColumns() {
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("expected");
}

void checkBatch(tsql::Session& session, const QString& batch, const QString& expected) {
    compare(batch, run(session, batch), expected);
}

void checkRow(tsql::Session& session) {
    QFETCH(QString, batch);
    QFETCH(QString, expected);
    checkBatch(session, batch, expected);
}

void checkRowScript(Start start) {
    QFETCH(QString, batch);
    QFETCH(QString, expected);
    compare(batch, runScript(batch, start), expected);
}

} // namespace tsqltest

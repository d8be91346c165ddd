#include "CaseRunner.h"

#include "EngineTestSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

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
    if (actual == expected)
        return;
    const QStringList want = expected.split('\n');
    const QStringList got = actual.split('\n');
    qsizetype line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    const QString wantLine = line < want.size() ? want[line] : QStringLiteral("(no more lines)");
    const QString gotLine = line < got.size() ? got[line] : QStringLiteral("(no more lines)");
    const auto column = std::ranges::mismatch(wantLine, gotLine).in1 - wantLine.begin();
    // One pass of arg(): a batch may hold "%1" of its own.
    const QString message =
        QStringLiteral("batch:\n%1\nfirst difference in line %2, column %3:\n"
                       "  expected: %4\n  actual:   %5\nexpected in full:\n%6\nactual in full:\n%7")
            .arg(batch, QString::number(line + 1), QString::number(column + 1), wantLine, gotLine, expected,
                 actual);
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

#include "TextDifference.h"

#include <algorithm>

namespace textdiff {

namespace {

// A line as shown in a message: its end-of-line and tab characters made visible.
QString shown(QString line) {
    line.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QStringLiteral("«") + line + QStringLiteral("»");
}

QString firstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

QString firstDifference(const QString& expected, const QString& actual) {
    if (expected == actual)
        return {};
    const QStringList expectedLines = expected.split(QLatin1Char('\n'));
    const QStringList actualLines = actual.split(QLatin1Char('\n'));
    for (qsizetype line = 0;; ++line) {
        if (line >= expectedLines.size() || line >= actualLines.size()) {
            // Split texts that differ always differ within the shorter one's lines; this is a
            // guard, not a case.
            return QStringLiteral("line %1: the texts end differently").arg(line + 1);
        }
        const QString& want = expectedLines[line];
        const QString& got = actualLines[line];
        const bool lastOfExpected = line + 1 == expectedLines.size();
        const bool lastOfActual = line + 1 == actualLines.size();
        if (want == got && lastOfExpected == lastOfActual)
            continue;
        qsizetype column = 0;
        while (column < want.size() && column < got.size() && want[column] == got[column])
            ++column;
        QString message = QStringLiteral("line %1, column %2: expected %3 actual %4")
                              .arg(line + 1)
                              .arg(column + 1)
                              .arg(shown(want), shown(got));
        if (want == got)
            message += lastOfExpected ? QStringLiteral(" (the actual text goes on after it)")
                                      : QStringLiteral(" (the actual text ends here)");
        return message;
    }
}

QString firstDifference(const QStringList& expected, const QStringList& actual) {
    const qsizetype common = std::min(expected.size(), actual.size());
    for (qsizetype batch = 0; batch < common; ++batch) {
        const QString difference = firstDifference(expected[batch], actual[batch]);
        if (!difference.isEmpty())
            return QStringLiteral("batch %1 of %2: %3").arg(batch + 1).arg(expected.size()).arg(difference);
    }
    if (expected.size() > common)
        return QStringLiteral("batch %1 of %2 is missing: expected %3 (first line)")
            .arg(common + 1)
            .arg(expected.size())
            .arg(shown(firstLine(expected[common])));
    if (actual.size() > common)
        return QStringLiteral("%1 batches expected, actual batch %2 is extra: %3 (first line)")
            .arg(expected.size())
            .arg(common + 1)
            .arg(shown(firstLine(actual[common])));
    return {};
}

} // namespace textdiff

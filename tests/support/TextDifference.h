// Where two statement texts first differ, told as the line and column of the first differing
// character with both lines in full, so that a failing comparison of long batches shows what
// changed instead of a cut-off prefix.
#pragma once

#include <QString>
#include <QStringList>

namespace textdiff {

// "line N, column M: expected «…» actual «…»" for the first differing line (lines end at LF;
// CR and tab are shown as \r and \t), or an empty string when the texts are equal.
QString firstDifference(const QString& expected, const QString& actual);

// The same for lists of batches, in order: "batch N of M: " followed by the batch's first
// difference, or what is missing or extra when one list is longer; empty when they are equal.
QString firstDifference(const QStringList& expected, const QStringList& actual);

} // namespace textdiff

// Fails the test with the first difference when the texts (or lists of texts) differ.
#define COMPARE_TEXT(actual, expected)                                                                       \
    do {                                                                                                     \
        const QString textDifference_ = textdiff::firstDifference(expected, actual);                         \
        QVERIFY2(textDifference_.isEmpty(), qPrintable(textDifference_));                                    \
    } while (false)

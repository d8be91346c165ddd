// The text of a PDF file as poppler's pdftotext reads it, each line with its blanks removed
// (pdftotext guesses blanks from the distances between glyphs), so that a test compares what a
// reader of the file gets rather than how Qt spaced it.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <stdexcept>

inline QString WithoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("[ \\t]+")));
}

inline QString PdfText(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("pdftotext failed on " + pdfFile.toStdString() + ": " +
                                 process.readAllStandardError().toStdString() +
                                 process.errorString().toStdString());
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    return WithoutBlanks(text);
}

// What the write-pass benches share beside the test host and database of tests/support: a
// presenter that answers OK and notes when a pass reports, and the time a pass took.
#pragma once

#include "ui/Application.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

// Answers every message box with OK. The first message after a confirmation is the pass's
// report: its text, and the moment it came.
class AnsweringPresenter : public MessagePresenter {
public:
    int Show(QWidget* owner, const UnicodeString& text, const UnicodeString& caption, int flags) override;

    QString LastText;
    std::function<void()> OnReport; // called at each message that is not a confirmation
};

inline double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A message presenter for tests: records every message box and answers from a script.
#pragma once

#include "ui/Application.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

struct ShownMessage {
    QString text;
    QString caption;
    int flags;
};

class RecordingPresenter : public MessagePresenter {
public:
    int Show(QWidget* owner, const UnicodeString& text, const UnicodeString& caption, int flags) override;

    // Answers given to the next message boxes, in order; IDOK once the script runs out.
    void Answer(int answer) { answers_.push_back(answer); }
    const std::vector<ShownMessage>& Messages() const { return messages_; }
    QStringList Texts() const;
    void Clear() { messages_.clear(); }

private:
    std::vector<ShownMessage> messages_;
    std::deque<int> answers_;
};

// Installs a fresh recording presenter for the lifetime of this object.
class PresenterScope {
public:
    PresenterScope() : presenter_(std::make_shared<RecordingPresenter>()) {
        TApplication::SetPresenter(presenter_);
    }
    ~PresenterScope() { TApplication::SetPresenter(nullptr); }
    RecordingPresenter* operator->() const { return presenter_.get(); }
    RecordingPresenter& operator*() const { return *presenter_; }

private:
    std::shared_ptr<RecordingPresenter> presenter_;
};

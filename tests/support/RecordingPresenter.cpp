#include "RecordingPresenter.h"

#include "core/QtText.h"

int RecordingPresenter::Show(QWidget*, const UnicodeString& text, const UnicodeString& caption, int flags) {
    messages_.push_back({toQString(text), toQString(caption), flags});
    if (answers_.empty())
        return IDOK;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

QStringList RecordingPresenter::Texts() const {
    QStringList texts;
    for (const ShownMessage& message : messages_)
        texts << message.text;
    return texts;
}

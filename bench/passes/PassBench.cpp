#include "PassBench.h"

#include "core/QtText.h"

int AnsweringPresenter::Show(QWidget*, const UnicodeString& text, const UnicodeString&, int flags) {
    LastText = toQString(text);
    if ((flags & 0x0F) != MB_OKCANCEL && OnReport)
        OnReport();
    return IDOK;
}

#include "Screen.h"

#include <algorithm>

void TScreen::AddForm(TForm* form) {
    if (!Contains(form))
        forms_.push_back(form);
}

void TScreen::RemoveForm(TForm* form) {
    std::erase(forms_, form);
}

bool TScreen::Contains(const TForm* form) const {
    return std::find(forms_.begin(), forms_.end(), form) != forms_.end();
}

// The screen object: the list of forms that exist. Each binary has its own; a form
// registers with the screen object its creator passes.
#pragma once

#include <vector>

class TForm;

class TScreen {
public:
    TScreen() = default;
    TScreen(const TScreen&) = delete;
    TScreen& operator=(const TScreen&) = delete;
    virtual ~TScreen() = default;

    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TForm* Forms(int index) const { return forms_.at(static_cast<std::size_t>(index)); }
    bool Contains(const TForm* form) const;

private:
    std::vector<TForm*> forms_;
};

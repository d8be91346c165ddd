// String lists: the abstract TStrings, filled by the module through its interface,
// and the ordinary list TStringList.
#pragma once

#include "UnicodeString.h"

#include <vector>

class TStrings {
public:
    virtual ~TStrings() = default;
    virtual void Clear() = 0;
    virtual int Add(const UnicodeString& line) = 0;
    virtual int Count() const = 0;
    virtual UnicodeString Strings(int index) const = 0;

    // The lines, each followed by CR LF.
    UnicodeString Text() const;
};

class TStringList : public TStrings {
public:
    void Clear() override { lines_.clear(); }
    int Add(const UnicodeString& line) override {
        lines_.push_back(line);
        return static_cast<int>(lines_.size()) - 1;
    }
    int Count() const override { return static_cast<int>(lines_.size()); }
    UnicodeString Strings(int index) const override;

private:
    std::vector<UnicodeString> lines_;
};

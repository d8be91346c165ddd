#include "Strings.h"

#include "Exception.h"

#include <string>

UnicodeString TStrings::Text() const {
    std::u16string text;
    for (int i = 0; i < Count(); ++i) {
        text.append(Strings(i).view());
        text.append(u"\r\n");
    }
    return UnicodeString(std::u16string_view(text));
}

UnicodeString TStringList::Strings(int index) const {
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return lines_[static_cast<std::size_t>(index)];
}

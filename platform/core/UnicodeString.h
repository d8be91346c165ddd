// UTF-16 and 8-bit strings of the class library: reference-counted, one pointer wide.
#pragma once

#include "RefString.h"

#include <string>
#include <string_view>

// Reference-counted UTF-16 text.
class UnicodeString : public RefString<char16_t> {
public:
    using RefString::RefString;
    UnicodeString() noexcept = default;
    UnicodeString(const RefString& other) noexcept : RefString(other) {}
    // From UTF-8 text.
    UnicodeString(const char* utf8)
        : UnicodeString(FromUtf8(utf8 ? std::string_view(utf8) : std::string_view())) {}
    UnicodeString(const std::string& utf8) : UnicodeString(FromUtf8(utf8)) {}

    static UnicodeString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;
};
static_assert(sizeof(UnicodeString) == sizeof(void*), "UnicodeString is one pointer wide");

// Reference-counted 8-bit text; this platform keeps it in UTF-8.
class AnsiString : public RefString<char> {
public:
    using RefString::RefString;
    AnsiString() noexcept = default;
    AnsiString(const RefString& other) noexcept : RefString(other) {}
    AnsiString(const std::string& text) : RefString(std::string_view(text)) {}
    std::string ToStdString() const { return std::string(view()); }
};
static_assert(sizeof(AnsiString) == sizeof(void*), "AnsiString is one pointer wide");

// The text between single quotes with every inner single quote doubled: an SQL string literal.
UnicodeString QuotedStr(const UnicodeString& text);

/*
 * Checks that text is a bare integer or a bare decimal number with anchored regular expressions
 * and returns it unchanged, raising EConvertError otherwise. Subtrahend wraps a negative number in
 * parentheses.
 */
#include "BareValue.h"

#include "core/Exception.h"
#include "core/QtText.h"

#include <QRegularExpression>

namespace {

UnicodeString checked(const UnicodeString& text, const UnicodeString& what,
                      const QRegularExpression& pattern) {
    if (!pattern.match(toQString(text)).hasMatch())
        throw EConvertError(what + UnicodeString(u"不是数字：") + QuotedStr(text));
    return text;
}

} // namespace

UnicodeString BareInteger(const UnicodeString& text, const UnicodeString& what) {
    // \A and \z anchor the whole text, so a trailing newline or a second line fails the match.
    static const QRegularExpression integer(QStringLiteral("\\A-?[0-9]+\\z"));
    return checked(text, what, integer);
}

UnicodeString BareAmount(const UnicodeString& text, const UnicodeString& what) {
    static const QRegularExpression amount(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
    return checked(text, what, amount);
}

UnicodeString Subtrahend(const UnicodeString& number) {
    if (number.view().starts_with(u'-'))
        return UnicodeString(u"(") + number + UnicodeString(u")");
    return number;
}

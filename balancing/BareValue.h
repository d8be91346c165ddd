// Values that enter a statement bare, unquoted: checked to be numbers first, so that no text
// read from a row can change what the statement does.
#pragma once

#include "core/UnicodeString.h"

// The text itself when it is a whole number (digits, an optional leading minus sign);
// otherwise raises EConvertError naming what the value is and the text.
UnicodeString BareInteger(const UnicodeString& text, const UnicodeString& what);

// The text itself when it is a plain decimal number (digits, an optional leading minus sign,
// an optional fraction after "."); otherwise raises EConvertError as BareInteger does.
UnicodeString BareAmount(const UnicodeString& text, const UnicodeString& what);

// A number that follows a minus sign in a statement: a negative one is put in parentheses,
// so that the two minus signs do not start a comment ("x--5" would end the statement there).
UnicodeString Subtrahend(const UnicodeString& number);

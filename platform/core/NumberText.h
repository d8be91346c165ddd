// Number and date texts as the user interface writes them.
#pragma once

#include "UnicodeString.h"

class QLocale;

// General number format: up to 15 significant digits, no thousands separator, no trailing
// zeros, the decimal separator of the given locale (the default locale when none is given)
// only when there is a fractional part; scientific notation only for very large or small values.
UnicodeString FloatToStr(double value);
UnicodeString FloatToStr(double value, const QLocale& locale);

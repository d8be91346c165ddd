// The class library's error classes. Exception is the general class from which the
// database and resource errors derive; code that wraps "the framework's errors" catches
// Exception and lets everything else pass.
#pragma once

#include "UnicodeString.h"

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(const UnicodeString& message) : message_(message), utf8_(message.ToUtf8()) {}
    explicit Exception(const char* utf8) : Exception(UnicodeString(utf8)) {}
    explicit Exception(const std::string& utf8) : Exception(UnicodeString(utf8)) {}

    const UnicodeString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    UnicodeString message_;
    std::string utf8_;
};

// A failure reported by a database: the server's text, and its native error number when known.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const UnicodeString& message, int nativeError = 0)
        : Exception(message), nativeError_(nativeError) {}
    int NativeError() const noexcept { return nativeError_; }

private:
    int nativeError_;
};

// The query was opened on a statement that returned no result set.
class ENoResultSet : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A named resource of the module's own file is missing.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// A value could not be converted (text to number, number to date, ...).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An operation was asked of an object in a state that does not allow it.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

#pragma once
// The failures of the program. Every failure is an exception derived from
// Exception; one that an operation does not catch ends the event handler it
// arose in and reaches the application's default error box, which shows
// Message() followed by a full stop.
#include <stdexcept>
#include <string>

namespace wallturn::core {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A run-time input/output failure carrying the system error code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// The run-time's text for an I/O error code ("File not found", "I/O error 42").
std::string IOErrorMessage(int code);

// A text that does not read as an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A picture file whose content or kind cannot be loaded.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Stream failures: a file that cannot be opened, a file shorter than it must be.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

} // namespace wallturn::core

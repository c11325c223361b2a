/*
 * Turns an I/O error code into message text, falling back to the bare number when the platform has
 * none.
 */
#include "core/errors.h"

#include "platform/common/error_codes.h"

namespace wallturn::core {

std::string IOErrorMessage(int code)
{
    if (const char* text = platform::errors::RunTimeErrorText(code)) return text;
    return "I/O error " + std::to_string(code);
}

EInOutError::EInOutError(int code) : Exception(IOErrorMessage(code)), code_(code) {}

} // namespace wallturn::core

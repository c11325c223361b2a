/*
 * Turns a run-time error number into a fixed English text, or null for a number without one, so
 * callers must check before using it.
 */
#include "platform/common/error_codes.h"

namespace wallturn::platform::errors {

const char* RunTimeErrorText(int code)
{
    switch (code) {
    case FileNotFound: return "File not found";
    case PathNotFound: return "Invalid filename";
    case TooManyOpenFiles: return "Too many open files";
    case AccessDenied: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return nullptr;
    }
}

} // namespace wallturn::platform::errors

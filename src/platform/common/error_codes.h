#pragma once
// The system error codes the program reports, by their Windows numbers on
// every system, and the run-time's one table of texts for them.
namespace wallturn::platform::errors {

inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
// What the Windows program sees for a drive that fails or is not ready.
inline constexpr int DeviceNotReady = 21;

// The run-time's text for an I/O error code ("File not found"), or null for
// a code the table gives no text of its own (reported by its number).
const char* RunTimeErrorText(int code);

} // namespace wallturn::platform::errors

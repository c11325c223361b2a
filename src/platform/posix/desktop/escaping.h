#pragma once
// The quoting each receiver of a file name needs, so that no byte of a name
// can change what a command, a settings value or a script does.
#include <optional>
#include <string>
#include <string_view>

namespace wallturn::platform::desktop {

// What GSettings and D-Bus strings may hold: well-formed UTF-8 (no
// overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// "file://" followed by `absolutePath` with every byte other than an RFC 3986
// unreserved character or '/' percent-encoded (upper-case hex digits).
std::string FileUri(std::string_view absolutePath);

// `text` as a double-quoted JavaScript string literal built from printable
// ASCII and \uXXXX escapes only, so that it reads the same in every engine and
// encoding and cannot end the literal early. Bytes that are not UTF-8 become
// U+FFFD.
std::string JavaScriptString(std::string_view text);

// `absolutePath` as one word of a sway command, such that sway's command
// parser (split at ';' ',' and blanks, quotes, '$' variables) and the shell
// word expansion sway runs on a background file both hand back exactly the
// path, with nothing expanded or run. A path that is not absolute or holds
// control characters has no such word.
std::optional<std::string> SwayCommandWord(std::string_view absolutePath);

} // namespace wallturn::platform::desktop

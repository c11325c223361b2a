#pragma once
// The text side of the profile files: finding one value in an INI text and
// producing the text with one value changed. Pure functions over bytes, no
// file access, so any input can be thrown at them.
//
// The syntax is the one of the Windows profile service:
// - a line ends at CR, LF or CRLF; a UTF-8 byte-order mark at the very start
//   is skipped;
// - blanks and tabs at the start of a line and around names and values do not
//   count;
// - "[name]" opens a section (the name ends at the first ']', anything after
//   it is ignored); a line that starts with '[' but has no ']' is ignored;
// - a line that starts with ';' is a comment ('#' is an ordinary character,
//   so "#x=1" is the key "#x");
// - "name=value" is a key; the name ends at the first '='. A line inside a
//   section without any '=' (or with nothing before it) is no key: it can
//   neither be read nor written, and is kept as it is. Treating it as a key
//   with an empty value would let a stray word shadow a real "word=..." line
//   further down;
// - section and key names match without regard to ASCII letter case; only the
//   first section of a name is looked at, and in it only the first key of a
//   name, so reads and writes always meet the same line;
// - a value ends at a NUL byte; one pair of matching quotes (" or ') around
//   it is removed.
#include <optional>
#include <string>
#include <string_view>

namespace wallturn::platform {

// The value of `key` in `section`, cut to ProfileService::MaxValueLength
// bytes, or
// nothing when the section or the key is missing. Names are taken without the
// blanks around them; a name that could not be written is never found.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// Whether `text` holds a CR, LF or NUL byte. None of them may be stored in a
// section, key or value: each would end the entry's line early and add lines
// to the file (or cut it short, for the system's C strings).
bool HoldsLineBreakOrNul(std::string_view text);

// Whether a write of these names and value can be stored without changing
// the meaning of other lines: no CR, LF or NUL anywhere, no ']' in the
// section, no '=' in the key, a key not starting with '[' or ';', and
// neither name empty (blanks around names do not count).
bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value);

// `text` with `key` in `section` set to `value`, every other byte kept:
// - an existing key keeps its name and the blanks after its '=' (unless the
//   value starts with blanks of its own); only what follows is replaced;
// - a missing key is added after the last line of its section that is
//   neither blank nor a comment (so a comment that introduces the next
//   section stays with it), ended like that line;
// - a missing section is added at the end, after a line break if the text
//   does not end with one.
// New line breaks follow the text's first one (CRLF, LF or CR; LF for a text
// without any). The value is stored as given, without quotes. Nothing when
// IsStorableEntry refuses the entry.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

} // namespace wallturn::platform

#pragma once
// A report for standard error is one line of readable length, whatever a
// peer put into it: a desktop's error text can run to megabytes and hold
// line breaks of its own.
#include <cstddef>
#include <string>
#include <string_view>

namespace wallturn::platform {

// The longest line a report takes, in bytes.
inline constexpr std::size_t MaxReportLine = 1000;

// `text` as one line: control characters (line breaks among them) become
// spaces, and a longer text keeps its start and its end (where a report
// says what was done instead), with the number of bytes left out between.
// A cut never splits a UTF-8 character.
std::string ReportLine(std::string_view text);

} // namespace wallturn::platform

#include "platform/common/report_line.h"

namespace wallturn::platform {
namespace {

// What the end of a report keeps: its last words, which say what was done.
constexpr std::size_t KeptEnd = 200;

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of `text` of at most `size` bytes that ends between
// two characters.
std::size_t StartOf(std::string_view text, std::size_t size)
{
    while (size > 0 && size < text.size() && Continues(text[size])) --size;
    return size;
}

// Where the longest end of `text` of at most `size` bytes begins, between
// two characters.
std::size_t EndOf(std::string_view text, std::size_t size)
{
    std::size_t from = text.size() - size;
    while (from < text.size() && Continues(text[from])) ++from;
    return from;
}

} // namespace

std::string ReportLine(std::string_view text)
{
    std::string line;
    if (text.size() <= MaxReportLine) {
        line = text;
    } else {
        const std::size_t end = EndOf(text, KeptEnd);
        // The gap's length depends on the number it gives: room is left for
        // the longest.
        constexpr std::string_view LongestGap = " [... 18446744073709551615 bytes left out ...] ";
        const std::size_t start = StartOf(text, MaxReportLine - KeptEnd - LongestGap.size());
        line.append(text.substr(0, start))
            .append(" [... " + std::to_string(end - start) + " bytes left out ...] ")
            .append(text.substr(end));
    }
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

} // namespace wallturn::platform

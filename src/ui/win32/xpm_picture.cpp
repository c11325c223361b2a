/*
 * Turns the strings of an XPM array into rows of 32-bit pixels in one forward pass. ReadXpm checks
 * the header's four numbers and the count of lines first, then fills a map from character key to
 * pixel value through ParseColour, then looks up the key of each pixel in that map. The first
 * thing that does not fit ends the reading with nothing, so a caller never gets a half-filled
 * picture.
 */
#include "ui/win32/xpm_picture.h"

#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/common/hex_digit.h"

namespace wallturn::ui {

namespace {

// Large enough for every picture of the program, small enough that a broken
// header cannot ask for much memory.
constexpr int MaxSide = 1024;
constexpr int MaxCharsPerPixel = 2;

using platform::HexDigit;

// "None" is transparent, "#RRGGBB" opaque; any other colour is no colour
// of the program's pictures (a name would need the X11 colour table).
std::optional<std::uint32_t> ParseColour(std::string_view value)
{
    // This 0 is a found colour with zero alpha, not the empty result that refuses the picture.
    if (value == "None" || value == "none") return 0;
    if (value.size() != 7 || value[0] != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const int digit = HexDigit(value[i]);
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "#1A2B3C" grows from 0x1 to 0x1A to
        // 0x1A2 and ends as 0x1A2B3C, which the return makes 0xFF1A2B3C.
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return 0xFF000000u | rgb;
}

} // namespace

std::optional<XpmPicture> ReadXpm(std::span<const char* const> lines)
{
    if (lines.empty() || lines[0] == nullptr) return std::nullopt;
    std::istringstream header(lines[0]);
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
    if (!(header >> width >> height >> colours >> charsPerPixel)) return std::nullopt;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide || colours < 1 || charsPerPixel < 1 ||
        charsPerPixel > MaxCharsPerPixel)
        return std::nullopt;
    const auto cpp = static_cast<std::size_t>(charsPerPixel);
    // Keeps every later index into lines in range: 3 colours and 16 rows need 20 lines, the last
    // row at index 19. Further lines are ignored.
    if (lines.size() < 1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(height))
        return std::nullopt;

    // The transparent comparison lets find take a string_view, so no string is built for each
    // pixel.
    std::map<std::string, std::uint32_t, std::less<>> palette;
    for (int i = 0; i < colours; ++i) {
        const char* line = lines[1 + static_cast<std::size_t>(i)];
        if (line == nullptr) return std::nullopt;
        const std::string_view text(line);
        if (text.size() < cpp) return std::nullopt;
        // "<chars> c <colour>": the key may itself be blanks.
        std::istringstream rest{std::string(text.substr(cpp))};
        std::string kind, value;
        if (!(rest >> kind >> value) || kind != "c") return std::nullopt;
        const std::optional<std::uint32_t> colour = ParseColour(value);
        if (!colour) return std::nullopt;
        // A key listed twice keeps its later colour.
        palette[std::string(text.substr(0, cpp))] = *colour;
    }

    XpmPicture picture{width, height, {}};
    picture.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const char* line = lines[1 + static_cast<std::size_t>(colours) + static_cast<std::size_t>(y)];
        if (line == nullptr) return std::nullopt;
        const std::string_view row(line);
        // A longer row's tail is ignored. With 2 characters a pixel and a width of 16, a row needs
        // 32 characters, and x = 3 reads those at 6 and 7.
        if (row.size() < cpp * static_cast<std::size_t>(width)) return std::nullopt;
        for (int x = 0; x < width; ++x) {
            const auto found = palette.find(row.substr(cpp * static_cast<std::size_t>(x), cpp));
            if (found == palette.end()) return std::nullopt;
            picture.pixels.push_back(found->second);
        }
    }
    return picture;
}

} // namespace wallturn::ui

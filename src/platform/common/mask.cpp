/*
 * Turns mask strings into sets of picture kinds and back. SplitMask cuts a mask into patterns,
 * which UsableMask needs to tell whether a stored mask names anything. KindsOfMask tests each
 * pattern against "*.<extension>" of every kind. In the other direction, PatternsOf builds both
 * the lower-case mask and the upper-case dialog patterns.
 */
#include "platform/common/mask.h"

#include <vector>

#include "platform/profile_service.h"

namespace wallturn::platform {

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether some name matches both wildcard patterns. Walks the pairs of
// places the two patterns can have reached after the same name: a star may
// match nothing (its pattern moves on alone), and one character more moves
// on both, where the two can take the same character (a star stays put).
bool PatternsMeet(std::string_view a, std::string_view b)
{
    // One more than the length, because a place can also be the pattern's end.
    const std::size_t width = b.size() + 1;
    std::vector<char> seen((a.size() + 1) * width, 0);
    std::vector<std::pair<std::size_t, std::size_t>> todo{{0, 0}};
    seen[0] = 1;
    const auto reach = [&](std::size_t i, std::size_t j) {
        // Two stars facing each other lead back to their own pair; without this mark the walk
        // would never end.
        if (seen[i * width + j]) return;
        seen[i * width + j] = 1;
        todo.emplace_back(i, j);
    };
    while (!todo.empty()) {
        const auto [i, j] = todo.back();
        todo.pop_back();
        if (i == a.size() && j == b.size()) return true;
        if (i < a.size() && a[i] == '*') reach(i + 1, j);
        if (j < b.size() && b[j] == '*') reach(i, j + 1);
        // A used-up pattern takes no further character; only stars left in the other, skipped
        // above, can still bring both to their ends.
        if (i == a.size() || j == b.size()) continue;
        const bool aAny = a[i] == '*' || a[i] == '?';
        const bool bAny = b[j] == '*' || b[j] == '?';
        if (aAny || bAny || FoldAscii(a[i]) == FoldAscii(b[j]))
            reach(a[i] == '*' ? i : i + 1, b[j] == '*' ? j : j + 1);
    }
    return false;
}

bool PatternShows(std::string_view pattern, picture::Kind kind)
{
    // Two patterns are compared, not a name with one: "photo*" shows bitmaps because "photo.bmp"
    // would match both it and "*.bmp".
    for (const std::string_view extension : picture::ExtensionsOf(kind))
        if (PatternsMeet(pattern, "*." + std::string(extension))) return true;
    return false;
}

} // namespace

std::vector<std::string> SplitMask(std::string_view mask)
{
    std::vector<std::string> patterns;
    std::size_t start = 0;
    // After the last pattern `start` is size + 1, which ends the loop; a trailing ';' gives one
    // more round with nothing to add.
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        if (end > start) patterns.emplace_back(mask.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

std::string UsableMask(std::string stored)
{
    // Blanks are not trimmed, so a mask of one blank counts as a pattern and is kept.
    if (SplitMask(stored).empty() || stored.size() >= ProfileService::MaxValueLength) return std::string(BitmapMask);
    return stored;
}

picture::Kinds KindsOfMask(std::string_view mask)
{
    picture::Kinds kinds;
    for (const std::string& pattern : SplitMask(mask))
        for (const picture::Kind kind : picture::EveryKind)
            if (PatternShows(pattern, kind)) kinds = kinds | kind;
    return kinds;
}

namespace {

std::string PatternsOf(picture::Kinds kinds, bool upperCase)
{
    std::string patterns;
    for (const picture::Kind kind : picture::EveryKind) {
        if (!kinds.Has(kind)) continue;
        for (const std::string_view extension : picture::ExtensionsOf(kind)) {
            // No kinds give an empty string, which UsableMask would read back as BitmapMask.
            if (!patterns.empty()) patterns += ';';
            patterns += "*.";
            for (const char c : extension)
                patterns += (upperCase && c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return patterns;
}

} // namespace

std::string MaskOfKinds(picture::Kinds kinds) { return PatternsOf(kinds, false); }

std::string DialogPatterns(picture::Kinds kinds) { return PatternsOf(kinds, true); }

} // namespace wallturn::platform

#pragma once
// The values the settings writer stores in round n, known to the crash test
// as well, so that it can tell from a value which round wrote it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wallturn::test {

inline std::string SettingsWriterDirectory(std::int32_t round)
{
    return "/pictures/set-" + std::to_string(round) + "/";
}

inline std::string SettingsWriterImage(std::int32_t round)
{
    return "image-" + std::to_string(round) + ".bmp";
}

// The round whose value `text` is, given what comes before and after the
// number; nothing when `text` is not of that form.
inline std::optional<std::int32_t> SettingsWriterRound(std::string_view text, std::string_view before,
                                                       std::string_view after)
{
    if (text.size() <= before.size() + after.size() || !text.starts_with(before) || !text.ends_with(after))
        return std::nullopt;
    const std::string_view digits = text.substr(before.size(), text.size() - before.size() - after.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return static_cast<std::int32_t>(std::stol(std::string(digits)));
}

} // namespace wallturn::test

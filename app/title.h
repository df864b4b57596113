// The application's title when none is set: the executable's file name
// without its folder and without its last extension.
#pragma once

#include <string_view>

// "/opt/x/tool.old" gives "tool", "tool.old.exe" gives "tool.old", a name
// without a dot is used whole. On Windows "\" and ":" separate folders too.
constexpr std::string_view TitleFromExeName(std::string_view path) noexcept
{
#ifdef _WIN32
    constexpr std::string_view separators = "/\\:";
#else
    constexpr std::string_view separators = "/";
#endif
    if (const auto slash = path.find_last_of(separators); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const auto dot = path.rfind('.'); dot != std::string_view::npos)
        path = path.substr(0, dot);
    return path;
}

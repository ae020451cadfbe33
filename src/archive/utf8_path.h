#pragma once
// Paths as the program's strings hold them and as the file system takes them. On
// Windows a string path is UTF-8 text (the command line is read as UTF-16 and turned
// into UTF-8 once) and std::filesystem takes it as such; elsewhere a path is the
// native bytes, unchanged both ways.

// Std
#include <filesystem>
#include <string>
#include <string_view>

namespace ortin {

inline std::filesystem::path PathFromUtf8(std::string_view text)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

inline std::string Utf8OfPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace ortin

#include "full_path.h"

#include "utf8_path.h"

// Std
#include <filesystem>

namespace ortin {

std::string FullPath(std::string_view path, std::string_view currentDirectory)
{
    std::filesystem::path full = PathFromUtf8(path);
    if (!full.is_absolute())
        full = PathFromUtf8(currentDirectory) / full;
    return Utf8OfPath(full.lexically_normal());
}

}  // namespace ortin

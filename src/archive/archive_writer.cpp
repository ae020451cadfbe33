/*
 * Writes a byte span to disk in one truncating binary write, closing before the check so that a
 * failed flush counts too.
 */
#include "archive_writer.h"

#include "utf8_path.h"

// Std
#include <fstream>

namespace ortin {

bool WriteArchiveFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace ortin

#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/cp1251.h"

namespace tavrelo {

// The window texts are written in UTF-8 in the source. Captions go straight to Qt; texts that
// travel through the program (messages, list lines) are Windows-1251 like all text inside it.
inline QString Ui(const char* utf8) { return QString::fromUtf8(utf8); }
inline std::string Cp(const char* utf8) { return Utf8ToCp1251(utf8); }

// A path in Windows-1251, as messages and labels show it.
inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace tavrelo

/*
 * Appends a default suffix to an extension-less save path, and lets the several-files dialog fall
 * back to the one-file dialog, returning its choice as a list.
 */
#include "platform/qt/ui_services.h"

namespace tavrelo {

std::filesystem::path WithDefaultSuffix(const std::filesystem::path& path,
                                        std::string_view suffix) {
    // An empty file name, as in "dir/", is returned unchanged rather than gaining a suffix.
    if (suffix.empty() || path.filename().empty() || path.has_extension()) return path;
    std::filesystem::path out = path;
    out += ".";
    out += std::string(suffix);
    return out;
}

std::vector<std::filesystem::path> UiServices::ChooseOpenFiles(std::string_view filter) {
    std::optional<std::filesystem::path> one = ChooseOpenFile(filter);
    if (!one) return {};
    return {std::move(*one)};
}

}  // namespace tavrelo

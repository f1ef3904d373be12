#include "archive/archive_target.h"

namespace tavrelo::archive {

bool IsPostgresTarget(std::string_view target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::string DisplayTarget(std::string_view target) {
    std::string shown(target);
    if (!IsPostgresTarget(target)) return shown;
    // The user information ends at the last "@" before the host part.
    const std::size_t scheme_end = shown.find("://") + 3;
    const std::size_t host_end = shown.find_first_of("/?", scheme_end);
    const std::size_t at = shown.rfind('@', host_end == std::string::npos ? shown.npos : host_end);
    if (at != std::string::npos && at >= scheme_end) {
        const std::size_t colon = shown.find(':', scheme_end);
        if (colon != std::string::npos && colon < at) {
            shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // A password may also come as a parameter.
    for (std::size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&')) continue;
        const std::size_t value = key + 9;
        const std::size_t end = shown.find('&', value);
        shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
    }
    return shown;
}

}  // namespace tavrelo::archive

/*
 * Reads and rewrites single entries of INI text, comparing section and key names without case as
 * Windows-1251. FindIniValue and SetIniValue both split the text into lines that keep their own
 * line ends, then Locate finds the key in the sections of the given name. SetIniValue copies every
 * other line byte for byte, so comments, spacing and line ends survive a write. ReadIniString and
 * WriteIniString wrap these around a file on disk, and ReadIniString falls back on a missing or
 * unreadable file.
 */
#include "platform/ini/ini_file.h"

#include <system_error>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"

namespace tavrelo {
namespace {

// Upper and lower case of the Windows-1251 letters outside the two Cyrillic blocks.
constexpr unsigned char kUpperLower[][2] = {
    {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
    {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
    {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
};

// Maps an upper-case letter to lower case: 'Q' becomes 'q', a byte in 0xC0..0xDF moves up by 0x20,
// and other letters go through kUpperLower. Any other byte, lower-case ones included, stays as it
// is.
unsigned char FoldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<unsigned char>(u + ('a' - 'A'));
    if (u >= 0xC0 && u <= 0xDF) return static_cast<unsigned char>(u + 0x20);
    for (const auto& pair : kUpperLower) {
        if (u == pair[0]) return pair[1];
    }
    return u;
}

// Different lengths never match, since each byte folds to exactly one byte.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

// Strips only spaces and tabs from both ends; an all-blank text gives an empty view.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the text, without its line end.
struct Line {
    std::string_view body;
    std::string_view end;  // "\r\n", "\n" or empty for a last line without one
};

// Cuts at each '\n' and moves a '\r' just before it into the line end, so "a\r\nb" gives {"a",
// "\r\n"} and {"b", ""}. A text ending in a line end gets no empty last line, and an empty text
// gives no lines at all. The views point into `text`, which must outlive them.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        std::string_view body = text.substr(0, nl);
        std::string_view end = text.substr(nl, 1);
        if (!body.empty() && body.back() == '\r') {
            body.remove_suffix(1);
            end = text.substr(nl - 1, 2);
        }
        lines.push_back({body, end});
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view body) {
    const std::string_view t = Trim(body);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Text after ']' is ignored and spaces inside the brackets are dropped, so "[ Main ] x" names
    // "Main" and "[]" names an empty section.
    return Trim(t.substr(1, close - 1));
}

bool IsComment(std::string_view body) {
    const std::string_view t = Trim(body);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// The key of a "key=value" line, or nothing for any other line.
std::optional<std::string_view> KeyName(std::string_view body) {
    // Comment lines are skipped even when they hold '=', so a commented-out entry is never found
    // or rewritten.
    if (IsComment(body)) return std::nullopt;
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so "a=b=c" has key "a"; an empty key is possible.
    return Trim(body.substr(0, eq));
}

// Called only on lines that KeyName accepted, so the '=' is there. Surrounding double quotes are
// stripped once: ` k = "a b" ` gives a b.
std::string_view ValueOf(std::string_view body) {
    std::string_view v = Trim(body.substr(body.find('=') + 1));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

// Where an entry is, or would go, in the lines.
struct Place {
    std::optional<std::size_t> entry;           // the line holding the key
    std::optional<std::size_t> section_header;  // the first line "[section]"
    std::size_t section_last = 0;               // last key or header line of that section
};

// section_header and section_last follow only the first section of the wanted name, which is where
// SetIniValue inserts a new key. The key is still searched in every section of that name, and the
// first hit ends the walk. Comments, blank lines and other non-key lines never move section_last,
// so a new key goes right after the section's last key, before any comments or blank lines that
// trail it.
Place Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Place place;
    bool inside = false;
    bool in_first = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view body = lines[i].body;
        if (const auto name = SectionName(body)) {
            inside = SameName(*name, section);
            in_first = inside && !place.section_header;
            if (in_first) {
                place.section_header = i;
                place.section_last = i;
            }
            continue;
        }
        if (!inside) continue;
        const auto name = KeyName(body);
        if (!name) continue;
        if (in_first) place.section_last = i;
        if (SameName(*name, key)) {
            place.entry = i;
            return place;
        }
    }
    return place;
}

// The first line end in the text sets the style for added lines; a text with none, whether empty
// or a single line, gets "\r\n".
std::string_view LineEndOf(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        if (!line.end.empty()) return line.end;
    }
    return "\r\n";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Locate(lines, section, key);
    if (!place.entry) return std::nullopt;
    return std::string(ValueOf(lines[*place.entry].body));
}

// An existing entry is rewritten in place as key=value, unquoted and without its old spacing. A
// missing key goes after the last key of the first matching section, so "[a]\r\nx=1\r\n" with
// a/y=2 becomes "[a]\r\nx=1\r\ny=2\r\n". When no such section exists, "[section]" and the entry
// are added at the end.
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Locate(lines, section, key);
    const std::string_view eol = LineEndOf(lines);

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const auto append_line = [&](std::string_view body, std::string_view end) {
        out.append(body);
        out.append(end);
    };
    const auto append_entry = [&](std::string_view name) {
        out.append(name);
        out.push_back('=');
        out.append(value);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (place.entry && *place.entry == i) {
            // Keep the key as the file spells it.
            append_entry(*KeyName(line.body));
            out.append(line.end.empty() ? std::string_view() : line.end);
            continue;
        }
        append_line(line.body, line.end);
        if (!place.entry && place.section_header && place.section_last == i) {
            // A last line without its own end gets one first, so the new entry does not run onto
            // it.
            if (line.end.empty()) out.append(eol);
            append_entry(key);
            out.append(eol);
        }
    }
    if (!place.entry && !place.section_header) {
        // As above, a last line without an end is closed before the new section opens.
        if (!lines.empty() && lines.back().end.empty()) out.append(eol);
        out.push_back('[');
        out.append(section);
        out.push_back(']');
        out.append(eol);
        append_entry(key);
        out.append(eol);
    }
    return out;
}

std::string ReadIniString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view fallback) {
    // A missing path, or a directory, gives the fallback without trying to read.
    if (!IniFileExists(path)) return std::string(fallback);
    std::string text;
    try {
        text = ReadFile(path);
    } catch (const FileError&) {
        return std::string(fallback);
    }
    if (auto value = FindIniValue(text, section, key)) return std::move(*value);
    return std::string(fallback);
}

void WriteIniString(const std::filesystem::path& path, std::string_view section,
                    std::string_view key, std::string_view value) {
    // A missing file counts as empty text, so the first write creates it with one section and
    // entry. An exception from ReadFile leaves the existing file unwritten.
    const std::string text = IniFileExists(path) ? ReadFile(path) : std::string();
    WriteFileAtomically(path, SetIniValue(text, section, key, value));
}

bool IniFileExists(const std::filesystem::path& path) {
    std::error_code error;
    // Errors such as denied access count as absent instead of throwing.
    return std::filesystem::is_regular_file(path, error);
}

void CreateEmptyIniFile(const std::filesystem::path& path) {
    WriteFileAtomically(path, std::string_view());
}

}  // namespace tavrelo

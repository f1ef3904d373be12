/*
 * Parses and formats decimal texts with integer and string operations only. SplitDecimal is the
 * shared first step: it strips one sign, cuts at the first point and rejects any other non-digit
 * or a text with no digit at all, so "5." passes with an empty fraction while "." and "-" fail.
 * Each public function then applies its own limits to those parts.
 */
#include "common/decimal_text.h"

#include <cstdlib>

namespace tavrelo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

struct DecimalParts {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
};

// sign? digits* ("." digits*)?, with at least one digit.
std::optional<DecimalParts> SplitDecimal(std::string_view text) {
    DecimalParts parts;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    parts.whole = text.substr(0, point);
    if (point != std::string_view::npos) parts.fraction = text.substr(point + 1);
    if (!AllDigits(parts.whole) || !AllDigits(parts.fraction)) return std::nullopt;
    if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    const auto parts = SplitDecimal(text);
    if (!parts || parts->whole.empty()) return std::nullopt;
    if (parts->fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    std::string_view digits = parts->whole;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // After leading zeros are dropped, eighteen digits stay below the int64 maximum of about
    // 9.2e18, so the loop below cannot overflow.
    if (digits.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return parts->negative ? -value : value;
}

std::optional<std::string> ScaledDecimal(std::string_view text, int places) {
    const auto parts = SplitDecimal(text);
    if (!parts || places < 0) return std::nullopt;
    // All digits with the point moved `places` to the left.
    std::string digits(parts->whole);
    digits += parts->fraction;
    std::size_t point = parts->whole.size();  // digits before the point
    const auto shift = static_cast<std::size_t>(places);
    // With fewer than places+1 digits before the point, zeros go in front: ("12.5", 2) has digits
    // "125" and point 2, becomes "0125" with point 3, and then point 1 gives whole "0" and
    // fraction "125".
    if (point < shift + 1) {
        digits.insert(0, shift + 1 - point, '0');
        point = shift + 1;
    }
    point -= shift;
    std::string whole = digits.substr(0, point);
    std::string fraction = digits.substr(point);
    while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
    while (fraction.size() > shift && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() < shift) fraction.append(shift - fraction.size(), '0');
    // Keeps a zero value such as ("-0", 2) from printing as "-0.00".
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = parts->negative && !zero ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string HundredthsText(std::int64_t hundredths) {
    const bool negative = hundredths < 0;
    // Through unsigned, so that the most negative value has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths)
                                             : static_cast<std::uint64_t>(hundredths);
    const std::string cents = std::to_string(magnitude % 100);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 100);
    // Pads a one-digit remainder: -5 has magnitude 5, giving "-" then "0", ".0" and "5".
    text += cents.size() < 2 ? ".0" : ".";
    text += cents;
    return text;
}

std::optional<std::string> IsoTimestamp(std::string_view digits) {
    if (!AllDigits(digits)) return std::nullopt;
    if (digits.size() != 14 && digits.size() != 8) return std::nullopt;
    std::string out(digits.substr(0, 4));
    out.append("-").append(digits.substr(4, 2)).append("-").append(digits.substr(6, 2));
    if (digits.size() == 14) {
        out.append("T").append(digits.substr(8, 2)).append(":").append(digits.substr(10, 2));
        out.append(":").append(digits.substr(12, 2));
    }
    return out;
}

std::optional<std::int64_t> AmountHundredths(std::string_view text) {
    // SplitDecimal accepts a plus sign, so it is refused here.
    if (text.starts_with('+')) return std::nullopt;
    const auto parts = SplitDecimal(text);
    const bool point = text.find('.') != std::string_view::npos;
    // Fifteen whole digits plus two fraction digits make at most 17 digits, within int64. The
    // point check refuses "128.", which SplitDecimal lets through.
    if (!parts || parts->whole.empty() || parts->whole.size() > 15 || parts->fraction.size() > 2 ||
        (point && parts->fraction.empty())) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : parts->whole) value = value * 10 + (c - '0');
    // Appends exactly two fraction digits, with zero where one is missing: "128.5" goes 128, 1285,
    // 12850.
    for (std::size_t i = 0; i < 2; ++i) {
        value = value * 10 + (i < parts->fraction.size() ? parts->fraction[i] - '0' : 0);
    }
    return parts->negative ? -value : value;
}

}  // namespace tavrelo

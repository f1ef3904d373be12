/*
 * Resolves one document's numbers from the XML texts that ExactNumbers kept. It falls back to the
 * model's float value when no text was kept or the text does not parse as the needed form.
 */
#include "model/document_numbers.h"

#include <cmath>
#include <cstdio>

#include "common/decimal_text.h"

namespace tavrelo {
namespace {

// Formats with exactly `places` digits after the point using printf's %.*f.
std::string FloatText(double value, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return buffer;
}

}  // namespace

std::int64_t DocumentNumbers::Integer(int element, int index, std::string_view attribute,
                                      float model_value) const {
    if (const std::string* text = Text(element, index, attribute)) {
        if (const auto whole = WholeNumber(*text)) return *whole;
    }
    // Reached when no text was kept or the text is not whole, for example "1.5"; the model value
    // 2.6 rounds to 3.
    return std::llround(static_cast<double>(model_value));
}

bool DocumentNumbers::IsWhole(int element, int index, std::string_view attribute) const {
    const std::string* text = Text(element, index, attribute);
    return text == nullptr || WholeNumber(*text).has_value();
}

std::string DocumentNumbers::Scaled(int element, int index, std::string_view attribute,
                                    float model_value, int places) const {
    if (const std::string* text = Text(element, index, attribute)) {
        if (auto scaled = ScaledDecimal(*text, places)) return *scaled;
    }
    // The fallback divides the model value by 10^places in double, so a model value of 1500 with 3
    // places gives "1.500"; only the text path scales the decimal digits themselves.
    return FloatText(static_cast<double>(model_value) / std::pow(10.0, places), places);
}

}  // namespace tavrelo

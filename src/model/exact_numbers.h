#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrelo {

// The attribute texts of a response exactly as the XML wrote them, addressed the way the model
// stores the values: document index, element code and the element's index within its kind. The
// model keeps numbers as 32-bit floats, which cannot hold every amount above 167772.16; exports
// and the audit read the amounts here instead and the model only for the shape of the tape. The
// tree walk fills it as it stores the values (TreeWalk::RecordNumbers), so its addresses are the
// model's by construction: E and VD are single members of a receipt, and overwrite like them.
class ExactNumbers {
  public:
    // Records the text of an attribute, replacing what the same attribute of the same element
    // held. Names of more than 8 characters (none on the tape) and the attributes of text form
    // that carry no number (names, codes, fiscal numbers, timestamps) are not kept: a tape of
    // 100,000 documents holds millions of attributes.
    void Set(int document, int element, int index, std::string_view attribute,
             std::string_view text);

    // Keeps from now on only the attributes of the elements with these codes (all of them while
    // none is named): a reader that wants a few numbers of each document spares the walk the
    // recording of every other.
    void KeepOnly(std::vector<int> elements) { only_ = std::move(elements); }

    // The text of the attribute, or null when the XML did not write it (or it is not kept).
    const std::string* Text(int document, int element, int index, std::string_view attribute) const;

    // Drops the texts of `document`, for a caller that lets each document go once it is used.
    void Release(int document);

    bool empty() const { return documents_.empty(); }

  private:
    using Name = std::array<char, 8>;
    struct Entry {
        std::int32_t element = 0;
        std::int32_t index = 0;
        Name attribute{};
        std::string text;
    };
    static bool Before(const Entry& entry, std::int32_t element, std::int32_t index,
                       const Name& attribute) {
        if (entry.element != element) return entry.element < element;
        if (entry.index != index) return entry.index < index;
        return entry.attribute < attribute;
    }
    static bool ToName(std::string_view text, Name& name);

    // Per document, ordered by (element, index, attribute).
    std::vector<std::vector<Entry>> documents_;
    std::vector<int> only_;
};

}  // namespace tavrelo

/*
 * Keeps the raw XML text of numeric attributes for each document, so exports can print numbers as
 * written instead of through float. Each document's entries stay sorted in the order Before gives
 * by element, index and attribute name, so Set inserts and Text finds entries by binary search.
 * Release frees a document's entries after it has been rendered.
 */
#include "model/exact_numbers.h"

#include <algorithm>

namespace tavrelo {
namespace {

// Attributes of text form that hold no number anybody reads from here.
bool IsPlainText(std::string_view name) {
    // Set skips these names, so Text always returns nullptr for them.
    static constexpr std::string_view kNames[] = {"NM", "C", "CD", "FN", "TN", "ZN", "RRN", "TS"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

// Fails when the name is longer than Name holds. Otherwise it zero-fills the rest, so two names
// compare equal as whole arrays exactly when their texts are equal.
bool ExactNumbers::ToName(std::string_view text, Name& name) {
    if (text.size() > name.size()) return false;
    name.fill('\0');
    std::copy(text.begin(), text.end(), name.begin());
    return true;
}

void ExactNumbers::Set(int document, int element, int index, std::string_view attribute,
                       std::string_view text) {
    // When only_ is non-empty, attributes of elements outside it are not kept.
    if (!only_.empty() && std::find(only_.begin(), only_.end(), element) == only_.end()) return;
    Name name;
    if (document < 0 || IsPlainText(attribute) || !ToName(attribute, name)) return;
    if (documents_.size() <= static_cast<std::size_t>(document)) {
        documents_.resize(static_cast<std::size_t>(document) + 1);
    }
    auto& entries = documents_[static_cast<std::size_t>(document)];
    // The value passed to lower_bound is a placeholder; the comparator ignores it and orders each
    // entry against the key through Before, which requires the entries to be sorted by Before.
    const auto at = std::lower_bound(entries.begin(), entries.end(), 0, [&](const Entry& e, int) {
        return Before(e, element, index, name);
    });
    if (at != entries.end() && at->element == element && at->index == index &&
        at->attribute == name) {
        // A repeated attribute replaces the earlier text, so each key holds at most one entry.
        at->text = text;
    } else {
        entries.insert(at, Entry{element, index, name, std::string(text)});
    }
}

const std::string* ExactNumbers::Text(int document, int element, int index,
                                      std::string_view attribute) const {
    Name name;
    if (document < 0 || static_cast<std::size_t>(document) >= documents_.size() ||
        !ToName(attribute, name)) {
        return nullptr;
    }
    const auto& entries = documents_[static_cast<std::size_t>(document)];
    const auto at = std::lower_bound(entries.begin(), entries.end(), 0, [&](const Entry& e, int) {
        return Before(e, element, index, name);
    });
    if (at == entries.end() || at->element != element || at->index != index ||
        at->attribute != name) {
        return nullptr;
    }
    return &at->text;
}

void ExactNumbers::Release(int document) {
    if (document < 0 || static_cast<std::size_t>(document) >= documents_.size()) return;
    // Swapping with an empty vector frees the memory, which clear() would keep; the document's
    // slot stays, so Text returns nullptr for it afterwards.
    std::vector<Entry>().swap(documents_[static_cast<std::size_t>(document)]);
}

}  // namespace tavrelo

#include "archive/quick_search.h"

#include <algorithm>

#include "common/cp1251.h"
#include "common/decimal_text.h"

namespace tavrelo::archive {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<DocumentQuery> QuickSearchQueries(std::string_view text,
                                              const std::optional<std::string>& fn) {
    text = Trimmed(text);
    if (text.empty()) return {};
    DocumentQuery receipts;
    receipts.fn = fn;
    receipts.kind = DocumentKind::kReceipt;
    // A decimal comma is what a Ukrainian or Russian keyboard layout gives.
    std::string amount(text);
    std::replace(amount.begin(), amount.end(), ',', '.');
    const std::optional<std::int64_t> total = AmountHundredths(amount);
    if (AllDigits(text) && total) {
        DocumentQuery by_number = receipts;
        by_number.number = Range{*total / 100, *total / 100};
        DocumentQuery by_total = receipts;
        by_total.total = total;
        return {by_number, by_total};
    }
    if (total) {
        receipts.total = total;
        return {receipts};
    }
    receipts.text = std::string(text);
    return {receipts};
}

std::vector<ArchivedDocument> QuickSearch(Archive& archive, std::string_view text,
                                          const std::optional<std::string>& fn) {
    std::vector<ArchivedDocument> found;
    for (const DocumentQuery& query : QuickSearchQueries(text, fn)) {
        std::vector<ArchivedDocument> more = archive.Find(query);
        found.insert(found.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    const auto key = [](const ArchivedDocument& d) { return std::tie(d.fn, d.di); };
    std::sort(
        found.begin(), found.end(),
        [&](const ArchivedDocument& a, const ArchivedDocument& b) { return key(a) < key(b); });
    found.erase(std::unique(found.begin(), found.end(),
                            [&](const ArchivedDocument& a, const ArchivedDocument& b) {
                                return key(a) == key(b);
                            }),
                found.end());
    return found;
}

}  // namespace tavrelo::archive

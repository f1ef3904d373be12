#include "platform/archive/tape_reader.h"

#include <string>

#include "archive/tape_documents.h"
#include "common/cp1251.h"
#include "export/decimal_text.h"
#include "export/exact_numbers.h"
#include "model/document.h"
#include "model/tree_walk.h"
#include "model/vocabulary.h"
#include "platform/xml/parse_response.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_node_ref.h"

namespace tavrelo::archive {
namespace {

// The MAC closing the document is walked as the next one.
constexpr int kDocument = 0;
constexpr int kClosingMac = 1;

std::optional<std::int64_t> Whole(const ExactNumbers& numbers, int document, int element,
                                  std::string_view attribute) {
    const std::string* text = numbers.Text(document, element, 0, attribute);
    if (text == nullptr) return std::nullopt;
    return WholeNumber(*text);
}

std::optional<std::int64_t> Timestamp(const std::string& digits) {
    if (digits.size() != 14) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

DocumentFacts ExtractDocumentFacts(std::string_view document_xml) {
    // The document alone, framed as a response: its walk is the walk it gets inside any response,
    // since every document starts after a MAC has left no counters behind.
    const std::string response = ResponseText({std::string(document_xml)});
    const XmlDocument tree(response);
    const XmlNodeRef root = tree.DocumentElement();
    rq model;
    control state;
    TreeWalk(model, state).ParseDocument(root);
    const ExactNumbers numbers = CollectExactNumbers(root);

    dat& document = model.dat_at(0);
    DocumentFacts facts;
    facts.fn = document.fn();
    facts.zn = document.zn();
    facts.tn = document.tn();
    if (facts.fn.empty()) throw TapeShapeError("a document carries no fiscal number (DAT FN)");
    const auto di = Whole(numbers, kDocument, code_dat, "DI");
    if (!di) {
        throw TapeShapeError("a document of register " + Cp1251ToUtf8(facts.fn) +
                             " carries no whole document number (DAT DI)");
    }
    facts.di = *di;
    if (const std::string* mac = numbers.Text(kClosingMac, code_mac, 0, "DI");
        mac != nullptr && WholeNumber(*mac) != di) {
        throw TapeShapeError("document " + std::to_string(*di) + " of register " +
                             Cp1251ToUtf8(facts.fn) + " is closed by the MAC of document " +
                             Cp1251ToUtf8(*mac));
    }
    facts.timestamp = Timestamp(document.ts().text());
    if (document.is_check()) {
        facts.kind = DocumentKind::kReceipt;
        facts.receipt_type = Whole(numbers, kDocument, code_c, "T");
        facts.number = Whole(numbers, kDocument, code_e, "NO");
        facts.total = Whole(numbers, kDocument, code_e, "SM");
        facts.cancelled = Whole(numbers, kDocument, code_e, "VD") == 1;
        check& receipt = document.check_at(document.cur_check());
        for (int i = 0; i < receipt.p_count(); ++i)
            facts.item_names.push_back(receipt.p_at(i).nm());
        for (int i = 0; i < receipt.cp_count(); ++i) {
            facts.item_names.push_back(receipt.cp_at(i).nm());
        }
    } else {
        facts.kind = DocumentKind::kZReport;
        facts.number = Whole(numbers, kDocument, code_z, "NO");
    }
    return facts;
}

std::vector<IncomingDocument> ReadTapeDocuments(std::string_view response) {
    {
        // Accepted whole as render accepts it; each document is dropped once walked, so that a
        // long tape does not fill memory with a model nobody reads.
        rq model;
        control state;
        int released = 1;
        WalkHooks hooks;
        hooks.child_walked = [&released](rq& filling) {
            for (; released < filling.cur(); ++released) filling.release_dat(released);
        };
        ParseResponse(response, model, state, hooks);
    }
    std::vector<IncomingDocument> documents;
    for (const std::string_view xml : SplitTapeDocuments(response)) {
        documents.push_back({xml, ExtractDocumentFacts(xml)});
    }
    return documents;
}

}  // namespace tavrelo::archive

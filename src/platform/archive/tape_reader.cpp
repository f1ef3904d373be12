#include "platform/archive/tape_reader.h"

#include <string>

#include "archive/tape_documents.h"
#include "common/cp1251.h"
#include "common/decimal_text.h"
#include "model/document.h"
#include "model/document_numbers.h"
#include "model/exact_numbers.h"
#include "model/vocabulary.h"
#include "platform/xml/parse_response.h"
#include "tape/tape_walk.h"

namespace tavrelo::archive {
namespace {

// The numbers the facts are read from: the walk records no other.
void KeepFactNumbers(ExactNumbers& numbers) {
    numbers.KeepOnly({code_dat, code_mac, code_c, code_e, code_z});
}

std::optional<std::int64_t> Whole(const DocumentNumbers& numbers, int element,
                                  std::string_view attribute) {
    const std::string* text = numbers.Text(element, 0, attribute);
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

// The item lines a document's receipt counts before its own first one: a document that ends
// without TS leaves the count of its last line to the next document (the walk advances it at the
// MAC, in the next document). The facts of a document are those it has alone.
struct Carried {
    int p = 0;
    int cp = 0;
};

// The facts of a walked document; `closing` holds the numbers of the MAC after it (the walk
// stores the MAC's attributes in the next document). Empty `refusal` when the document can be
// keyed, else why not.
struct ReadFacts {
    DocumentFacts facts;
    std::string refusal;
};

ReadFacts FactsOf(dat& document, const DocumentNumbers& numbers, const DocumentNumbers& closing,
                  Carried carried) {
    ReadFacts read;
    DocumentFacts& facts = read.facts;
    facts.fn = document.fn();
    facts.zn = document.zn();
    facts.tn = document.tn();
    if (facts.fn.empty()) {
        read.refusal = "a document carries no fiscal number (DAT FN)";
        return read;
    }
    const auto di = Whole(numbers, code_dat, "DI");
    if (!di) {
        read.refusal = "a document of register " + Cp1251ToUtf8(facts.fn) +
                       " carries no whole document number (DAT DI)";
        return read;
    }
    facts.di = *di;
    if (const std::string* mac = closing.Text(code_mac, 0, "DI");
        mac != nullptr && WholeNumber(*mac) != di) {
        read.refusal = "document " + std::to_string(*di) + " of register " +
                       Cp1251ToUtf8(facts.fn) + " is closed by the MAC of document " +
                       Cp1251ToUtf8(*mac);
        return read;
    }
    facts.timestamp = Timestamp(document.ts().text());
    if (document.is_check()) {
        facts.kind = DocumentKind::kReceipt;
        facts.receipt_type = Whole(numbers, code_c, "T");
        facts.number = Whole(numbers, code_e, "NO");
        facts.total = Whole(numbers, code_e, "SM");
        facts.cancelled = Whole(numbers, code_e, "VD") == 1;
        check& receipt = document.check_at(document.cur_check());
        for (int i = carried.p; i < receipt.p_count(); ++i) {
            facts.item_names.push_back(receipt.p_at(i).nm());
        }
        for (int i = carried.cp; i < receipt.cp_count(); ++i) {
            facts.item_names.push_back(receipt.cp_at(i).nm());
        }
    } else {
        facts.kind = DocumentKind::kZReport;
        facts.number = Whole(numbers, code_z, "NO");
    }
    return read;
}

// The facts of each document as the walk leaves it.
class FactsOfEach final : public TapeDocumentSink {
  public:
    explicit FactsOfEach(const ExactNumbers& numbers) : numbers_(numbers) {}

    void Take(rq& model, int index, const DocumentNumbers& numbers) override {
        const Carried carried = carried_;
        // The next document exists from its MAC on, which the walk has just left.
        dat& next_document = model.dat_at(index + 1);
        const check& next = next_document.check_at(next_document.cur_check());
        carried_ = {next.p_count(), next.cp_count()};
        read.push_back(
            FactsOf(model.dat_at(index), numbers, DocumentNumbers(numbers_, index + 1), carried));
    }

    std::vector<ReadFacts> read;

  private:
    const ExactNumbers& numbers_;
    Carried carried_;
};

DocumentFacts Keyed(ReadFacts read) {
    if (!read.refusal.empty()) throw TapeShapeError(read.refusal);
    return std::move(read.facts);
}

}  // namespace

DocumentFacts ExtractDocumentFacts(std::string_view document_xml) {
    // The document alone, framed as a response.
    rq model;
    control state;
    ExactNumbers numbers;
    KeepFactNumbers(numbers);
    WalkHooks hooks;
    hooks.numbers = &numbers;
    ParseResponse(ResponseText({std::string(document_xml)}), model, state, hooks);
    return Keyed(FactsOf(model.dat_at(0), DocumentNumbers(numbers, 0), DocumentNumbers(numbers, 1),
                         Carried{}));
}

std::vector<IncomingDocument> ReadTapeDocuments(std::string_view response) {
    // One walk, accepted whole as render accepts it: each document gives its facts as the walk
    // leaves it and is then let go, so that a long tape does not fill memory with a model.
    rq model;
    control state;
    ExactNumbers numbers;
    KeepFactNumbers(numbers);
    FactsOfEach each(numbers);
    TapeWalkOptions options;
    options.keep_documents = false;
    options.numbers = &numbers;
    WalkTape(XmlResponseReader(), response, model, state, options, each);

    // The bytes of each document come from the text itself.
    const std::vector<std::string_view> texts = SplitTapeDocuments(response);
    std::vector<IncomingDocument> documents;
    documents.reserve(texts.size());
    // A MAC below a document's top level counts as a document to the walk but not to the cut:
    // each document is then taken alone.
    const bool aligned = each.read.size() == texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        documents.push_back(
            {texts[i], aligned ? Keyed(std::move(each.read[i])) : ExtractDocumentFacts(texts[i])});
    }
    return documents;
}

std::vector<DocumentFacts> ExtractFactsOfDocuments(const std::vector<std::string_view>& documents) {
    const std::string response =
        ResponseText(std::vector<std::string>(documents.begin(), documents.end()));
    std::vector<IncomingDocument> read = ReadTapeDocuments(response);
    // A text that is more than one document, or less, would give another document its facts.
    bool same = read.size() == documents.size();
    for (std::size_t i = 0; same && i < read.size(); ++i) same = read[i].xml == documents[i];
    if (!same) throw TapeShapeError("the documents are not one DAT and its MAC each");
    std::vector<DocumentFacts> facts;
    facts.reserve(read.size());
    for (IncomingDocument& document : read) facts.push_back(std::move(document.facts));
    return facts;
}

}  // namespace tavrelo::archive

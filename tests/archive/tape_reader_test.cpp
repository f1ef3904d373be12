/*
 * Tests the tape reader, which splits a CP1251 tape response into the XML of each document and
 * extracts the facts that archive search keys on: fiscal and serial numbers, DI, kind, number,
 * timestamp, total, cancelled flag and item names. The tests check the extracted facts against the
 * bundled sample tapes. They check that amounts and numbers are parsed exactly from the attribute
 * text, and that a document without FN, with a bad DI or with a foreign MAC raises TapeShapeError.
 * They check that the single walk of ReadTapeDocuments gives each document the facts
 * ExtractDocumentFacts finds in it alone. A broken response or batch is refused whole.
 */
#include "platform/archive/tape_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/tape_documents.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"

namespace tavrelo::archive {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TAVRELO_DATA_DIR;

// Facts keep the CP1251 bytes of the tape, while the expectations are UTF-8 literals, so the names
// are converted before they are compared.
std::vector<std::string> Utf8(const std::vector<std::string>& cp1251) {
    std::vector<std::string> out;
    for (const auto& text : cp1251) out.push_back(Cp1251ToUtf8(text));
    return out;
}

TEST(TapeReader, ReadsTheSearchColumnsOfTheSampleTapes) {
    const std::string tape = ReadFile(kData / "tape-20-29.xml");
    const std::vector<IncomingDocument> documents = ReadTapeDocuments(tape);
    // tape-20-29 holds documents with DI 20 to 29, so ten documents.
    ASSERT_EQ(documents.size(), 10u);
    for (const IncomingDocument& document : documents) {
        EXPECT_EQ(document.facts.fn, "5555555555");
        EXPECT_EQ(document.facts.zn, "402400089");
        EXPECT_EQ(Cp1251ToUtf8(document.facts.tn), "ПН 111111111111");
        // Each document's XML runs from its DAT opening to the close of its MAC, so the MAC
        // travels with the document.
        EXPECT_TRUE(document.xml.starts_with("<DAT ")) << document.xml;
        EXPECT_TRUE(document.xml.ends_with("</MAC>")) << document.xml;
    }
    const DocumentFacts& sale = documents[0].facts;
    EXPECT_EQ(sale.di, 20);
    EXPECT_EQ(sale.kind, DocumentKind::kReceipt);
    EXPECT_EQ(sale.receipt_type, 0);
    EXPECT_EQ(sale.number, 201);
    // The timestamp is the TS digits read as one integer, laid out as year, month, day, hour,
    // minute and second.
    EXPECT_EQ(sale.timestamp, 20140601101500);
    // Totals are whole hundredths: 25440 is the 254.40 that the CLI search finds as document 20.
    EXPECT_EQ(sale.total, 25440);
    EXPECT_FALSE(sale.cancelled);
    EXPECT_EQ(
        Utf8(sale.item_names),
        (std::vector<std::string>{"Молоко 2,5% 900г", "Сік яблучний освітлений пастеризований 1л",
                                  "Шоколад молочний з цілими лісовими горіхами 100г",
                                  "Кава мелена арабіка середнього обсмаження 250г"}));
    EXPECT_EQ(documents[2].facts.receipt_type, 1);  // a return
    EXPECT_TRUE(documents[3].facts.cancelled);
    EXPECT_EQ(documents[4].facts.receipt_type, 2);  // cash in and out
    // Document 5 is the Z-report with DI 25; a Z-report has no receipt total and no item lines, so
    // the total is nullopt and the names are empty.
    const DocumentFacts& z = documents[5].facts;
    EXPECT_EQ(z.di, 25);
    EXPECT_EQ(z.kind, DocumentKind::kZReport);
    EXPECT_EQ(z.number, 60);
    EXPECT_EQ(z.timestamp, 20140601200000);
    EXPECT_EQ(z.total, std::nullopt);
    EXPECT_TRUE(z.item_names.empty());
}

// Builds one document with a fixed TS and the MAC text AAAA; the default MAC attributes carry DI
// 7, matching the DI 7 most callers put on DAT.
std::string OneDocument(const std::string& dat_attributes, const std::string& body,
                        const std::string& mac_attributes = R"(DI="7" NT="7")") {
    return "<DAT " + dat_attributes + ">" + body + "<TS>20140430144200</TS></DAT><MAC " +
           mac_attributes + ">AAAA</MAC>";
}

// A float holds 24 bits: 16777216.01 would come back as 16777216.00.
TEST(TapeReader, AmountsAndNumbersComeFromTheTextNotThroughAFloat) {
    // DI 2147483649 is 2^31 + 1, beyond a 32-bit int; NO 16777217 is 2^24 + 1, the first integer a
    // float cannot hold; SM 1677721601 hundredths is the 16777216.01 of the comment above.
    const DocumentFacts facts = ExtractDocumentFacts(OneDocument(
        R"(DI="2147483649" FN="1")",
        R"(<C T="0"><P N="1" NM="x" SM="1677721601"/><E N="2" NO="16777217" SM="1677721601"/></C>)",
        R"(DI="2147483649")"));
    EXPECT_EQ(facts.di, 2147483649);
    EXPECT_EQ(facts.number, 16777217);
    EXPECT_EQ(facts.total, 1677721601);
    // Not whole: no total rather than a rounded one.
    EXPECT_EQ(ExtractDocumentFacts(
                  OneDocument(R"(DI="7" FN="1")", R"(<C T="0"><E N="1" NO="1" SM="12.5"/></C>)"))
                  .total,
              std::nullopt);
}

// A document is keyed by FN and DI, and its MAC must name the same DI; each case breaks one of
// these rules.
TEST(TapeReader, RefusesADocumentItCannotKey) {
    const struct {
        const char* what;
        std::string document;
    } cases[] = {
        {"no FN", OneDocument(R"(DI="7")", "")},
        {"no DI", OneDocument(R"(FN="1")", "", R"(NT="7")")},
        {"a DI with a fraction", OneDocument(R"(DI="7.5" FN="1")", "", R"(NT="7")")},
        {"a MAC of another document", OneDocument(R"(DI="7" FN="1")", "", R"(DI="8")")},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(ExtractDocumentFacts(c.document), TapeShapeError) << c.what;
    }
}

// Field by field, so a failure names the field that differs.
void ExpectSameFacts(const DocumentFacts& a, const DocumentFacts& b) {
    EXPECT_EQ(a.fn, b.fn);
    EXPECT_EQ(a.zn, b.zn);
    EXPECT_EQ(a.tn, b.tn);
    EXPECT_EQ(a.di, b.di);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.receipt_type, b.receipt_type);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.timestamp, b.timestamp);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.cancelled, b.cancelled);
    EXPECT_EQ(a.item_names, b.item_names);
}

// The tape is walked once; each document's facts are still those it has alone, also where the
// walk carries a count from one document into the next (a document that ends without TS, with
// an item line right before its MAC) and where a MAC stands inside a document.
TEST(TapeReader, EachDocumentHasTheFactsItHasAlone) {
    // No TS, and a P item line right before the MAC: a walk counting item lines could carry this
    // state into the next document.
    const std::string ends_on_an_item =
        R"(<DAT DI="7" FN="1"><C T="0"><P N="1" NM="a" SM="1"/><P N="2" NM="b" SM="1"/></C></DAT>)"
        R"(<MAC DI="7">AAAA</MAC>)";
    // Both P and CP lines count as item names, as the c and d expected below show.
    const std::string next = OneDocument(R"(DI="8" FN="1")",
                                         R"(<C T="0"><P N="1" NM="c" SM="5"/>)"
                                         R"(<CP N="2" NM="d" SM="5"/></C>)",
                                         R"(DI="8")");
    // A MAC element nested inside the receipt must not end the document early.
    const std::string inner_mac = OneDocument(
        R"(DI="9" FN="1")", R"(<C T="0"><P N="1" NM="e" SM="1"/><MAC DI="9"/></C>)", R"(DI="9")");
    // Two sample tapes and two built tapes, each holding the carry-over case or the inner MAC case
    // between ordinary documents.
    for (const std::string& tape :
         {ReadFile(kData / "tape-20-29.xml"), ReadFile(kData / "tape-8-12.xml"),
          ResponseText({ends_on_an_item, next, ends_on_an_item, next}),
          ResponseText({next, inner_mac, next})}) {
        const std::vector<IncomingDocument> documents = ReadTapeDocuments(tape);
        ASSERT_FALSE(documents.empty());
        for (const IncomingDocument& document : documents) {
            SCOPED_TRACE(std::string(document.xml));
            ExpectSameFacts(document.facts, ExtractDocumentFacts(document.xml));
        }
    }
    // The document after ends_on_an_item lists only its own names c and d, not a or b carried over
    // from the one before.
    const auto carried = ReadTapeDocuments(ResponseText({ends_on_an_item, next}));
    EXPECT_EQ(carried[1].facts.item_names, (std::vector<std::string>{"c", "d"}));
}

// Taken as render takes it, whole: nothing of a file that fails anywhere.
TEST(TapeReader, RefusesAResponseThatRenderRefuses) {
    const std::string good = OneDocument(R"(DI="7" FN="1")", R"(<C T="0"/>)");
    // The second document is cut at 20 characters, so the response is not well formed and nothing
    // is returned.
    EXPECT_THROW(ReadTapeDocuments(ResponseText({good, good.substr(0, 20)})), ParseError);
    // A DI of x cannot be converted to a number; the good first document is not returned either.
    EXPECT_THROW(ReadTapeDocuments(ResponseText({good, OneDocument(R"(DI="x" FN="1")", "")})),
                 ConversionError);
    // Two identical documents are both kept: the reader does not drop repeats.
    EXPECT_EQ(ReadTapeDocuments(ResponseText({good, good})).size(), 2u);
}

// What a sync reads a batch at a time: the facts each document has alone; a batch that does not
// cut into its documents, or holds one that cannot be read, is refused whole.
TEST(TapeReader, DocumentsReadTogetherHaveTheFactsEachHasAlone) {
    const std::string tape = ReadFile(kData / "tape-20-29.xml");
    const std::vector<std::string_view> documents = SplitTapeDocuments(tape);
    const std::vector<DocumentFacts> facts = ExtractFactsOfDocuments(documents);
    ASSERT_EQ(facts.size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(std::string(documents[i]));
        ExpectSameFacts(facts[i], ExtractDocumentFacts(documents[i]));
    }
    const std::string good = OneDocument(R"(DI="7" FN="1")", R"(<C T="0"/>)");
    // Two documents in one slot do not cut the batch into single documents.
    const std::string two = good + good;
    EXPECT_THROW(ExtractFactsOfDocuments({good, two}), TapeShapeError);
    const std::string bad = OneDocument(R"(DI="x" FN="1")", "");
    EXPECT_THROW(ExtractFactsOfDocuments({good, bad}), ConversionError);
}

}  // namespace
}  // namespace tavrelo::archive

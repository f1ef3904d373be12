#include "archive/tape_documents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/generator.h"

namespace tavrelo::archive {
namespace {

std::string Response(
    const std::string& body,
    const std::string& declaration = R"(<?xml version="1.0" encoding="windows-1251"?>)") {
    return declaration + "\n<RQ V=\"1\">\n" + body + "</RQ>\n";
}

std::vector<std::string> Split(const std::string& response) {
    std::vector<std::string> out;
    for (const std::string_view document : SplitTapeDocuments(response)) out.emplace_back(document);
    return out;
}

// The emulator's generator cuts its documents by its own rules; both must agree byte for byte,
// and joining them again gives the file a retrieval writes.
TEST(TapeDocuments, CutsEveryDocumentOfAGeneratedTapeAndJoinsThemBack) {
    const std::vector<std::string> documents = GenerateDocuments(400, 11);
    const std::string tape = GenerateTape(400, 11);
    EXPECT_EQ(Split(tape), documents);
    EXPECT_EQ(ResponseText(documents), tape);
}

TEST(TapeDocuments, MarkupInsideValuesCommentsAndCdataDoesNotMoveTheBorders) {
    const std::string first =
        R"(<DAT DI="1" FN="1"><C T="0"><P N="1" NM="a>b</MAC>&gt;" SM="1"/>)"
        "<L N=\"2\"><![CDATA[</DAT><MAC>]]></L><!-- </DAT> --></C><TS>20140101000000</TS></DAT>"
        R"(<MAC DI="1" NT="1">x</MAC>)";
    const std::string second = "<DAT DI='2' FN='1'><Z NO='1'/></DAT>\r\n <MAC DI='2'/>";
    const std::string response =
        Response(first + "\n<!-- <DAT DI=\"9\"> -->\n<?pi <DAT>?>\n" + second + "\n");
    EXPECT_EQ(Split(response), (std::vector<std::string>{first, second}));
}

TEST(TapeDocuments, AnEmptyResponseHasNoDocuments) {
    EXPECT_TRUE(Split(Response("")).empty());
    EXPECT_TRUE(Split(R"(<?xml version="1.0" encoding="CP1251"?><RQ V="1"/>)").empty());
}

TEST(TapeDocuments, RefusesWhatCannotBeKeptAsDocuments) {
    const std::string dat = R"(<DAT DI="1" FN="1"/>)";
    const std::string mac = R"(<MAC DI="1"/>)";
    const struct {
        const char* what;
        std::string response;
        const char* message;
    } cases[] = {
        {"no declaration", "<RQ V=\"1\">" + dat + mac + "</RQ>", "does not declare"},
        {"another encoding", Response(dat + mac, R"(<?xml version="1.0" encoding="ISO-8859-5"?>)"),
         "ISO-8859-5"},
        {"a document type declaration",
         R"(<?xml version="1.0" encoding="windows-1251"?><!DOCTYPE RQ []><RQ/>)",
         "document type declaration"},
        {"a DAT without MAC", Response(dat + dat + mac),
         "document 1 of the response is not closed"},
        {"a DAT at the end", Response(dat + mac + dat), "document 2 of the response is not closed"},
        {"a MAC first", Response(mac + dat + mac), "holds <MAC> where document 1"},
        {"another element", Response(dat + mac + "<X/>"), "holds <X> where document 2"},
    };
    for (const auto& c : cases) {
        try {
            SplitTapeDocuments(c.response);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const TapeShapeError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace tavrelo::archive

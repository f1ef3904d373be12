#include "tape/tape_render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "platform/xml/parse_response.h"
#include "support/temp_path.h"

namespace tavrelo {
namespace {

namespace fs = std::filesystem;

const fs::path kData = TAVRELO_DATA_DIR;

// Counts the documents handed over and keeps their lines.
class CountingSink final : public TapeLineSink {
  public:
    void Take(std::vector<std::string>& taken) override {
        ++takes;
        lines.insert(lines.end(), taken.begin(), taken.end());
    }
    int takes = 0;
    std::vector<std::string> lines;
};

struct Case {
    const char* tape;
    const char* type;
    int selector;
    int failed_documents;
};

class RenderTapeGolden : public ::testing::TestWithParam<Case> {};

// Whether the model keeps its documents or lets each go once rendered, the text is the golden
// file, and a kept model renders the same again.
TEST_P(RenderTapeGolden, GivesTheGoldenTextAndKeepsTheModelWhenAsked) {
    const Case& c = GetParam();
    const std::string xml = ReadFile(kData / (std::string(c.tape) + ".xml"));
    const std::string golden = ReadFile(kData / (std::string(c.tape) + "." + c.type + ".txt"));
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping the documents" : "letting them go");
        rq model;
        control state;
        TapeRenderOptions options;
        options.selector = c.selector;
        options.keep_documents = keep;
        options.error_log = UniqueTempPath("error.log");
        CollectedLines display;
        EXPECT_EQ(RenderTape(XmlResponseReader(), xml, model, state, options, display),
                  c.failed_documents);
        EXPECT_EQ(JoinLines(display.lines, "\r\n"), golden);
        if (keep) {
            std::vector<std::string> again;
            RenderDocuments(model, c.selector, again, options.error_log);
            EXPECT_EQ(again, display.lines);
        }
        fs::remove(options.error_log);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BundledTapes, RenderTapeGolden,
    ::testing::Values(Case{"tape-8-12", "z", 0, 0}, Case{"tape-8-12", "check", 1, 0},
                      Case{"tape-8-12", "all", 2, 0}, Case{"tape-8-12", "cash", 3, 0},
                      Case{"tape-20-29", "z", 0, 0}, Case{"tape-20-29", "check", 1, 1},
                      Case{"tape-20-29", "all", 2, 1}, Case{"tape-20-29", "cash", 3, 0}),
    [](const auto& param_info) {
        std::string name = std::string(param_info.param.tape) + "_" + param_info.param.type;
        for (char& ch : name) {
            if (ch == '-') ch = '_';
        }
        return name;
    });

TEST(RenderTape, HandsOverOneDocumentAtATime) {
    rq model;
    control state;
    CountingSink sink;
    RenderTape(XmlResponseReader(), ReadFile(kData / "tape-8-12.xml"), model, state, {}, sink);
    EXPECT_EQ(sink.takes, 5);
    EXPECT_EQ(model.cur(), 5);
}

TEST(RenderTape, AResponseWithoutDocumentsGivesItsOneLine) {
    rq model;
    control state;
    CollectedLines display;
    EXPECT_EQ(RenderTape(XmlResponseReader(),
                         "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<RQ V=\"1\">\r\n"
                         "</RQ>\r\n",
                         model, state, {}, display),
              0);
    ASSERT_EQ(display.lines.size(), 1u);
    EXPECT_EQ(Cp1251ToUtf8(display.lines[0]), "Запрашиваемые данные отсутствуют!");
}

// The error log is written only for a response that was read whole, like the text: a document
// that failed before the text turned out to be broken leaves no message behind.
TEST(RenderTape, ARejectedResponseWritesNoErrorLog) {
    const std::string whole = ReadFile(kData / "tape-20-29.xml");
    const std::string broken = whole.substr(0, whole.rfind("</RQ>"));
    TapeRenderOptions options;
    options.error_log = UniqueTempPath("error.log");
    fs::remove(options.error_log);

    rq model;
    control state;
    CollectedLines display;
    EXPECT_THROW(RenderTape(XmlResponseReader(), broken, model, state, options, display),
                 ParseError);
    EXPECT_FALSE(display.lines.empty());  // the caller drops what it was given
    EXPECT_EQ(model.cur(), 0);
    EXPECT_FALSE(fs::exists(options.error_log));

    EXPECT_EQ(RenderTape(XmlResponseReader(), whole, model, state, options, display), 1);
    EXPECT_EQ(ReadFile(options.error_log), "'x' is not a valid integer value\n");
    fs::remove(options.error_log);
}

}  // namespace
}  // namespace tavrelo

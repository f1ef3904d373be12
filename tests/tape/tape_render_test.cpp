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

// Counts the hand-overs.
class CountingSink final : public TapeLineSink {
  public:
    void Take(std::vector<std::string>&) override { ++takes; }
    int takes = 0;
};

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

// tavrelo-cli fetch and range against the register emulator, run in-process.
#include "cli/fetch_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/range_command.h"
#include "cli/render_command.h"
#include "common/atomic_file.h"
#include "register/register_server.h"
#include "support/scripted_peer.h"

namespace tavrelo::cli {
namespace {

namespace fs = std::filesystem;

// The tape served by the emulator and read by render; the fetch tests ask for documents 8 to 12,
// and the z reports among them as numbers 52 to 54.
const fs::path kTape = fs::path(TAVRELO_DATA_DIR) / "tape-8-12.xml";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the CLI in this process, with the same commands registered, and the given timings passed to
// fetch and range. "tavrelo-cli" stands in as argv[0]. argv points into the strings of args, which
// stay in place until Run returns because args is not resized after argv is built.
CliRun RunCli(std::vector<std::string> args, const LinkTimings& timings = {}) {
    args.insert(args.begin(), "tavrelo-cli");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    CommandLine commands;
    commands.Add<RenderCommand>();
    commands.Add<FetchCommand>(timings);
    commands.Add<RangeCommand>(timings);
    CliRun run;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    run.status = commands.Run(static_cast<int>(argv.size()), argv.data());
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = ::testing::internal::GetCapturedStderr();
    return run;
}

class FetchCommandTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder_); }
    // The server is stopped before the folder is removed; tests that already stopped and reset it
    // leave server_ null.
    void TearDown() override {
        if (server_) server_->Stop();
        fs::remove_all(folder_);
    }

    // The id is always set to "12345", the value Register() passes with --id. Port 0 lets the
    // system choose a free port, which port() reports afterwards.
    void StartRegister(RegisterOptions options = {}) {
        options.id = "12345";
        server_ = std::make_unique<RegisterServer>(Tape::FromFile(kTape), std::move(options));
        server_->Listen("127.0.0.1", 0);
        server_->Start();
    }

    std::vector<std::string> Register() const {
        return {"--host", "127.0.0.1", "--port", std::to_string(server_->port()), "--id", "12345"};
    }

    // Builds the arguments as "fetch", then the register address, then the test's own arguments.
    CliRun Fetch(std::vector<std::string> args, const LinkTimings& timings = {}) {
        std::vector<std::string> all = {"fetch"};
        const auto address = Register();
        all.insert(all.end(), address.begin(), address.end());
        all.insert(all.end(), args.begin(), args.end());
        return RunCli(all, timings);
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // The process id and test name keep the folder apart from other test processes and from other
    // tests. The initializer runs when the fixture is built, while current_test_info is already
    // set.
    fs::path folder_ = fs::temp_directory_path() /
                       ("tavrelo_cli_fetch_" + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<RegisterServer> server_;
};

TEST_F(FetchCommandTest, RendersWhatRenderMakesOfTheSameTape) {
    StartRegister();
    // Render reads the whole tape, while fetch asks for a number range: 52 to 54 for z reports, 8
    // to 12 for the other types. The two texts must still match.
    for (const std::string type : {"all", "z", "check", "cash"}) {
        const CliRun rendered =
            RunCli({"render", kTape.string(), "--type", type, "--output", Path("rendered.txt")});
        ASSERT_EQ(rendered.status, kExitOk) << rendered.err;
        const CliRun fetched =
            Fetch({"--numbers", type == "z" ? "52" : "8", type == "z" ? "54" : "12", "--type", type,
                   "--output", Path("fetched.txt"), "--xml", Path("fetched.xml")});
        ASSERT_EQ(fetched.status, kExitOk) << fetched.err;
        EXPECT_EQ(ReadFile(Path("fetched.txt")), ReadFile(Path("rendered.txt"))) << type;
    }
}

TEST_F(FetchCommandTest, KeepsTheAssembledXmlAndWritesToStandardOutput) {
    StartRegister();
    const CliRun fetched = Fetch({"--numbers", "8", "12", "--xml", Path("tape.xml")});
    ASSERT_EQ(fetched.status, kExitOk) << fetched.err;
    // The XML assembled from the register's replies must equal the tape file it serves, byte for
    // byte.
    EXPECT_EQ(ReadFile(Path("tape.xml")), ReadFile(kTape));
    const CliRun rendered = RunCli({"render", kTape.string()});
    EXPECT_EQ(fetched.out, rendered.out);
    EXPECT_FALSE(fetched.out.empty());
}

// The benchmarks read these lines; the rendered text is the same with and without them.
TEST_F(FetchCommandTest, TimingsGoToTheErrorStreamOnly) {
    StartRegister();
    const CliRun plain = Fetch({"--numbers", "8", "12", "--xml", Path("plain.xml")});
    const CliRun timed = Fetch({"--numbers", "8", "12", "--xml", Path("timed.xml"), "--timings"});
    ASSERT_EQ(timed.status, kExitOk) << timed.err;
    EXPECT_EQ(timed.out, plain.out);
    EXPECT_EQ(ReadFile(Path("timed.xml")), ReadFile(Path("plain.xml")));
    // regex_match must cover the whole stream, so these two lines must be the only output on the
    // error stream.
    const std::regex retrieval(
        "tavrelo-cli: timings connect=[0-9.]+ exchanges=[0-9.]+ xml_file=[0-9.]+ seconds\n"
        "tavrelo-cli: timings parse=[0-9.]+ walk=[0-9.]+ render=[0-9.]+ write=[0-9.]+ seconds, "
        "peak_rss=[0-9]+ kB\n");
    EXPECT_TRUE(std::regex_match(timed.err, retrieval)) << timed.err;
    EXPECT_EQ(plain.err, "");
}

TEST_F(FetchCommandTest, FetchesByDates) {
    StartRegister();
    const CliRun fetched = Fetch({"--dates", "30.04.14 00:00", "05.05.14 23:59", "--xml",
                                  Path("tape.xml"), "--output", Path("fetched.txt")});
    ASSERT_EQ(fetched.status, kExitOk) << fetched.err;
    EXPECT_EQ(ReadFile(Path("tape.xml")), ReadFile(kTape));
    // With the later start of 14:44, range prints 10 12, while the midnight start passed to fetch
    // gets back the whole tape.
    const CliRun range =
        RunCli({"range", "--host", "127.0.0.1", "--port", std::to_string(server_->port()), "--id",
                "12345", "--dates", "30.04.14 14:44", "05.05.14 23:59"});
    EXPECT_EQ(range.status, kExitOk) << range.err;
    EXPECT_EQ(range.out, "10 12\n");
}

TEST_F(FetchCommandTest, ReportsEachFailureWithItsStatus) {
    StartRegister();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // A zero start number or a reversed range fails the check; an unparsable number or a date
    // without two-digit fields is a usage error, as is giving neither option. 31.12.99 to 01.01.00
    // counts as reversed, so the two-digit years are compared as written and not as a step into
    // the next century.
    const Case cases[] = {
        {{"--numbers", "0", "3"}, kExitCheckFailed, "Началный номер должен быть >0!"},
        {{"--numbers", "5", "4"}, kExitCheckFailed, "Конечный номер должен быть не меньше"},
        {{"--dates", "31.12.99 00:00", "01.01.00 00:00"},
         kExitCheckFailed,
         "Конечная дата должна быть не меньше начальной!"},
        {{"--numbers", "1", "x"}, kExitUsage, "not a decimal integer"},
        {{"--dates", "1.1.17 0:00", "01.01.17 00:00"}, kExitUsage, "dd.mm.yy hh:mm"},
        {{}, kExitUsage, "--numbers or --dates"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        // Each case adds --xml, and the file must never appear, because every case fails before
        // anything is written.
        args.insert(args.end(), {"--xml", Path("never.xml")});
        const CliRun run = Fetch(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Path("never.xml")));
    }
}

TEST_F(FetchCommandTest, ReportsConnectionFailures) {
    StartRegister();
    // The emulator's id is 12345, so asking for 54321 gives the not-ready status.
    const CliRun not_ready =
        RunCli({"fetch", "--host", "127.0.0.1", "--port", std::to_string(server_->port()), "--id",
                "54321", "--numbers", "8", "12"});
    EXPECT_EQ(not_ready.status, kExitNotReady);
    EXPECT_NE(not_ready.err.find("проверьте настройки РРО"), std::string::npos) << not_ready.err;
    const std::uint16_t port = server_->port();
    // Once the server is stopped, the same port refuses connections, which range reports as
    // unreachable.
    server_->Stop();
    const CliRun unreachable =
        RunCli({"range", "--host", "127.0.0.1", "--port", std::to_string(port), "--dates",
                "30.04.14 00:00", "05.05.14 23:59"});
    EXPECT_EQ(unreachable.status, kExitUnreachable);
    EXPECT_NE(unreachable.err.find("Сервер не отвечает, проверьте IP адрес"), std::string::npos)
        << unreachable.err;
}

TEST_F(FetchCommandTest, AFailedRetrievalWritesNoXml) {
    RegisterOptions options;
    // The emulator closes the link at its third request, in the middle of the transfer. Fetch must
    // then give the retrieval status and neither create the XML nor print anything.
    options.faults.close_at_request = 3;
    StartRegister(options);
    const CliRun fetched = Fetch({"--numbers", "8", "12", "--xml", Path("tape.xml")});
    EXPECT_EQ(fetched.status, kExitRetrievalFailed) << fetched.err;
    EXPECT_NE(fetched.err.find("ЕККА вернул код ошибки"), std::string::npos) << fetched.err;
    EXPECT_FALSE(fs::exists(Path("tape.xml")));
    EXPECT_TRUE(fetched.out.empty());

    server_->Stop();
    // Closing at the first request makes range fail before it can print any numbers.
    options.faults.close_at_request = 1;
    StartRegister(options);
    const CliRun range =
        RunCli({"range", "--host", "127.0.0.1", "--port", std::to_string(server_->port()), "--id",
                "12345", "--dates", "30.04.14 00:00", "05.05.14 23:59"});
    EXPECT_EQ(range.status, kExitRetrievalFailed) << range.err;
    EXPECT_TRUE(range.out.empty());
}

// The production waits are 3 x 10 s per exchange and 4 x 60 x 1 s for the handshake; here they
// are shortened, so each case ends in well under a second.
LinkTimings ShortWaits() {
    // Only the waits change; the commands and the emulator behave as in production.
    LinkTimings timings;
    timings.handshake = {2000, 10, 3, 2};
    timings.exchange = {2000, 20, 3};
    return timings;
}

TEST_F(FetchCommandTest, ARegisterThatNeverAnswersEndsAfterItsWaitsAndKeepsThePreviousXml) {
    struct Case {
        const char* name;
        std::set<int> unanswered;
        std::vector<std::string> args;
        std::string message;
    };
    // Each set lists the request numbers the emulator leaves unanswered. The case names say which
    // step each set stalls: a block request, the second document, or the lookup of the number
    // range.
    const Case cases[] = {
        {"a block request", {1, 2}, {"fetch", "--numbers", "8", "12"}, "ЕККА вернул код ошибки"},
        {"the second document",
         {3, 4},
         {"fetch", "--numbers", "8", "12"},
         "ЕККА вернул код ошибки"},
        {"the number range",
         {1},
         {"fetch", "--dates", "30.04.14 00:00", "05.05.14 23:59"},
         "РРО не вернул номера документов"},
        {"range", {1}, {"range", "--dates", "30.04.14 00:00", "05.05.14 23:59"}, "РРО не вернул"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterOptions options;
        options.faults.no_reply_requests = c.unanswered;
        StartRegister(options);
        // A file already in place must keep its contents when the retrieval fails, so a failed run
        // cannot leave a partial XML behind.
        WriteFileAtomically(Path("tape.xml"), "previous");
        std::vector<std::string> args = c.args;
        const auto address = Register();
        // The address flags follow the subcommand name, so they go in after args[0]. Only fetch
        // takes --xml.
        args.insert(args.begin() + 1, address.begin(), address.end());
        if (args[0] == "fetch") args.insert(args.end(), {"--xml", Path("tape.xml")});
        const CliRun run = RunCli(args, ShortWaits());
        EXPECT_EQ(run.status, kExitRetrievalFailed) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(ReadFile(Path("tape.xml")), "previous");
        // Stopping and resetting here lets the next case start a server with its own faults, and
        // leaves TearDown nothing to stop.
        server_->Stop();
        server_.reset();
    }
}

TEST_F(FetchCommandTest, ARegisterThatAcceptsAndNeverSaysReadyIsNotReady) {
    // Reads the identification and answers nothing.
    testing::ScriptedPeer silent({testing::ScriptedPeer::ReadBytes(9)});
    const CliRun run =
        RunCli({"fetch", "--host", "127.0.0.1", "--port", std::to_string(silent.port()),
                "--numbers", "8", "12", "--xml", Path("tape.xml")},
               ShortWaits());
    EXPECT_EQ(run.status, kExitNotReady) << run.err;
    EXPECT_NE(run.err.find("проверьте настройки РРО"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("tape.xml")));
}

}  // namespace
}  // namespace tavrelo::cli

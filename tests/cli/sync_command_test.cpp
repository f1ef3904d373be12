// tavrelo-cli sync against the register emulator, on SQLite and on PostgreSQL alike: the summary,
// the exit statuses, a list of registers, and an archive that cannot be written or a sync killed
// mid-way.
#include "cli/sync_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "archive/database.h"
#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "platform/archive/tape_reader.h"
#include "register/generator.h"
#include "register/register_server.h"
#include "support/archive_stores.h"

namespace tavrelo::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The fiscal number is converted from CP1251 so it can be compared with the UTF-8 summary lines.
std::string FiscalNumber(const std::string& document) {
    return Cp1251ToUtf8(archive::ExtractDocumentFacts(document).fn);
}

// The emulator on loopback, serving `documents` as a tape file would.
class Register {
  public:
    // The documents are framed into a tape and served from loopback; port 0 lets the system
    // choose, while a given port lets a new register answer where an earlier one did.
    explicit Register(const std::vector<std::string>& documents, RegisterOptions options = {},
                      std::uint16_t port = 0)
        : server_(Tape::Parse(FrameTape(documents)), std::move(options)) {
        server_.Listen("127.0.0.1", port);
        server_.Start();
    }

    std::uint16_t port() const { return server_.port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
    std::vector<std::string> Args() const {
        return {"--host", "127.0.0.1", "--port", std::to_string(port())};
    }

  private:
    RegisterServer server_;
};

// A port on which nobody listens.
std::uint16_t DeadPort() {
    std::uint16_t port = 0;
    {
        Register gone({GenerateDocuments(1, 1)});
        port = gone.port();
    }
    return port;
}

using Store = testing::ArchiveStore;

// Each test runs on the store given by GetParam(); target_ names the archive and folder_ is the
// working folder, both from ArchiveTargetTest.
class SyncCommandTest : public testing::ArchiveTargetTest {
  protected:
    SyncCommandTest() : ArchiveTargetTest("tavrelo_cli_sync") {}
    void SetUp() override {
        ArchiveTargetTest::SetUp();
        // Without the base set-up nothing below can work, so a fatal failure there stops here.
        if (HasFatalFailure()) return;
        // The same 120 documents are served by each register and written as tape.xml, which
        // RendersAsTheTape compares with the archive.
        documents_ = GenerateDocuments(120, 21);
        WriteFileAtomically(Path("tape.xml"), FrameTape(documents_));
        fn_ = FiscalNumber(documents_.front());
    }
    CliOutcome Run(const std::vector<std::string>& args) {
        return RunCli(TAVRELO_CLI_PATH, folder_, args);
    }
    CliOutcome Sync(std::vector<std::string> args) {
        args.insert(args.begin(), {"sync", "--archive", target_});
        return Run(args);
    }

    // The same in this process, with waits for a locked archive of 100 ms.
    CliOutcome SyncHere(std::vector<std::string> args) {
        // argv points into args, which lives until this method returns, so the pointers stay valid
        // for the whole Run.
        args.insert(args.begin(), {"tavrelo-cli", "sync", "--archive", target_});
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        CommandLine commands;
        // The sync runs in this process so the archive wait can be set to 100 ms, short enough
        // that a locked archive is given up on while the holder still keeps its lock.
        commands.Add<SyncCommand>(LinkTimings{{2000, 20, 100, 1}, {2000, 200, 3}},
                                  archive::ArchiveOpenOptions{.wait = 100ms});
        CliOutcome outcome;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        outcome.status = commands.Run(static_cast<int>(argv.size()), argv.data());
        outcome.out = ::testing::internal::GetCapturedStdout();
        outcome.err = ::testing::internal::GetCapturedStderr();
        return outcome;
    }

    std::unique_ptr<archive::Database> Raw() { return testing::RawStore(GetParam(), target_); }
    std::int64_t Documents() { return testing::CountRows(GetParam(), target_, "documents"); }

    // Whether the archive renders as render renders the tape file.
    ::testing::AssertionResult RendersAsTheTape() {
        const CliOutcome archived =
            Run({"render", "--archive", target_, "--numbers", "1",
                 std::to_string(documents_.size()), "--output", Path("archived.txt")});
        const CliOutcome file = Run({"render", Path("tape.xml"), "--output", Path("file.txt")});
        if (archived.status != kExitOk) return ::testing::AssertionFailure() << archived.err;
        if (file.status != kExitOk) return ::testing::AssertionFailure() << file.err;
        if (ReadFile(Path("archived.txt")) != ReadFile(Path("file.txt"))) {
            return ::testing::AssertionFailure() << "the archive renders otherwise";
        }
        return ::testing::AssertionSuccess();
    }

    // E.g. Summary(120, 0, 0) gives "<fn>: 120 new, 0 already archived, 0 conflicts\n".
    std::string Summary(int added, int archived, int conflicts) const {
        return fn_ + ": " + std::to_string(added) + " new, " + std::to_string(archived) +
               " already archived, " + std::to_string(conflicts) + " conflicts\n";
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    std::vector<std::string> documents_;
    std::string fn_;
};

// The first sync stores all 120; the second reports 0 new and also 0 already archived, and the row
// count stays 120.
TEST_P(SyncCommandTest, ArchivesTheRegisterOnceAndRendersItAsTheTape) {
    Register reg(documents_);
    CliOutcome run = Sync(reg.Args());
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, Summary(120, 0, 0));
    EXPECT_EQ(run.err, "");  // no progress line where stderr is no terminal
    EXPECT_TRUE(RendersAsTheTape());
    run = Sync(reg.Args());
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, Summary(0, 0, 0));
    EXPECT_EQ(Documents(), 120);
}

// The "not ready" register replies "Busy" to the handshake, the "cut" one closes at request 12,
// and the unreachable case uses a dead port; the three usage cases need no register at all.
TEST_P(SyncCommandTest, ReportsEachFailureWithFetchsExitStatus) {
    RegisterOptions not_ready;
    not_ready.faults.handshake_reply = "Busy";
    Register refusing(documents_, std::move(not_ready));
    RegisterOptions cut;
    cut.faults.close_at_request = 12;  // some documents in
    Register cutting(documents_, std::move(cut));
    const std::string dead = std::to_string(DeadPort());
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
        std::string out;  // the start of standard output; all of it when empty
    } cases[] = {
        {"unreachable",
         {"--host", "127.0.0.1", "--port", dead},
         kExitUnreachable,
         "Сервер не отвечает, проверьте IP адрес",
         ""},
        {"not ready", refusing.Args(), kExitNotReady, "Сервер не отвечает, проверьте настройки",
         ""},
        {"cut", cutting.Args(), kExitRetrievalFailed, "Ошибка! ЕККА вернул код ошибки!",
         fn_ + ": "},
        {"no register", {}, kExitUsage, "sync needs --host or --registers", ""},
        {"a time that is none",
         {"--host", "127.0.0.1", "--since", "31.12.17 24:00"},
         kExitUsage,
         "--since: \"31.12.17 24:00\" names no date and time",
         ""},
        {"both", {"--host", "127.0.0.1", "--registers", Path("list")}, kExitUsage, "excludes", ""},
    };
    for (const auto& c : cases) {
        const CliOutcome run = Sync(c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        // An empty expectation compares the whole of stdout with "", so it must be empty;
        // otherwise only the start is compared, e.g. the "cut" run begins "<fn>: " because the
        // register was named before it closed.
        EXPECT_EQ(run.out.substr(0, c.out.empty() ? std::string::npos : c.out.size()), c.out)
            << c.what;
    }
    // What came before the cut is kept.
    EXPECT_GT(Documents(), 0);
    // The cut run kept the documents it had already stored, but not all 120.
    EXPECT_LT(Documents(), 120);
}

// The list mixes comments, blank lines, a CRLF line end, a trailing comment and an id after an
// address; the dead register makes the whole run exit kExitUnreachable while the others still
// sync, stdout follows the list's order, and 120 plus 80 documents are stored.
TEST_P(SyncCommandTest, SyncsTheRegistersOfAListAtOnceWithTheWorstStatus) {
    const std::vector<std::string> other = GenerateDocuments(80, 22);
    Register first(documents_);
    Register second(other);
    const std::string dead = "127.0.0.1:" + std::to_string(DeadPort());
    WriteFileAtomically(Path("registers"),
                        "# the shop's registers\n"
                        "127.0.0.1:" +
                            std::to_string(first.port()) + "  12345\n\n   # the cellar\n" + dead +
                            "\r\n127.0.0.1:" + std::to_string(second.port()) + " # till 3\n");
    CliOutcome run = Sync({"--registers", Path("registers"), "--jobs", "2"});
    EXPECT_EQ(run.status, kExitUnreachable) << run.err;
    EXPECT_EQ(run.out, first.address() + ": " + Summary(120, 0, 0) + dead + ": not synced\n" +
                           second.address() + ": " + FiscalNumber(other.front()) +
                           ": 80 new, 0 already archived, 0 conflicts\n");
    EXPECT_EQ(run.err.rfind("tavrelo-cli: " + dead + ": Сервер не отвечает, проверьте IP адрес", 0),
              0u)
        << run.err;
    EXPECT_EQ(Documents(), 200);

    // Without the dead entry the same two registers sync with status 0 and nothing new.
    WriteFileAtomically(Path("registers"), first.address() + "\n" + second.address() + "\n");
    run = Sync({"--registers", Path("registers")});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, first.address() + ": " + Summary(0, 0, 0) + second.address() + ": " +
                           FiscalNumber(other.front()) +
                           ": 0 new, 0 already archived, 0 conflicts\n");
}

// The list is named relative to the working folder; its errors name the file and line, e.g.
// "registers:2" for the second line with two colons.
TEST_P(SyncCommandTest, ABadListOfRegistersIsRefusedNamingTheLine) {
    const struct {
        const char* text;
        int status;
        std::string message;
    } cases[] = {
        {"127.0.0.1\n127.0.0.1:80:1\n", kExitUsage,
         "registers:2: expected \"host[:port] [id]\" (port 1 to 65535), got \"127.0.0.1:80:1\""},
        {"127.0.0.1:0\n", kExitUsage, "registers:1: expected"},
        {"# nothing\n127.0.0.1:http\n", kExitUsage, "registers:2: expected"},
        {"127.0.0.1 12345 more\n", kExitUsage, "registers:1: expected"},
        {":34949\n", kExitUsage, "registers:1: expected"},
        {"# nothing\n\n", kExitUsage, "registers lists no register"},
    };
    for (const auto& c : cases) {
        WriteFileAtomically(Path("registers"), c.text);
        const CliOutcome run = Sync({"--registers", "registers"});
        EXPECT_EQ(run.status, c.status) << c.text;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // An absent list exits kExitInput, and on SQLite no archive file is created for it.
    const CliOutcome run = Sync({"--registers", "absent"});
    EXPECT_EQ(run.status, kExitInput);
    if (GetParam() == Store::kSqlite) {
        EXPECT_FALSE(fs::exists(target_));  // refused before the archive was made
    }
}

TEST_P(SyncCommandTest, ADifferentDocumentIsReportedAndKeptAside) {
    // The archive already holds the tape, so the altered first document meets its archived
    // counterpart.
    ASSERT_EQ(Run({"import", Path("tape.xml"), "--archive", target_}).status, kExitOk);
    std::vector<std::string> served = documents_;
    const std::size_t mac_end = served[0].rfind("</MAC>");
    // The character before "</MAC>" becomes 'B' if it was 'A' and 'A' otherwise, so it always
    // differs from the archived one.
    served[0][mac_end - 1] = served[0][mac_end - 1] == 'A' ? 'B' : 'A';
    Register reg(served);
    const CliOutcome run = Sync(reg.Args());
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, Summary(0, 0, 1));
    EXPECT_EQ(run.err, "tavrelo-cli: register " + fn_ +
                           ", document 1: differs from the archived document; kept aside as a "
                           "conflict, the archived one is unchanged\n");
    EXPECT_TRUE(RendersAsTheTape());
}

// Ten documents of one register are archived, then a register with other documents answers on the
// same port; the summary names the new fiscal number first, then the address line with both
// numbers.
TEST_P(SyncCommandTest, AnotherRegisterAtTheAddressIsNamedInTheSummary) {
    std::uint16_t port = 0;
    {
        Register before(std::vector<std::string>(documents_.begin(), documents_.begin() + 10));
        port = before.port();
        ASSERT_EQ(Sync(before.Args()).status, kExitOk);
    }
    const std::vector<std::string> other = GenerateDocuments(300, 23);
    Register after(other, {}, port);
    const CliOutcome run = Sync(after.Args());
    EXPECT_EQ(run.status, kExitOk) << run.err;
    const std::string new_fn = FiscalNumber(other.front());
    EXPECT_EQ(run.out, new_fn + ": 300 new, 0 already archived, 0 conflicts\n" + after.address() +
                           ": another register answers than before: " + new_fn +
                           " (before: " + fn_ + "); the documents of each are kept apart\n");
}

// Another program holds the archive's write lock longer than the sync waits.
TEST_P(SyncCommandTest, ALockedArchiveIsReportedAndNothingIsStored) {
    ASSERT_EQ(Run({"import", Path("tape.xml"), "--archive", target_}).status, kExitOk);
    const std::vector<std::string> other = GenerateDocuments(10, 24);
    Register reg(other);
    // A second connection opens a write transaction and holds it through the whole sync; on
    // PostgreSQL the documents table is also locked explicitly.
    const auto holder = Raw();
    holder->Begin(archive::TransactionMode::kWrite);
    if (GetParam() == Store::kPostgres) holder->Execute("LOCK TABLE documents IN EXCLUSIVE MODE");
    // SyncHere waits only 100 ms for the lock, so it fails with kExitArchive and the row count
    // stays at 120 until the holder rolls back.
    const CliOutcome run = SyncHere(reg.Args());
    holder->Rollback();
    EXPECT_EQ(run.status, kExitArchive);
    EXPECT_NE(run.err.find("tavrelo-cli: archive: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("it is locked by another program"), std::string::npos) << run.err;
    EXPECT_EQ(Documents(), 120);
}

// Read access only: an SQLite file of another user, a PostgreSQL role that may only select.
TEST_P(SyncCommandTest, AnArchiveThatMayOnlyBeReadIsLeftAsItWas) {
    ASSERT_EQ(Run({"import", Path("tape.xml"), "--archive", target_}).status, kExitOk);
    Register reg(GenerateDocuments(10, 25));
    // On SQLite the file's bytes are kept so the run can be shown to leave them untouched.
    const std::string before = GetParam() == Store::kSqlite ? ReadFile(target_) : "";
    CliOutcome run;
    {
        // ReadOnlyArchive supplies the program, the target and the arguments under which the
        // archive may only be read.
        const testing::ReadOnlyArchive reader(GetParam(), target_, folder_, TAVRELO_CLI_PATH);
        std::vector<std::string> args = {"sync", "--archive", reader.target()};
        for (const std::string& arg : reg.Args()) args.push_back(arg);
        run = RunCli(reader.program(), folder_, reader.Arguments(args));
    }
    EXPECT_EQ(run.status, kExitArchive);
    EXPECT_NE(run.err.find("it cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(Documents(), 120);
    if (GetParam() == Store::kSqlite) {
        EXPECT_EQ(run.out, "");  // refused before the register was spoken to
        EXPECT_EQ(ReadFile(target_), before);
    }
}

// SIGKILL in the middle of a slow sync: the archive opens and is sound, and the next sync
// fetches what is missing, each document once.
TEST_P(SyncCommandTest, ASyncKilledMidwayIsCompletedByTheNext) {
    // A 5 ms delay per reply makes the sync slow enough to be killed while documents are still
    // coming.
    RegisterOptions slow;
    slow.faults.reply_delay = 5ms;
    Register reg(documents_, std::move(slow));
    const std::string port = std::to_string(reg.port());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child drops its output into /dev/null and runs the real CLI; _exit(127) is reached
        // only if execl fails.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(TAVRELO_CLI_PATH, TAVRELO_CLI_PATH, "sync", "--archive", target_.c_str(), "--host",
                "127.0.0.1", "--port", port.c_str(), nullptr);
        ::_exit(127);
    }
    // Killed once a few documents are stored, or after five seconds whatever came.
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    std::int64_t stored = 0;
    // Polls every 20 ms until 20 documents are stored or five seconds pass; Documents() may throw
    // before the archive exists.
    while (stored < 20 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(20ms);
        try {
            stored = Documents();
        } catch (const std::exception&) {
            // Not created yet.
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit would mean the sync finished before the kill, which this test cannot use.
    ASSERT_TRUE(WIFSIGNALED(status));
    stored = Documents();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 120);

    // On SQLite the file must pass integrity_check after the kill.
    if (GetParam() == Store::kSqlite) {
        const auto db = Raw();
        const auto check = db->Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check->Step());
        EXPECT_EQ(check->Text(0), "ok");
    }
    const CliOutcome run = Sync(reg.Args());
    EXPECT_EQ(run.status, kExitOk) << run.err;
    // The next sync fetches only what is missing, e.g. 35 stored before the kill gives "85 new".
    EXPECT_EQ(run.out, Summary(static_cast<int>(120 - stored), 0, 0));
    EXPECT_EQ(Documents(), 120);
    EXPECT_TRUE(RendersAsTheTape());
}

// Every test runs once on SQLite and once on PostgreSQL, each instance named by ArchiveStoreName.
INSTANTIATE_TEST_SUITE_P(Stores, SyncCommandTest,
                         ::testing::Values(Store::kSqlite, Store::kPostgres),
                         testing::ArchiveStoreName);

}  // namespace
}  // namespace tavrelo::cli

// tavrelo-cli import, render --archive, search, and export and audit --archive, run as the real
// program, on SQLite and on PostgreSQL alike.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "archive/archive_error.h"
#include "archive/database.h"
#include "archive/tape_documents.h"
#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/import_command.h"
#include "common/atomic_file.h"
#include "platform/pg/pg_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "register/generator.h"
#include "support/archive_stores.h"
#include "support/postgres_cluster.h"

namespace tavrelo::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The folder of sample tapes and their golden outputs, passed in by the build.
const fs::path kData = TAVRELO_DATA_DIR;

std::string Tape(const std::string& name) { return (kData / (name + ".xml")).string(); }
// For example, Golden("tape-8-12", "all") reads tape-8-12.all.txt beside the tape.
std::string Golden(const std::string& tape, const std::string& type) {
    return ReadFile(kData / (tape + "." + type + ".txt"));
}

// The DI column of a search's text list.
std::vector<std::string> ListedDocuments(const std::string& list) {
    std::vector<std::string> di;
    std::istringstream lines(list);
    std::string line;
    // The first line is the column header and is skipped.
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string fn, number;
        // The first field is the FN and the second the DI; the rest of the line is ignored. Values
        // stay text, so order and repeats show in the result.
        fields >> fn >> number;
        di.push_back(number);
    }
    return di;
}

using Store = testing::ArchiveStore;

// Runs once per store, SQLite and PostgreSQL. folder_ is a scratch folder, and target_ is the
// archive argument: an SQLite file path, or a PostgreSQL connection string holding user=tavrelo.
class ArchiveCommands : public testing::ArchiveTargetTest {
  protected:
    ArchiveCommands() : ArchiveTargetTest("tavrelo_cli_archive") {}

    // Runs the built program with folder_ as the folder given to RunCli, where its streams are
    // kept.
    CliOutcome Run(const std::vector<std::string>& args) {
        return RunCli(TAVRELO_CLI_PATH, folder_, args);
    }
    CliOutcome Import(const std::vector<std::string>& files) {
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), files.begin(), files.end());
        args.insert(args.end(), {"--archive", target_});
        return Run(args);
    }
    CliOutcome Search(std::vector<std::string> args) {
        args.insert(args.begin(), {"search", "--archive", target_});
        return Run(args);
    }

    // A direct connection to the archive, bypassing the program, used to inspect tables or to
    // tamper with them.
    std::unique_ptr<archive::Database> Raw() { return testing::RawStore(GetParam(), target_); }
    std::int64_t Documents() { return testing::CountRows(GetParam(), target_, "documents"); }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
};

TEST_P(ArchiveCommands, RendersFromTheArchiveWhatRenderMakesOfTheTape) {
    // Both tapes have the same register: 5 and 10 documents give 15 new, and the second import of
    // tape-8-12 finds all 5 already there.
    CliOutcome run = Import({Tape("tape-8-12"), Tape("tape-20-29")});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "5555555555: 15 new, 0 already archived, 0 conflicts\n");
    run = Import({Tape("tape-8-12")});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "5555555555: 0 new, 5 already archived, 0 conflicts\n");

    const struct {
        const char* tape;
        const char* first;
        const char* last;
        const char* z_first;
        const char* z_last;
    } tapes[] = {{"tape-8-12", "8", "12", "52", "54"}, {"tape-20-29", "20", "29", "60", "61"}};
    for (const auto& tape : tapes) {
        for (const std::string type : {"z", "check", "all", "cash"}) {
            SCOPED_TRACE(std::string(tape.tape) + " " + type);
            // The z type is chosen by Z-report numbers, the others by DI, so each tape gives both
            // ranges.
            const bool z = type == "z";
            run = Run({"render", "--archive", target_, "--numbers", z ? tape.z_first : tape.first,
                       z ? tape.z_last : tape.last, "--type", type, "--output", Path("out.txt")});
            ASSERT_EQ(run.status, kExitOk) << run.err;
            EXPECT_EQ(ReadFile(Path("out.txt")), Golden(tape.tape, type));
        }
    }
    // A period, the register named, and standard output as render writes it.
    run = Run({"render", "--archive", target_, "--register", "5555555555", "--dates",
               "30.04.14 00:00", "05.05.14 09:35"});
    ASSERT_EQ(run.status, kExitOk) << run.err;
    // The date range covers exactly the documents of tape-8-12, so the output equals render of
    // that file to standard output.
    EXPECT_EQ(run.out, Run({"render", Tape("tape-8-12")}).out);
    // No archived document falls in this later range; render reports the absence of data and still
    // exits OK.
    run = Run({"render", "--archive", target_, "--dates", "05.05.14 09:36", "31.05.14 23:59"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "Запрашиваемые данные отсутствуют!\n");
}

TEST_P(ArchiveCommands, ADifferentDocumentIsReportedAndKeptAsideTheArchivedOneStays) {
    ASSERT_EQ(Import({Tape("tape-8-12")}).status, kExitOk);
    std::string changed = ReadFile(Tape("tape-8-12"));
    // The changed MAC makes document 10 differ from the archived one.
    changed.replace(changed.find("yzF1Nt7"), 7, "yzF1Nt8");  // the MAC of document 10
    WriteFileAtomically(Path("changed.xml"), changed);
    const CliOutcome run = Import({Path("changed.xml")});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, "5555555555: 0 new, 4 already archived, 1 conflicts\n");
    EXPECT_NE(run.err.find("register 5555555555, document 10: differs from the archived document; "
                           "kept aside as a conflict"),
              std::string::npos)
        << run.err;
    // The archived version stays in place, so render still matches the golden output of the
    // unchanged tape.
    const CliOutcome rendered =
        Run({"render", "--archive", target_, "--numbers", "8", "12", "--output", Path("out.txt")});
    ASSERT_EQ(rendered.status, kExitOk) << rendered.err;
    EXPECT_EQ(ReadFile(Path("out.txt")), Golden("tape-8-12", "all"));
    const auto db = Raw();
    // The differing version is stored in conflicts, as exactly one row.
    const auto kept = db->Prepare("SELECT xml FROM conflicts");
    ASSERT_TRUE(kept->Step());
    EXPECT_NE(kept->Blob(0).find("yzF1Nt8"), std::string::npos);
    EXPECT_FALSE(kept->Step());
}

TEST_P(ArchiveCommands, SearchFindsByAmountNumberPeriodAndAWordInAnyCase) {
    ASSERT_EQ(Import({Tape("tape-8-12"), Tape("tape-20-29")}).status, kExitOk);
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> di;
    } cases[] = {
        {{"--amount", "254.40"}, {"20"}},
        {{"--amount", "254.4"}, {"20"}},
        {{"--receipt", "204"}, {"23"}},
        {{"--z", "60"}, {"25"}},
        {{"--register", "5555555555", "--z", "52"}, {"9"}},
        {{"--dates", "03.06.14 00:00", "03.06.14 23:59"}, {"27", "28", "29"}},
        {{"--text", "МОЛОКО"}, {"8", "20", "23"}},
        {{"--text", "сІК"}, {"20"}},
        {{"--text", "молоко", "--dates", "01.06.14 00:00", "01.06.14 23:59"}, {"20", "23"}},
    };
    for (const auto& c : cases) {
        const CliOutcome run = Search(c.args);
        EXPECT_EQ(run.status, kExitOk) << c.args[0] << run.err;
        EXPECT_EQ(ListedDocuments(run.out), c.di) << c.args[0] << " " << c.args[1];
    }
    // Receipt 204 is document 23, a cancelled receipt; its kind column says so.
    CliOutcome run = Search({"--receipt", "204"});
    EXPECT_EQ(run.out,
              "ФН          Документ  Время                Вид                Номер  Сумма\n"
              "5555555555        23  01.06.2014 10:35:00  Чек (аннулирован)    204  12.50\n");
    // In JSON, a Z-report has a null total and a timestamp in ISO form.
    run = Search({"--z", "61", "--format", "json"});
    EXPECT_EQ(run.out,
              "[\n  {\n    \"fiscal_number\": \"5555555555\",\n    \"di\": 26,\n"
              "    \"timestamp\": \"2014-06-02T20:00:00\",\n    \"kind\": \"z_report\",\n"
              "    \"number\": 61,\n    \"total\": null,\n    \"cancelled\": false\n  }\n]\n");
    // With --render, the matches are rendered one after another in DI order 8, 20, 23.
    run = Search({"--text", "молоко", "--render"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    const std::string receipt20 =
        Run({"render", "--archive", target_, "--numbers", "20", "20"}).out;
    const std::string receipt23 =
        Run({"render", "--archive", target_, "--numbers", "23", "23"}).out;
    const std::string receipt8 = Run({"render", "--archive", target_, "--numbers", "8", "8"}).out;
    EXPECT_EQ(run.out, receipt8 + receipt20 + receipt23);
    // Payment form names are not searched. No match still exits OK, with empty output and a
    // message on stderr.
    run = Search({"--text", "гроші"});  // a payment, no item
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tavrelo-cli: no document matches\n");
    // Three decimals are not whole hundredths, so the amount is a usage error.
    EXPECT_EQ(Search({"--amount", "12.345"}).status, kExitUsage);
}

TEST_P(ArchiveCommands, TheRegisterMustBeChosenAmongSeveral) {
    std::string other = ReadFile(Tape("tape-8-12"));
    // Replaces every FN on the tape. The search restarts at the replaced text, which cannot match
    // again.
    for (std::size_t at = 0; (at = other.find("5555555555", at)) != std::string::npos;) {
        other.replace(at, 10, "4444444444");
    }
    WriteFileAtomically(Path("other.xml"), other);
    const CliOutcome imported = Import({Tape("tape-8-12"), Path("other.xml")});
    EXPECT_EQ(imported.out,
              "4444444444: 5 new, 0 already archived, 0 conflicts\n"
              "5555555555: 5 new, 0 already archived, 0 conflicts\n");
    // Several registers and no --register is a usage error that lists each register with its
    // serial number and document count.
    CliOutcome run = Run({"render", "--archive", target_, "--numbers", "8", "12"});
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err,
              "tavrelo-cli: the archive holds several registers; choose one with --register; it "
              "holds:\n"
              "tavrelo-cli:   4444444444  (serial number 402400089, 5 documents)\n"
              "tavrelo-cli:   5555555555  (serial number 402400089, 5 documents)\n");
    run = Run({"render", "--archive", target_, "--register", "4444444444", "--numbers", "8", "12"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_NE(run.out.find("ФН 4444444444"), std::string::npos);
    // Receipt 138 matches once in each register, so both searches give two rows of equal width.
    EXPECT_EQ(Search({"--receipt", "138"}).out.size(), Search({"--receipt", "140"}).out.size());
    EXPECT_EQ(ListedDocuments(Search({"--receipt", "138"}).out),
              (std::vector<std::string>{"8", "8"}));
}

// Each run names a refused file first and then tape-8-12. The run takes the status of the refused
// file, which adds nothing, while tape-8-12 is stored once across the three runs: 5 rows.
TEST_P(ArchiveCommands, ATapeThatIsRefusedLeavesNothing) {
    const struct {
        const char* file;
        int status;
        const char* message;
    } cases[] = {
        {TAVRELO_TEST_DATA_DIR "/cli/malformed.xml", kExitBadResponse, "not imported: "},
        {TAVRELO_TEST_DATA_DIR "/cli/bad-number.xml", kExitBadResponse, "not imported: "},
        {TAVRELO_TEST_DATA_DIR "/cli/absent.xml", kExitInput, "not imported: Cannot open"},
    };
    for (const auto& c : cases) {
        const CliOutcome run = Import({c.file, Tape("tape-8-12")});
        EXPECT_EQ(run.status, c.status) << c.file;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(Documents(), 5);
}

TEST_P(ArchiveCommands, AnArchiveOfANewerVersionOrOfAnotherProgramIsRefusedAndLeft) {
    ASSERT_EQ(Import({Tape("tape-8-12")}).status, kExitOk);
    // The version is raised past the 2 this program knows; every command refuses and writes
    // nothing to stdout.
    Raw()->Execute("UPDATE tavrelo_archive SET version = 3");
    const std::vector<std::vector<std::string>> commands = {
        {"import", Tape("tape-20-29"), "--archive", target_},
        {"render", "--archive", target_, "--numbers", "8", "12"},
        {"search", "--archive", target_, "--z", "52"},
    };
    for (const auto& command : commands) {
        const CliOutcome run = Run(command);
        EXPECT_EQ(run.status, kExitArchive) << command[0];
        EXPECT_NE(run.err.find("was made by a newer Tavrelo (archive version 3; this program knows "
                               "versions up to 2)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    // With the version set back, the 5 documents are all still there.
    Raw()->Execute("UPDATE tavrelo_archive SET version = 2");
    EXPECT_EQ(Documents(), 5);

    // Without its marker table, the database is not taken for an archive, and the message lists
    // its other tables.
    Raw()->Execute("DROP TABLE tavrelo_archive");
    const CliOutcome run = Import({Tape("tape-20-29")});
    EXPECT_EQ(run.status, kExitArchive);
    EXPECT_NE(run.err.find("is not a Tavrelo archive: it holds other tables (arrivals, conflicts, "
                           "document_xml, documents, item_names, ...)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Documents(), 5);
}

// Read access only: an SQLite file of another user (or write-protected), a PostgreSQL role that
// may only select. Searching works; importing is refused before anything is written.
TEST_P(ArchiveCommands, AnArchiveThatMayOnlyBeReadIsReadButNeverWritten) {
    ASSERT_EQ(Import({Tape("tape-8-12")}).status, kExitOk);
    std::string target = target_;
    std::string cli = TAVRELO_CLI_PATH;
    std::vector<std::string> prefix;
    std::string before;
    if (GetParam() == Store::kSqlite) {
        // Kept to prove below that the file did not change by a byte.
        before = ReadFile(target_);
        if (::geteuid() == 0) {
            // As root, file permissions would not stop writing, so the program runs as nobody
            // through runuser.
            cli = "runuser";
            prefix = {"-u", "nobody", "--", TAVRELO_CLI_PATH};
        } else {
            // The file becomes read-only, and the folder loses write permission, so no file can be
            // created beside the archive.
            fs::permissions(target_, fs::perms::owner_read | fs::perms::group_read);
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        }
    } else {
        // The test's own schema, read back from the connection, names the role so each test gets
        // its own.
        std::string schema;
        {
            const auto db = Raw();
            const auto row = db->Prepare("SELECT current_schema()");
            ASSERT_TRUE(row->Step());
            schema = row->Text(0);
        }
        const std::string role = "reader_" + schema;
        testing::SharedPostgresCluster().Execute(
            "CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA " + schema + " TO " + role +
            "; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + role);
        // Swaps user=tavrelo, 12 characters, for the new role, which may only select.
        target.replace(target.find("user=tavrelo"), 12, "user=" + role);
    }
    // Runs through runuser when prefix is set, otherwise the program directly.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), prefix.begin(), prefix.end());
        return RunCli(cli, folder_, args);
    };
    const CliOutcome imported = run({"import", Tape("tape-20-29"), "--archive", target});
    const CliOutcome found = run({"search", "--archive", target, "--z", "52"});
    if (GetParam() == Store::kSqlite && ::geteuid() != 0) {
        // Gives back the owner's rights on the folder that the setup took, before the checks run.
        fs::permissions(folder_, fs::perms::owner_all);
    }
    EXPECT_EQ(imported.status, kExitArchive);
    EXPECT_NE(imported.err.find("it cannot be written"), std::string::npos) << imported.err;
    EXPECT_EQ(found.status, kExitOk) << found.err;
    EXPECT_EQ(ListedDocuments(found.out), std::vector<std::string>{"9"});
    EXPECT_EQ(Documents(), 5);
    if (GetParam() == Store::kSqlite) {
        EXPECT_EQ(ReadFile(target_), before);
    }
}

// Another program holds the archive's write lock longer than the import waits.
TEST_P(ArchiveCommands, ALockedArchiveIsReportedAndNothingIsStored) {
    ASSERT_EQ(Import({Tape("tape-8-12")}).status, kExitOk);
    // Another connection holds a write transaction for the whole import; on PostgreSQL an explicit
    // exclusive lock on documents is also taken, which keeps other writers out.
    const auto other = Raw();
    other->Begin(archive::TransactionMode::kWrite);
    if (GetParam() == Store::kPostgres) other->Execute("LOCK TABLE documents IN EXCLUSIVE MODE");

    std::vector<std::string> args = {"tavrelo-cli", "import", Tape("tape-20-29"), "--archive",
                                     target_};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    CommandLine commands;
    // The import runs inside this test process, through CommandLine, so it can be given a wait of
    // only 100 ms.
    commands.Add<ImportCommand>(archive::ArchiveOpenOptions{.wait = 100ms});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = commands.Run(static_cast<int>(argv.size()), argv.data());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The lock is released only after the import has given up.
    other->Rollback();

    EXPECT_EQ(status, kExitArchive);
    EXPECT_EQ(out, "no documents imported\n");
    EXPECT_NE(err.find("tavrelo-cli: archive: "), std::string::npos) << err;
    EXPECT_NE(err.find("it is locked by another program"), std::string::npos) << err;
    EXPECT_EQ(Documents(), 5);
}

// Both write, neither may be refused and no document may be stored twice.
TEST_P(ArchiveCommands, TwoImportsOfOneTapeAtOnceStoreEveryDocumentOnce) {
    constexpr int kCount = 1500;
    // 1500 generated documents, imported by two processes at once.
    WriteFileAtomically(Path("tape.xml"), GenerateTape(kCount, 3));
    // On SQLite the file is removed, so both processes race to create it.
    if (GetParam() == Store::kSqlite) fs::remove(target_);  // both create it
    CliOutcome runs[2];
    // Each in a folder of its own, where its streams go.
    const auto import = [&](int i) {
        const fs::path folder = folder_ / ("import" + std::to_string(i));
        fs::create_directories(folder);
        runs[i] =
            RunCli(TAVRELO_CLI_PATH, folder, {"import", Path("tape.xml"), "--archive", target_});
    };
    std::thread first(import, 0);
    std::thread second(import, 1);
    first.join();
    second.join();
    // The summary is the last line of stdout; new and already archived are captured so their sums
    // can be checked.
    const std::regex summary(": ([0-9]+) new, ([0-9]+) already archived, 0 conflicts\n$");
    int added = 0;
    for (const CliOutcome& run : runs) {
        ASSERT_EQ(run.status, kExitOk) << run.err;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(run.out, match, summary)) << run.out;
        // Each run saw every document once, either as new or as already archived.
        EXPECT_EQ(std::stoi(match[1]) + std::stoi(match[2]), kCount);
        added += std::stoi(match[1]);
    }
    // Across both runs, each document was new exactly once.
    EXPECT_EQ(added, kCount);
    EXPECT_EQ(Documents(), kCount);
    // The archive renders the same text as the tape file.
    ASSERT_EQ(Run({"render", "--archive", target_, "--numbers", "1", std::to_string(kCount),
                   "--output", Path("archived.txt")})
                  .status,
              kExitOk);
    ASSERT_EQ(Run({"render", Path("tape.xml"), "--output", Path("file.txt")}).status, kExitOk);
    EXPECT_EQ(ReadFile(Path("archived.txt")), ReadFile(Path("file.txt")));
}

// A file that is no archive is never written, whatever the command.
TEST(SqliteArchiveCommands, AFileThatIsNoArchiveIsRefusedAndLeftAsItWas) {
    // A folder of its own, named by process ID, as it is not the fixture's folder.
    const fs::path folder =
        fs::temp_directory_path() / ("tavrelo_cli_garbage_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string tape = ReadFile(Tape("tape-8-12"));
    WriteFileAtomically(folder / "tape.xml", tape);
    // The tape file itself is given as the archive.
    const std::string archive = (folder / "tape.xml").string();
    const std::vector<std::vector<std::string>> commands = {
        {"import", Tape("tape-20-29"), "--archive", archive},
        {"search", "--archive", archive, "--z", "52"},
        {"render", "--archive", archive, "--numbers", "8", "12"},
    };
    for (const auto& command : commands) {
        const CliOutcome run = RunCli(TAVRELO_CLI_PATH, folder, command);
        EXPECT_EQ(run.status, kExitArchive) << command[0];
        EXPECT_NE(run.err.find("tape.xml: it is not a Tavrelo archive (not an SQLite database)"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(ReadFile(archive), tape);
    // stdout and stderr are the files RunCli leaves in the folder; without them only tape.xml may
    // remain.
    fs::remove(folder / "stdout");
    fs::remove(folder / "stderr");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

// export --archive gives the bytes export gives of a file that holds the same documents in DI
// order, whichever way they are chosen.
TEST_P(ArchiveCommands, ExportsFromTheArchiveWhatExportMakesOfTheTape) {
    // 400 generated documents of another register, imported later in this test.
    const std::vector<std::string> generated = GenerateDocuments(400, 11);
    WriteFileAtomically(Path("generated.xml"), archive::ResponseText(generated));
    ASSERT_EQ(Import({Tape("tape-8-12"), Tape("tape-20-29")}).status, kExitOk);
    // The Z-reports of tape-8-12 alone (documents 9, 11 and 12), and its receipts (8 and 10).
    std::vector<std::string> reports, receipts;
    const std::string tape = ReadFile(Tape("tape-8-12"));
    // Documents with a Z element go to reports, the rest to receipts; tape-8-12 has three of each
    // kind combined to five documents.
    for (std::string_view document : archive::SplitTapeDocuments(tape)) {
        (document.find("<Z") != std::string_view::npos ? reports : receipts).emplace_back(document);
    }
    ASSERT_EQ(reports.size(), 3u);
    WriteFileAtomically(Path("reports.xml"), archive::ResponseText(reports));
    WriteFileAtomically(Path("receipts.xml"), archive::ResponseText(receipts));

    const struct {
        std::vector<std::string> selection;
        std::string file;
    } cases[] = {
        {{"--numbers", "8", "12"}, Tape("tape-8-12")},
        {{"--register", "5555555555", "--numbers", "20", "29"}, Tape("tape-20-29")},
        {{"--dates", "30.04.14 00:00", "05.05.14 09:35"}, Tape("tape-8-12")},
        {{"--dates", "01.06.14 00:00", "03.06.14 23:59"}, Tape("tape-20-29")},
        {{"--numbers", "52", "54", "--type", "z"}, Path("reports.xml")},
        {{"--numbers", "8", "12", "--type", "check"}, Path("receipts.xml")},
    };
    // Each selection on the archive must give the bytes that export gives for the file holding the
    // same documents.
    for (const std::string format : {"json", "csv"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(format + " " + c.selection[0] + " " + c.selection[1]);
            std::vector<std::string> args = {"export", "--archive", target_, "--format", format};
            args.insert(args.end(), c.selection.begin(), c.selection.end());
            const CliOutcome archived = Run(args);
            const CliOutcome file = Run({"export", c.file, "--format", format});
            ASSERT_EQ(archived.status, kExitOk) << archived.err;
            ASSERT_EQ(file.status, kExitOk) << file.err;
            EXPECT_EQ(archived.out, file.out);
            EXPECT_EQ(archived.err, "");
        }
    }

    // A longer tape of another register, to a file as export writes one.
    ASSERT_EQ(Import({Path("generated.xml")}).status, kExitOk);
    // The FN is the 10 characters after FN=" in the first generated document.
    const std::string fn = generated.front().substr(generated.front().find("FN=\"") + 4, 10);
    for (const std::string format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(Run({"export", "--archive", target_, "--register", fn, "--numbers", "1", "400",
                       "--format", format, "--output", Path("archived.out")})
                      .status,
                  kExitOk);
        ASSERT_EQ(
            Run({"export", Path("generated.xml"), "--format", format, "--output", Path("file.out")})
                .status,
            kExitOk);
        EXPECT_EQ(ReadFile(Path("archived.out")), ReadFile(Path("file.out")));
    }

    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } refused[] = {
        {{"export", "--archive", target_, "--format", "csv"},
         kExitUsage,
         "tavrelo-cli: export --archive needs --numbers or --dates\n"},
        {{"export", "--format", "csv"},
         kExitUsage,
         "tavrelo-cli: export needs FILE or --archive\n"},
        {{"export", "--archive", target_, "--format", "csv", "--numbers", "8", "12"},
         kExitUsage,
         "tavrelo-cli: the archive holds several registers"},
        {{"export", "--archive", target_, "--format", "csv", "--register", "5555555555",
          "--numbers", "12", "8"},
         kExitCheckFailed,
         "tavrelo-cli: "},
        {{"export", Tape("tape-8-12"), "--format", "csv", "--type", "z"}, kExitUsage, ""},
    };
    for (const auto& c : refused) {
        const CliOutcome run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    }
}

// The audit of an archive is the audit of a file that holds the register's documents, and tells
// beside it where the gaps come from and which versions were kept aside.
TEST_P(ArchiveCommands, AuditsTheArchiveAsTheTapeAndTellsWhereItsGapsComeFrom) {
    ::setenv("TZ", "UTC", 1);
    // As on a file: the same lines, the same exit status.
    ASSERT_EQ(Import({Tape("tape-20-29")}).status, kExitOk);
    CliOutcome run = Run({"audit", "--archive", target_});
    EXPECT_EQ(run.status, kExitFindings) << run.err;
    EXPECT_EQ(run.out, Run({"audit", Tape("tape-20-29")}).out);
    EXPECT_EQ(run.err, "");

    // Another register: documents 1 to 20 without 8 and 9 came in one import, 31 to 60 in a
    // second; 21 to 30 never came.
    const std::vector<std::string> documents = GenerateDocuments(60, 5);
    const std::string fn = documents.front().substr(documents.front().find("FN=\"") + 4, 10);
    std::vector<std::string> first, second;
    // first holds documents 1 to 20 without 8 and 9, 18 in all; second holds 31 to 60.
    for (int di = 1; di <= 60; ++di) {
        if (di <= 20 && di != 8 && di != 9) first.push_back(documents[di - 1]);
        if (di > 30) second.push_back(documents[di - 1]);
    }
    WriteFileAtomically(Path("first.xml"), archive::ResponseText(first));
    WriteFileAtomically(Path("second.xml"), archive::ResponseText(second));
    ASSERT_EQ(Import({Path("first.xml"), Path("second.xml")}).status, kExitOk);
    // Document 40 again, with another MAC.
    std::string changed = documents[39];
    // Overwrites the last 4 characters of the MAC text, so only the MAC differs and a conflict is
    // recorded.
    changed.replace(changed.rfind("</MAC>") - 4, 4, "ABCD");
    WriteFileAtomically(Path("changed.xml"), archive::ResponseText({changed}));
    ASSERT_EQ(Import({Path("changed.xml")}).status, kExitOk);
    // Known times (UTC): 14.11.2023 22:13:20 and 10 and 20 seconds later.
    for (const auto& [file, started] : {std::pair{"first.xml", 1700000000},
                                        {"second.xml", 1700000010},
                                        {"changed.xml", 1700000020}}) {
        // Each arrival is matched by its source path and given fixed epoch seconds, 10 seconds
        // apart, so the report's times are known.
        Raw()->Execute("UPDATE arrivals SET started = " + std::to_string(started) +
                       " WHERE source = '" + Path(file) + "'");
    }

    // Three kinds of line come from the archive. A gap inside one arrival is put on the register.
    // A gap between arrivals gets its own line. The later version of document 40 is reported as a
    // conflict.
    run = Run({"audit", "--archive", target_, "--register", fn});
    EXPECT_EQ(run.status, kExitFindings) << run.err;
    const std::string whole = run.out;
    for (const std::string& line : {
             std::string("Предупреждение: документ 10: Пропущены документы с № 8 по № 9\n"),
             "Предупреждение: документ 10: Пропущены чеки с № 8 по № 9\n"
             "Сведения: документ 10: Регистратор не выдал документы с № 8 по № 9: соседние "
             "документы пришли в одном поступлении (импорт файла " +
                 Path("first.xml") + ", 14.11.2023 22:13:20)\n",
             "Предупреждение: документ 31: Пропущены чеки с № 21 по № 30\n"
             "Сведения: документ 31: Пропуск между поступлениями: документы с № 21 по № 30 не "
             "получены; до пропуска: импорт файла " +
                 Path("first.xml") + ", 14.11.2023 22:13:20; после: импорт файла " +
                 Path("second.xml") + ", 14.11.2023 22:13:30\n",
             "Предупреждение: документ 40: Конфликт: документ пришёл ещё раз с другим "
             "содержимым (импорт файла " +
                 Path("changed.xml") +
                 ", 14.11.2023 22:13:40); эта версия отложена, в архиве остался прежний "
                 "документ (ФН " +
                 fn + ")\n",
         }) {
        EXPECT_NE(whole.find(line), std::string::npos) << line << "\nin\n" << whole;
    }
    // Besides, what the audit of a file that holds the same documents finds.
    std::vector<std::string> archived = first;
    archived.insert(archived.end(), second.begin(), second.end());
    WriteFileAtomically(Path("archived.xml"), archive::ResponseText(archived));
    std::string expected = Run({"audit", Path("archived.xml")}).out;
    std::string without_archive;
    std::istringstream lines(whole);
    // Lines only the archive can give are dropped; the rest must equal the file's audit.
    for (std::string line; std::getline(lines, line);) {
        const bool archive_only = line.find("Регистратор не выдал") != std::string::npos ||
                                  line.find("Пропуск между поступлениями") != std::string::npos ||
                                  line.find("Конфликт") != std::string::npos;
        if (!archive_only) without_archive += line + "\n";
    }
    // 0 when the report has no count line, as a clean report words it otherwise.
    const auto warnings = [](const std::string& text) {
        std::smatch match;
        std::regex_search(text, match, std::regex("Предупреждений: ([0-9]+)"));
        return match.empty() ? 0 : std::stoi(match[1]);
    };
    // The archive audit has one more warning: the conflict.
    EXPECT_EQ(warnings(whole), warnings(expected) + 1);  // the conflict
    // With the counts stripped from both, the remaining text must match.
    expected = std::regex_replace(expected, std::regex("Предупреждений: [0-9]+"), "");
    without_archive = std::regex_replace(without_archive, std::regex("Предупреждений: [0-9]+"), "");
    EXPECT_EQ(without_archive, expected);

    // A period that holds documents 1 to 20: the gap between the imports lies outside it, and so
    // does the conflict.
    const std::string stamp = [&] {
        // The TS of document 20, cut into the DD.MM.YY hh:mm form the --dates option takes.
        const std::size_t at = documents[19].find("<TS>") + 4;
        const std::string ts = documents[19].substr(at, 14);
        return ts.substr(6, 2) + "." + ts.substr(4, 2) + "." + ts.substr(2, 2) + " " +
               ts.substr(8, 2) + ":" + ts.substr(10, 2);
    }();
    run =
        Run({"audit", "--archive", target_, "--register", fn, "--dates", "01.01.17 00:00", stamp});
    EXPECT_EQ(run.status, kExitFindings) << run.err;
    EXPECT_NE(run.out.find("Регистратор не выдал документы с № 8 по № 9"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Пропуск между"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Конфликт"), std::string::npos) << run.out;
    // Documents 1 to 20 without 8 and 9 leave 18 in the period; the gap between imports and the
    // conflict at 40 fall outside it.
    EXPECT_NE(run.out.find("Проверено документов: 18."), std::string::npos) << run.out;
}

TEST_P(ArchiveCommands, AuditOfACleanArchiveExitsWithZero) {
    WriteFileAtomically(Path("clean.xml"), GenerateTape(300, 3));
    ASSERT_EQ(Import({Path("clean.xml")}).status, kExitOk);
    const CliOutcome file = Run({"audit", Path("clean.xml")});
    // A clean generated tape exits with 0 as a file; the archive audit must do the same and print
    // the same.
    ASSERT_EQ(file.status, kExitOk) << file.out;
    const CliOutcome run = Run({"audit", "--archive", target_});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    EXPECT_EQ(run.out, file.out);
}

// Reading needs no write lock: export and audit go on while another program writes; an archive
// that is missing or of a newer Tavrelo is refused and left as it was.
TEST_P(ArchiveCommands, ExportAndAuditReadALockedArchiveAndRefuseAMissingOrNewerOne) {
    ASSERT_EQ(Import({Tape("tape-8-12")}).status, kExitOk);
    const std::vector<std::vector<std::string>> commands = {
        {"export", "--archive", target_, "--numbers", "8", "12", "--format", "json"},
        {"audit", "--archive", target_},
    };
    {
        // A writer holds the archive during both commands, and reading goes on regardless.
        const auto other = Raw();
        other->Begin(archive::TransactionMode::kWrite);
        if (GetParam() == Store::kPostgres)
            other->Execute("LOCK TABLE documents IN EXCLUSIVE MODE");
        for (const auto& command : commands) {
            const CliOutcome run = Run(command);
            // tape-8-12 has findings.
            EXPECT_EQ(run.status, command[0] == "audit" ? kExitFindings : kExitOk)
                << command[0] << run.err;
            EXPECT_NE(run.out, "");
        }
        other->Rollback();
    }

    // Version 99 is newer than this program knows, so both readers refuse.
    Raw()->Execute("UPDATE tavrelo_archive SET version = 99");
    for (const auto& command : commands) {
        const CliOutcome run = Run(command);
        EXPECT_EQ(run.status, kExitArchive) << command[0];
        EXPECT_NE(run.err.find("was made by a newer Tavrelo (archive version 99"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }

    if (GetParam() == Store::kSqlite) {
        for (std::vector<std::string> command : commands) {
            // Index 2 is the archive argument in both commands; a missing SQLite file is refused
            // and not created.
            command[2] = Path("missing.sqlite");
            const CliOutcome run = Run(command);
            EXPECT_EQ(run.status, kExitArchive) << command[0];
            EXPECT_NE(run.err.find("tavrelo-cli: archive: "), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fs::exists(Path("missing.sqlite")));
        }
    }
}

// Runs each TEST_P on both stores, named by ArchiveStoreName.
INSTANTIATE_TEST_SUITE_P(Stores, ArchiveCommands,
                         ::testing::Values(Store::kSqlite, Store::kPostgres),
                         testing::ArchiveStoreName);

}  // namespace
}  // namespace tavrelo::cli

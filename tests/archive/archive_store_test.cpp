// The archive's rules and queries, the same tests on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/case_fold.h"
#include "archive/tape_documents.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "platform/archive/open_archive.h"
#include "platform/archive/tape_reader.h"
#include "platform/pg/pg_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "register/generator.h"
#include "support/archive_stores.h"
#include "support/postgres_cluster.h"

namespace tavrelo::archive {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Folder of tape files and their golden outputs, set at build time.
const fs::path kData = TAVRELO_DATA_DIR;

using Store = testing::ArchiveStore;

// Reads name.xml from the data folder and splits it into the documents the archive stores. Each
// document carries its XML and the facts read from it. bytes is declared first, so it is filled
// before documents is parsed from it.
struct Tape {
    std::string bytes;
    std::vector<IncomingDocument> documents;

    explicit Tape(const std::string& name) : bytes(ReadFile(kData / (name + ".xml"))) {
        documents = ReadTapeDocuments(bytes);
    }
};

// Keeps the document numbers in the order Find returned them, so the comparisons also check the
// result order.
std::vector<std::int64_t> Numbers(const std::vector<ArchivedDocument>& found) {
    std::vector<std::int64_t> di;
    for (const auto& document : found) di.push_back(document.di);
    return di;
}

// Each test runs once per store kind; target_ is the SQLite file or the PostgreSQL database that
// GetParam selects.
class ArchiveStoreTest : public testing::ArchiveTargetTest {
  protected:
    ArchiveStoreTest() : ArchiveTargetTest("tavrelo_archive") {}

    // The short 200 ms wait keeps the locked-archive test from stalling.
    std::unique_ptr<Archive> Open(OpenMode mode = OpenMode::kWrite) {
        return OpenArchive(target_, mode, {.wait = 200ms});
    }

    // A second connection to the same store, below the archive.
    std::unique_ptr<Database> Raw() {
        if (GetParam() == Store::kSqlite) return OpenSqliteDatabase(target_, {.create = true});
        return ConnectPostgresDatabase(target_, {});
    }

    // Every call is one arrival of kind "import" from `source`, and it returns one outcome per
    // document in input order.
    std::vector<StoreOutcome> StoreAll(Archive& archive, const std::vector<IncomingDocument>& docs,
                                       const std::string& source = "test") {
        Arrival arrival{"import", source, {}};
        return archive.Store(arrival, docs);
    }

    // The table name is pasted into the SQL, so only literal names are passed. COUNT(*) returns
    // one row, read after a single Step.
    std::int64_t Count(Database& db, const std::string& table) {
        const auto row = db.Prepare("SELECT COUNT(*) FROM " + table);
        row->Step();
        return row->Int(0);
    }
};

TEST_P(ArchiveStoreTest, KeepsEachDocumentOnceAndSetsADifferentVersionAside) {
    const Tape tape("tape-8-12");
    {
        const auto archive = Open();
        // The first store of the five documents gives new for each; the same bytes again give
        // already archived and add nothing.
        EXPECT_EQ(StoreAll(*archive, tape.documents),
                  std::vector<StoreOutcome>(5, StoreOutcome::kNew));
        EXPECT_EQ(StoreAll(*archive, tape.documents),
                  std::vector<StoreOutcome>(5, StoreOutcome::kAlreadyArchived));
    }
    // Document 10 again with another MAC text, twice, then a third version.
    const std::string original(tape.documents[2].xml);
    std::string changed = original;
    changed.replace(changed.find("yzF1Nt7"), 7, "yzF1Nt8");
    std::string third = original;
    third.replace(third.find("yzF1Nt7"), 7, "yzF1Nt9");
    const auto archive = Open();
    std::vector<IncomingDocument> versions = {{changed, tape.documents[2].facts}};
    // Four conflicting outcomes in total, but only two conflict records: the repeated "changed"
    // text is recorded once, keeping its first arrival's how and source, and "third" adds the
    // second record.
    EXPECT_EQ(StoreAll(*archive, versions, "second.xml"),
              std::vector<StoreOutcome>{StoreOutcome::kConflict});
    EXPECT_EQ(StoreAll(*archive, versions), std::vector<StoreOutcome>{StoreOutcome::kConflict});
    versions = {{third, tape.documents[2].facts}, {changed, tape.documents[2].facts}};
    EXPECT_EQ(StoreAll(*archive, versions),
              (std::vector<StoreOutcome>{StoreOutcome::kConflict, StoreOutcome::kConflict}));

    // The archived text stays the first version stored, whatever conflicts follow.
    const std::vector<ArchivedText> kept = archive->Texts({.di = Range{10, 10}});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].xml, original);
    const std::vector<ConflictRecord> conflicts = archive->Conflicts();
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].fn, "5555555555");
    EXPECT_EQ(conflicts[0].di, 10);
    EXPECT_EQ(conflicts[0].xml, changed);
    EXPECT_EQ(conflicts[0].archived_xml, original);
    EXPECT_EQ(conflicts[0].how, "import");
    EXPECT_EQ(conflicts[0].source, "second.xml");
    EXPECT_GT(conflicts[0].arrived, 0);
    EXPECT_EQ(conflicts[1].xml, third);
    // Conflicts filtered by an unknown register number are empty.
    EXPECT_TRUE(archive->Conflicts(std::string("1")).empty());
}

// Within one batch the first of two versions is the archived one, whatever the order of keys.
TEST_P(ArchiveStoreTest, TheFirstOfTwoVersionsInOneArrivalIsArchived) {
    const Tape tape("tape-8-12");
    std::string changed(tape.documents[0].xml);
    changed.replace(changed.find("ur9tgx"), 6, "ur9tgy");
    const std::vector<IncomingDocument> documents = {
        tape.documents[1], {changed, tape.documents[0].facts}, tape.documents[0]};
    EXPECT_EQ(StoreAll(*Open(), documents),
              (std::vector<StoreOutcome>{StoreOutcome::kNew, StoreOutcome::kNew,
                                         StoreOutcome::kConflict}));
    EXPECT_EQ(Open()->Texts({.di = Range{8, 8}}).at(0).xml, changed);
}

// The two tapes make fifteen documents of one register, numbered 8 to 12 and 20 to 29. The summary
// gives their count and first and last number, while the register name stays unset.
TEST_P(ArchiveStoreTest, FindsByRegisterNumberAmountTimeAndItemName) {
    {
        const auto archive = Open();
        StoreAll(*archive, Tape("tape-20-29").documents);
        StoreAll(*archive, Tape("tape-8-12").documents);
    }
    const auto archive = Open(OpenMode::kRead);
    const std::vector<RegisterSummary> registers = archive->Registers();
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].fn, "5555555555");
    EXPECT_EQ(registers[0].zn, "402400089");
    EXPECT_EQ(Cp1251ToUtf8(registers[0].tn), "ПН 111111111111");
    EXPECT_EQ(registers[0].documents, 15);
    EXPECT_EQ(registers[0].first_di, 8);
    EXPECT_EQ(registers[0].last_di, 29);
    EXPECT_EQ(registers[0].first_timestamp, 20140430144200);
    EXPECT_EQ(registers[0].last_timestamp, 20140603180000);
    EXPECT_EQ(registers[0].name, std::nullopt);
    // LastDocument gives the highest-numbered document of a register, and nothing for an unknown
    // one.
    EXPECT_EQ(archive->LastDocument("5555555555")->di, 29);
    EXPECT_EQ(archive->LastDocument("1"), std::nullopt);

    const auto receipt = DocumentKind::kReceipt;
    const auto text = [](const char* utf8) { return std::optional(Utf8ToCp1251(utf8)); };
    // Conditions combine, as the last case shows by narrowing the milk receipts to those of one
    // day. Timestamps are compared as yyyymmddhhmmss integers, so a day runs from 000000 to
    // 235959. Text search ignores case, covers Ukrainian letters, looks only in item names, and
    // takes "%" and "_" only as themselves.
    const struct {
        const char* what;
        DocumentQuery query;
        std::vector<std::int64_t> di;
    } cases[] = {
        {"everything", {}, {8, 9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"a register", {.fn = "5555555555", .di = Range{11, 21}}, {11, 12, 20, 21}},
        {"another register", {.fn = "555555555"}, {}},
        {"an amount", {.kind = receipt, .total = 25440}, {20}},
        {"a receipt number", {.kind = receipt, .number = Range{204, 204}}, {23}},
        {"a Z-report number", {.kind = DocumentKind::kZReport, .number = Range{60, 60}}, {25}},
        {"a day", {.timestamp = Range{20140603000000, 20140603235959}}, {27, 28, 29}},
        {"a period", {.timestamp = Range{20140601101500, 20140601103059}}, {20, 21, 22}},
        {"a word in capitals", {.text = text("МОЛОКО")}, {8, 20, 23}},
        {"Ukrainian letters", {.text = text("сІК ЯБЛ")}, {20}},
        {"Ї, І and Є", {.text = text("ЇЖАЧОК")}, {8}},
        {"a pattern character", {.text = text("2,5%")}, {8, 20, 23}},
        {"an underscore is no wildcard", {.text = text("2_5")}, {}},
        {"payment names are no items", {.text = text("гроші")}, {}},
        {"all conditions",
         {.timestamp = Range{20140601000000, 20140601235959},
          .kind = receipt,
          .text = text("молоко")},
         {20, 23}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Numbers(archive->Find(c.query)), c.di) << c.what;
    }
    // Receipt 204 is returned as cancelled, with its type, time and total kept.
    const std::vector<ArchivedDocument> cancelled =
        archive->Find({.kind = receipt, .number = Range{204, 204}});
    EXPECT_TRUE(cancelled.at(0).cancelled);
    EXPECT_EQ(cancelled.at(0).receipt_type, 0);
    EXPECT_EQ(cancelled.at(0).timestamp, 20140601103500);
    EXPECT_EQ(cancelled.at(0).total, 1250);

    // The XML comes back byte for byte, in DI order.
    const Tape tape("tape-20-29");
    const std::vector<ArchivedText> texts = archive->Texts({.di = Range{20, 29}});
    ASSERT_EQ(texts.size(), tape.documents.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].xml, tape.documents[i].xml);
}

// An address with no note gives nothing; noting the same pair twice is accepted and the register
// is then found.
TEST_P(ArchiveStoreTest, RemembersWhichRegisterAnsweredAtAnAddress) {
    const auto archive = Open();
    StoreAll(*archive, Tape("tape-8-12").documents);
    EXPECT_EQ(archive->RegisterAt("127.0.0.1:34949"), std::nullopt);
    archive->NoteAddress("127.0.0.1:34949", "5555555555");
    archive->NoteAddress("127.0.0.1:34949", "5555555555");
    EXPECT_EQ(archive->RegisterAt("127.0.0.1:34949"), "5555555555");
}

// Two registers whose receipts name the same articles, stored at once (two syncs of a chain's
// shops): the names new to the archive come in other orders on either side, and neither waits
// for the other in a circle.
TEST_P(ArchiveStoreTest, TwoRegistersWithTheSameItemNamesAreStoredAtOnce) {
    // The archive is created first so that the two threads only store documents. Each writer's
    // tape comes from GenerateDocuments with its own second argument.
    Open();
    std::vector<IncomingDocument> documents[2];
    std::string tapes[2];
    for (int writer = 0; writer < 2; ++writer) {
        tapes[writer] = ResponseText(GenerateDocuments(300, 40 + writer));
        documents[writer] = ReadTapeDocuments(tapes[writer]);
    }
    // Each thread opens its own archive with a 30 s wait and stores in batches of five. An
    // ArchiveError is turned into a test failure because an exception leaving a std::thread would
    // terminate the program.
    const auto write = [&](int writer) {
        const auto archive = OpenArchive(target_, OpenMode::kWrite, {.wait = 30s});
        Arrival arrival{"sync", "writer " + std::to_string(writer), {}};
        const std::span all(documents[writer]);
        try {
            for (std::size_t i = 0; i < all.size(); i += 5) {
                archive->Store(arrival, all.subspan(i, std::min<std::size_t>(5, all.size() - i)));
            }
        } catch (const ArchiveError& error) {
            ADD_FAILURE() << "writer " << writer << ": " << error.what();
        }
    };
    std::thread a(write, 0);
    std::thread b(write, 1);
    a.join();
    b.join();
    const auto archive = Open(OpenMode::kRead);
    // All 600 documents are kept, with neither writer dropping or duplicating any.
    EXPECT_EQ(archive->Find({}).size(), 600u);
    // Each document found by a word of its names, on either register.
    const std::string word = Utf8ToCp1251("банани");
    // The expected count comes from the facts: a document counts once if any of its item names,
    // case-folded, contains the word.
    std::size_t with_word = 0;
    for (const auto& list : documents) {
        for (const IncomingDocument& document : list) {
            with_word += std::any_of(document.facts.item_names.begin(),
                                     document.facts.item_names.end(), [&](const std::string& name) {
                                         return FoldCase(name).find(word) != std::string::npos;
                                     });
        }
    }
    EXPECT_GT(with_word, 0u);
    EXPECT_EQ(archive->Find({.text = word}).size(), with_word);
}

// A word found in many names (a short word in a shop of many articles) finds the same
// documents as one found in a few: the two ways the store tests the documents agree.
TEST_P(ArchiveStoreTest, AWordOfManyNamesFindsEveryDocumentThatHasOne) {
    // The first item name of each document is replaced by "Слово i", where i is the document's
    // index; documents without an item are skipped. The +4 steps over NM=" to the start of the
    // value.
    std::vector<std::string> generated = GenerateDocuments(150, 9);
    for (std::size_t i = 0; i < generated.size(); ++i) {
        const std::size_t item = generated[i].find("<P ");
        if (item == std::string::npos) continue;
        const std::size_t value = generated[i].find("NM=\"", item) + 4;
        generated[i].replace(value, generated[i].find('"', value) - value,
                             Utf8ToCp1251("Слово " + std::to_string(i)));
    }
    const std::string tape = ResponseText(generated);
    const std::vector<IncomingDocument> documents = ReadTapeDocuments(tape);
    StoreAll(*Open(), documents);
    const auto archive = Open(OpenMode::kRead);
    // The expected numbers come from the facts with the same folding and substring test. "слово 1"
    // hits index 1, 10 to 19 and 100 to 149, while "ово 7" tests a match inside a word.
    for (const char* utf8 : {"СЛОВО", "слово 1", "слово 14", "слово 149", "ово 7"}) {
        const std::string word = FoldCase(Utf8ToCp1251(utf8));
        std::vector<std::int64_t> expected;
        for (const IncomingDocument& document : documents) {
            const auto& names = document.facts.item_names;
            if (std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                    return FoldCase(name).find(word) != std::string::npos;
                })) {
                expected.push_back(document.facts.di);
            }
        }
        EXPECT_EQ(Numbers(archive->Find({.text = word})), expected) << utf8;
        // With a condition bound before the word's.
        const Range first_half{1, 75};
        std::erase_if(expected, [&](std::int64_t di) { return di > first_half.last; });
        EXPECT_EQ(Numbers(archive->Find({.di = first_half, .text = word})), expected) << utf8;
    }
    // Finding more than 64 documents makes sure the word is common enough to reach the many-names
    // case.
    EXPECT_GT(archive->Find({.text = Utf8ToCp1251("СЛОВО")}).size(), 64u);
}

TEST_P(ArchiveStoreTest, RefusesAnArchiveOfANewerVersionAndLeavesIt) {
    Open();
    // The raw connection plants a version the code does not know.
    Raw()->Execute("UPDATE tavrelo_archive SET version = 99");
    // Both modes refuse with kNewerVersion, and the message names version 99.
    for (const OpenMode mode : {OpenMode::kWrite, OpenMode::kRead}) {
        try {
            Open(mode);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.failure(), ArchiveFailure::kNewerVersion);
            EXPECT_NE(std::string(error.what()).find("made by a newer Tavrelo (archive version 99"),
                      std::string::npos)
                << error.what();
        }
    }
    // The refusal writes nothing: the planted version is still 99.
    const auto db = Raw();
    const auto version = db->Prepare("SELECT version FROM tavrelo_archive");
    ASSERT_TRUE(version->Step());
    EXPECT_EQ(version->Int(0), 99);
}

// An archive as the first version wrote it (its tables, and the names of a document's items in
// lower case, one a line) is brought to this version when it is opened for writing: every
// document found as before, and nothing of it lost.
TEST_P(ArchiveStoreTest, AnArchiveOfVersionOneIsUpgradedWhenOpenedForWriting) {
    // Builds a version-one archive by hand. The key and blob types follow each dialect, and item
    // names are folded, converted to UTF-8 and joined with "\n".
    const Tape tape("tape-8-12");
    {
        const auto db = Raw();
        const bool sqlite = GetParam() == Store::kSqlite;
        const std::string key =
            sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        const std::string blob = sqlite ? "BLOB" : "BYTEA";
        for (const std::string& sql : std::vector<std::string>{
                 "CREATE TABLE tavrelo_archive (id INTEGER PRIMARY KEY, application TEXT NOT "
                 "NULL, version INTEGER NOT NULL)",
                 std::string("INSERT INTO tavrelo_archive VALUES (1, 'Tavrelo archive', 1)"),
                 "CREATE TABLE registers (register_id " + key +
                     ", fn TEXT NOT NULL UNIQUE, zn TEXT NOT NULL, tn TEXT NOT NULL, name TEXT)",
                 "CREATE TABLE arrivals (arrival_id " + key +
                     ", how TEXT NOT NULL, source TEXT NOT NULL, started BIGINT NOT NULL)",
                 std::string(
                     "CREATE TABLE documents (register_id BIGINT NOT NULL REFERENCES registers "
                     "(register_id), di BIGINT NOT NULL, kind INTEGER NOT NULL, receipt_type "
                     "BIGINT, number BIGINT, ts BIGINT, total BIGINT, cancelled INTEGER NOT NULL, "
                     "item_names TEXT NOT NULL, arrival_id BIGINT NOT NULL REFERENCES arrivals "
                     "(arrival_id), PRIMARY KEY (register_id, di))"),
                 std::string(
                     "CREATE INDEX documents_by_register_time ON documents (register_id, ts)"),
                 std::string("CREATE INDEX documents_by_time ON documents (ts)"),
                 std::string("CREATE INDEX documents_by_number ON documents (kind, number)"),
                 std::string("CREATE INDEX documents_by_total ON documents (total)"),
                 "CREATE TABLE document_xml (register_id BIGINT NOT NULL, di BIGINT NOT NULL, "
                 "xml " +
                     blob +
                     " NOT NULL, PRIMARY KEY (register_id, di), FOREIGN KEY (register_id, di) "
                     "REFERENCES documents (register_id, di))",
                 "CREATE TABLE conflicts (conflict_id " + key +
                     ", register_id BIGINT NOT NULL REFERENCES registers (register_id), di BIGINT "
                     "NOT NULL, xml " +
                     blob +
                     " NOT NULL, arrival_id BIGINT NOT NULL REFERENCES arrivals (arrival_id))",
                 std::string("CREATE INDEX conflicts_by_document ON conflicts (register_id, di)"),
                 std::string("CREATE TABLE register_addresses (address TEXT PRIMARY KEY, "
                             "register_id BIGINT NOT NULL REFERENCES registers (register_id), "
                             "last_seen BIGINT NOT NULL)"),
                 std::string("INSERT INTO registers (fn, zn, tn) VALUES ('5555555555', "
                             "'402400089', 'ПН 111111111111')"),
                 std::string("INSERT INTO arrivals (how, source, started) VALUES ('import', "
                             "'tape-8-12.xml', 1700000000)"),
             }) {
            db->Execute(sql);
        }
        // Register 1 and arrival 1 are the first rows inserted above. The placeholders take the
        // document number, kind, receipt type, number, timestamp, total, cancelled flag and names,
        // in that order.
        const auto document =
            db->Prepare("INSERT INTO documents VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        const auto xml = db->Prepare("INSERT INTO document_xml VALUES (1, ?, ?)");
        for (const IncomingDocument& incoming : tape.documents) {
            const DocumentFacts& facts = incoming.facts;
            std::string names;
            for (const std::string& name : facts.item_names) {
                if (!names.empty()) names += '\n';
                names += Cp1251ToUtf8(FoldCase(name));
            }
            // Reset lets the same prepared statement take the next document's values.
            document->Reset();
            document->BindInt(1, facts.di);
            document->BindInt(2, static_cast<std::int64_t>(facts.kind));
            document->Bind(3, facts.receipt_type);
            document->Bind(4, facts.number);
            document->Bind(5, facts.timestamp);
            document->Bind(6, facts.total);
            document->BindInt(7, facts.cancelled ? 1 : 0);
            document->BindText(8, names);
            document->Run();
            xml->Reset();
            xml->BindInt(1, facts.di);
            xml->BindBlob(2, incoming.xml);
            xml->Run();
        }
    }
    // A read-only open must not upgrade and reports that write access is needed.
    try {
        Open(OpenMode::kRead);
        ADD_FAILURE() << "a reader upgraded the archive";
    } catch (const ArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("must be upgraded, which needs write access"),
                  std::string::npos)
            << error.what();
    }

    // Opening for writing upgrades the archive. Searches and stored texts match the old contents,
    // and new documents are stored and found beside the old ones.
    const auto archive = Open();
    const auto milk = [] { return DocumentQuery{.text = Utf8ToCp1251("МОЛОКО")}; };
    EXPECT_EQ(Numbers(archive->Find(milk())), std::vector<std::int64_t>{8});
    EXPECT_EQ(Numbers(archive->Find({.text = Utf8ToCp1251("нет такого")})),
              std::vector<std::int64_t>{});
    const std::vector<ArchivedText> texts = archive->Texts({.fn = "5555555555"});
    ASSERT_EQ(texts.size(), tape.documents.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].xml, tape.documents[i].xml);
    }
    // The new version's documents beside the upgraded ones.
    StoreAll(*archive, Tape("tape-20-29").documents);
    EXPECT_EQ(Numbers(archive->Find(milk())), (std::vector<std::int64_t>{8, 20, 23}));

    // The version is now 2 and the old item_names column is gone, so selecting it fails.
    const auto db = Raw();
    const auto version = db->Prepare("SELECT version FROM tavrelo_archive");
    ASSERT_TRUE(version->Step());
    EXPECT_EQ(version->Int(0), 2);
    EXPECT_THROW(db->Prepare("SELECT item_names FROM documents")->Run(), ArchiveError);
}

TEST_P(ArchiveStoreTest, RefusesADatabaseOfAnotherProgramAndLeavesIt) {
    // A table of another program makes the target a database the archive must not touch.
    Raw()->Execute("CREATE TABLE customers (id INTEGER)");
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.failure(), ArchiveFailure::kNotAnArchive);
        EXPECT_NE(std::string(error.what())
                      .find("is not a Tavrelo archive: it holds other tables "
                            "(customers)"),
                  std::string::npos)
            << error.what();
    }
    // Nothing was created or changed: customers is still empty and no archive table exists.
    const auto db = Raw();
    EXPECT_EQ(Count(*db, "customers"), 0);
    EXPECT_THROW(Count(*db, "tavrelo_archive"), ArchiveError);
}

// Opening for reading where no archive exists fails as unavailable. No SQLite file is made and no
// PostgreSQL table is created.
TEST_P(ArchiveStoreTest, ReadingCreatesNothing) {
    try {
        Open(OpenMode::kRead);
        ADD_FAILURE() << "opened";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.failure(), ArchiveFailure::kUnavailable) << error.what();
    }
    if (GetParam() == Store::kSqlite) {
        EXPECT_FALSE(fs::exists(target_));
    } else {
        EXPECT_THROW(Count(*Raw(), "tavrelo_archive"), ArchiveError);
    }
}

// Another program's write transaction outlasts our wait: the batch fails whole.
TEST_P(ArchiveStoreTest, ALockedArchiveFailsAsBusyAndKeepsNothingOfTheBatch) {
    const auto archive = Open();
    const Tape first("tape-8-12");
    StoreAll(*archive, first.documents);
    const auto other = Raw();
    // The other connection holds a write transaction. On PostgreSQL the explicit table lock is
    // what makes the archive's write wait.
    other->Begin(TransactionMode::kWrite);
    if (GetParam() == Store::kPostgres) other->Execute("LOCK TABLE documents IN EXCLUSIVE MODE");
    try {
        // With the 200 ms wait the store fails as busy and names the lock.
        StoreAll(*archive, Tape("tape-20-29").documents);
        ADD_FAILURE() << "stored";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(error.failure(), ArchiveFailure::kBusy);
        EXPECT_NE(std::string(error.what()).find("locked by another program"), std::string::npos)
            << error.what();
    }
    other->Rollback();
    // After the rollback the counts are those of the first tape alone, including one arrival, so
    // the failed batch's arrival was not kept either.
    const auto db = Raw();
    EXPECT_EQ(Count(*db, "documents"), 5);
    EXPECT_EQ(Count(*db, "document_xml"), 5);
    EXPECT_EQ(Count(*db, "arrivals"), 1);
    // The failed batch leaves the archive usable.
    EXPECT_EQ(StoreAll(*archive, Tape("tape-20-29").documents),
              std::vector<StoreOutcome>(10, StoreOutcome::kNew));
}

// Two writers of the same documents in small batches at once: each kept exactly once.
TEST_P(ArchiveStoreTest, TwoWritersAtOnceKeepEveryDocumentOnce) {
    // Both threads store the ten documents twenty times in batches of 3, 3, 3 and 1.
    Open();  // created before, so that both only write documents
    const Tape tape("tape-20-29");
    std::vector<StoreOutcome> outcomes[2];
    const auto write = [&](int writer) {
        const auto archive = OpenArchive(target_, OpenMode::kWrite, {.wait = 30s});
        Arrival arrival{"import", "writer " + std::to_string(writer), {}};
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < tape.documents.size(); i += 3) {
                const std::size_t n = std::min<std::size_t>(3, tape.documents.size() - i);
                for (const StoreOutcome outcome :
                     archive->Store(arrival, std::span(tape.documents).subspan(i, n))) {
                    outcomes[writer].push_back(outcome);
                }
            }
        }
    };
    std::thread a(write, 0);
    std::thread b(write, 1);
    a.join();
    b.join();
    const auto added = [&](int writer) {
        return std::count(outcomes[writer].begin(), outcomes[writer].end(), StoreOutcome::kNew);
    };
    // Exactly one store of each document counts as new across both writers, and identical text
    // never conflicts.
    EXPECT_EQ(added(0) + added(1), 10);
    for (const auto& list : outcomes) {
        EXPECT_EQ(std::count(list.begin(), list.end(), StoreOutcome::kConflict), 0);
    }
    const auto db = Raw();
    EXPECT_EQ(Count(*db, "documents"), 10);
    EXPECT_EQ(Count(*db, "document_xml"), 10);
    EXPECT_EQ(Count(*db, "registers"), 1);
}

// ArchiveStoreName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Stores, ArchiveStoreTest,
                         ::testing::Values(Store::kSqlite, Store::kPostgres),
                         testing::ArchiveStoreName);

// A file that is no SQLite database, or a damaged one, is refused and left as it was.
TEST(SqliteArchive, RefusesAFileThatIsNoArchiveAndNeverWritesIt) {
    // The process id in the folder name keeps concurrent runs apart. The garbage is at least 8192
    // bytes of text.
    const fs::path folder =
        fs::temp_directory_path() / ("tavrelo_garbage_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string garbage;
    for (int i = 0; garbage.size() < 8192; ++i) garbage += "not an archive " + std::to_string(i);
    const fs::path path = folder / "tape.xml";
    WriteFileAtomically(path, garbage);
    // Both modes refuse the file as not an archive.
    for (const OpenMode mode : {OpenMode::kWrite, OpenMode::kRead}) {
        try {
            OpenArchive(path.string(), mode);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.failure(), ArchiveFailure::kNotAnArchive);
            EXPECT_NE(std::string(error.what()).find("is not a Tavrelo archive"), std::string::npos)
                << error.what();
        }
    }
    // The file's bytes are unchanged and it is still the folder's only entry, so no journal or
    // side file was left behind.
    EXPECT_EQ(ReadFile(path), garbage);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

// An archive cut short (a copy broken off, a full disk) is reported as damaged, not as empty.
TEST(SqliteArchive, RefusesADamagedArchive) {
    const fs::path folder =
        fs::temp_directory_path() / ("tavrelo_damaged_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "archive.sqlite").string();
    {
        // Stores one tape so that the file is a real archive before it is cut to 8192 bytes.
        const auto archive = OpenArchive(path, OpenMode::kWrite);
        Arrival arrival{"import", "test", {}};
        archive->Store(arrival, Tape("tape-8-12").documents);
    }
    fs::resize_file(path, 8192);
    const std::string damaged = ReadFile(path);
    // Whether the failure comes at open or at Find, it is reported as damaged, and the file's
    // bytes stay as they were.
    for (const OpenMode mode : {OpenMode::kWrite, OpenMode::kRead}) {
        try {
            OpenArchive(path, mode)->Find({});
            ADD_FAILURE() << "read";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.failure(), ArchiveFailure::kDamaged);
            EXPECT_NE(std::string(error.what()).find("it is damaged"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(ReadFile(path), damaged);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrelo::archive

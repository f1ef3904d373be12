// The sync of a register into the archive, against the register emulator, on SQLite and on
// PostgreSQL alike: every document once, exactly as served, nothing asked for twice, whatever
// cut the sync short before.
#include "sync/register_sync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "link/handshake.h"
#include "platform/archive/open_archive.h"
#include "platform/archive/tape_reader.h"
#include "platform/net/posix_stream_socket.h"
#include "register/generator.h"
#include "register/register_server.h"
#include "retrieval/retrieval_messages.h"
#include "support/archive_stores.h"

namespace tavrelo::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The documents of a generated tape (DI 1 to `count`) from `first` on, without `gaps`.
std::vector<std::string> Documents(std::int32_t count, std::uint64_t seed, std::int32_t first = 1,
                                   const std::set<std::int32_t>& gaps = {}) {
    const std::vector<std::string> all = GenerateDocuments(count, seed);
    std::vector<std::string> documents;
    for (std::int32_t di = first; di <= count; ++di) {
        if (!gaps.contains(di)) documents.push_back(all[static_cast<std::size_t>(di - 1)]);
    }
    return documents;
}

std::string FiscalNumber(const std::vector<std::string>& documents) {
    return archive::ExtractDocumentFacts(documents.front()).fn;
}

std::vector<std::int64_t> Range(std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t> numbers;
    for (std::int64_t n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
}

// A register on loopback serving `documents`, which notes the documents it is asked for.
class Register {
  public:
    explicit Register(const std::vector<std::string>& documents, RegisterFaults faults = {}) {
        RegisterOptions options;
        options.faults = std::move(faults);
        options.log = [this](std::string_view line) {
            std::lock_guard lock(mutex_);
            log_.emplace_back(line);
        };
        server_ =
            std::make_unique<RegisterServer>(Tape::Parse(FrameTape(documents)), std::move(options));
        server_->Listen("127.0.0.1", 0);
        server_->Start();
    }
    ~Register() { server_->Stop(); }

    std::uint16_t port() const { return server_->port(); }

    // The documents asked for (their first block) since the last call, in order.
    std::vector<std::int64_t> TakeAsked() {
        static const std::regex first_block(" request [0-9]+ B;1;([0-9]+);0;");
        std::lock_guard lock(mutex_);
        std::vector<std::int64_t> asked;
        for (const std::string& line : log_) {
            std::smatch match;
            if (std::regex_search(line, match, first_block)) asked.push_back(std::stoll(match[1]));
        }
        log_.clear();
        return asked;
    }

    // Requests of any kind since the last call.
    int TakeRequests() {
        std::lock_guard lock(mutex_);
        const int count =
            static_cast<int>(std::count_if(log_.begin(), log_.end(), [](const std::string& line) {
                return line.find(" request ") != std::string::npos;
            }));
        log_.clear();
        return count;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::unique_ptr<RegisterServer> server_;
};

struct Observer : RetrievalObserver, HandshakeObserver {
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void RetrievalStarted() override { ++started; }
    void DocumentStarting(int) override {}
    void ProgressChanged(const std::string& text) override { progress = text; }
    void WaitStarted() override {}
    void CountdownChanged(const std::string&) override {}
    bool Aborted() override { return false; }
    void WaitFinished() override {}

    std::vector<std::string> messages;
    int started = 0;
    std::string progress;
};

using Store = testing::ArchiveStore;

class RegisterSyncTest : public ::testing::TestWithParam<Store> {
  protected:
    void SetUp() override {
        folder_ = testing::FreshTestFolder("tavrelo_sync");
        target_ = NewTarget();
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string NewTarget() {
        return testing::NewArchiveTarget(GetParam(), folder_,
                                         "archive" + std::to_string(++targets_) + ".sqlite");
    }

    std::unique_ptr<archive::Archive> Open(const std::string& target = {}) {
        return archive::OpenArchive(target.empty() ? target_ : target, archive::OpenMode::kWrite,
                                    {.wait = 5000ms});
    }

    // One sync over a connection of its own, at the address "shop:34949" unless `options` names
    // another, at `now`.
    SyncResult Sync(Register& reg, archive::Archive& archive, SyncOptions options = {},
                    Observer* seen = nullptr, LocalDateTime now = {2030, 1, 1, 0, 0}) {
        Observer observer;
        Observer& used = seen != nullptr ? *seen : observer;
        PosixStreamSocket socket;
        EXPECT_EQ(ConnectToRegister(socket, "127.0.0.1", reg.port(), "", used, {2000, 20, 100, 1}),
                  ConnectOutcome::kConnected);
        Exchange exchange(socket, {2000, 200, 3});
        if (options.address.empty()) options.address = "shop:34949";
        options.now = [now] { return now; };
        options.read_together = archive::ExtractFactsOfDocuments;
        return SyncRegister(exchange, archive, archive::ExtractDocumentFacts, used, options);
    }

    // Whether the register's archived documents are `expected`, byte for byte in DI order;
    // otherwise which DIs the archive holds.
    static ::testing::AssertionResult Holds(archive::Archive& archive, const std::string& fn,
                                            const std::vector<std::string>& expected) {
        std::vector<std::string> documents;
        std::string numbers;
        for (archive::ArchivedText& text : archive.Texts({.fn = fn})) {
            numbers.append(" ").append(std::to_string(text.document.di));
            documents.push_back(std::move(text.xml));
        }
        if (documents == expected) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the archive holds " << documents.size() << " documents of " << fn << " ("
               << numbers << " ), not the " << expected.size() << " expected";
    }

    fs::path folder_;
    std::string target_;
    int targets_ = 0;
};

void ExpectCounts(const SyncResult& result, const std::string& fn, std::int64_t added,
                  std::int64_t archived, std::int64_t conflicts) {
    ASSERT_TRUE(result.counts.contains(fn));
    const archive::StoreCounts& counts = result.counts.at(fn);
    EXPECT_EQ(counts.added, added);
    EXPECT_EQ(counts.archived, archived);
    EXPECT_EQ(counts.conflicts, conflicts);
}

// A tape that starts at DI 101 and has gaps: every document once, and a second sync asks for
// nothing archived; new documents on the register are all that the next sync fetches.
TEST_P(RegisterSyncTest, ArchivesWhatTheRegisterHoldsOnceAndAsksForNothingTwice) {
    const std::vector<std::string> documents = Documents(160, 5, 101, {110, 111, 140});
    const std::string fn = FiscalNumber(documents);
    const auto archive = Open();
    Register reg(documents);
    Observer observer;
    SyncResult result = Sync(reg, *archive, {}, &observer);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    EXPECT_EQ(result.fn, fn);
    EXPECT_EQ(result.previous_fn, std::nullopt);
    EXPECT_EQ(result.counts.size(), 1u);
    ExpectCounts(result, fn, 57, 0, 0);
    EXPECT_TRUE(Holds(*archive, fn, documents));
    EXPECT_EQ(reg.TakeAsked(), Range(101, 161));  // the gaps once, then the first beyond
    EXPECT_EQ(observer.started, 1);
    EXPECT_TRUE(observer.messages.empty());
    EXPECT_EQ(observer.progress, "98.36%     161");
    EXPECT_EQ(archive->RegisterAt("shop:34949"), fn);

    result = Sync(reg, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 0, 0, 0);
    EXPECT_EQ(reg.TakeAsked(), std::vector<std::int64_t>{161});

    // The register went on: the next sync fetches what came since, and only that.
    std::vector<std::string> more = documents;
    for (const std::string& document : Documents(170, 5, 161)) more.push_back(document);
    Register later(more);
    result = Sync(later, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 10, 0, 0);
    EXPECT_EQ(later.TakeAsked(), Range(161, 171));
    EXPECT_TRUE(Holds(*archive, fn, more));
}

TEST_P(RegisterSyncTest, SinceTakesThePeriodFromThatTimeOn) {
    const std::vector<std::string> documents = Documents(80, 6);
    const std::string fn = FiscalNumber(documents);
    const Tape tape = Tape::Parse(FrameTape(documents));
    const std::int64_t since = *archive::ExtractDocumentFacts(documents[49]).timestamp;
    // The register's period begins at the minute's first second.
    const std::int32_t first = tape.DiRangeByTime(since / 100 * 100, 20991231235959)->first;
    ASSERT_LE(first, 50);

    const auto archive = Open();
    Register reg(documents);
    SyncOptions options;
    options.since = since;
    const SyncResult result = Sync(reg, *archive, options);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 80 - first + 1, 0, 0);
    EXPECT_TRUE(Holds(*archive, fn,
                      std::vector<std::string>(documents.begin() + (first - 1), documents.end())));
    EXPECT_EQ(reg.TakeAsked(), Range(first, 81));
}

// A register with another fiscal number at the same address: its documents are its own, the
// previous register's stay as they were, and the result says so.
TEST_P(RegisterSyncTest, AnotherRegisterAtTheSameAddressIsKeptApart) {
    const std::vector<std::string> before = Documents(20, 1);
    const std::vector<std::string> after = Documents(200, 2);
    const std::string old_fn = FiscalNumber(before);
    const std::string new_fn = FiscalNumber(after);
    ASSERT_NE(old_fn, new_fn);
    const auto archive = Open();
    {
        Register reg(before);
        EXPECT_EQ(Sync(reg, *archive).end, SyncEnd::kComplete);
    }
    Register reg(after);
    SyncResult result = Sync(reg, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    EXPECT_EQ(result.fn, new_fn);
    EXPECT_EQ(result.previous_fn, old_fn);
    EXPECT_EQ(result.counts.size(), 1u);
    ExpectCounts(result, new_fn, 200, 0, 0);
    EXPECT_TRUE(Holds(*archive, new_fn, after));
    EXPECT_TRUE(Holds(*archive, old_fn, before));
    EXPECT_EQ(archive->RegisterAt("shop:34949"), new_fn);
    const std::vector<std::int64_t> asked = reg.TakeAsked();
    EXPECT_EQ(std::set<std::int64_t>(asked.begin(), asked.end()).size(), asked.size());

    result = Sync(reg, *archive);
    EXPECT_EQ(result.previous_fn, std::nullopt);
    ExpectCounts(result, new_fn, 0, 0, 0);
    EXPECT_EQ(reg.TakeAsked(), std::vector<std::int64_t>{201});
}

// The register closes the connection at every request in turn; a normal sync afterwards
// completes the archive: every document once, none asked for again.
TEST_P(RegisterSyncTest, ASyncCutAnywhereIsCompletedByTheNext) {
    const std::vector<std::string> documents = Documents(24, 3, 5, {9, 17});
    const std::string fn = FiscalNumber(documents);
    Register healthy(documents);
    int requests = 0;
    {
        const auto archive = Open(NewTarget());
        ASSERT_EQ(Sync(healthy, *archive).end, SyncEnd::kComplete);
        requests = healthy.TakeRequests();
    }
    ASSERT_GT(requests, 30);
    for (int cut = 1; cut <= requests; ++cut) {
        SCOPED_TRACE("closed at request " + std::to_string(cut));
        const auto archive = Open(NewTarget());
        RegisterFaults faults;
        faults.close_at_request = cut;
        Observer observer;
        SyncResult first;
        {
            Register cutting(documents, faults);
            first = Sync(cutting, *archive, {}, &observer);
        }
        EXPECT_EQ(first.end, SyncEnd::kRetrievalFailed) << first.reason;
        SyncResult second = Sync(healthy, *archive);
        EXPECT_EQ(second.end, SyncEnd::kComplete) << second.reason;
        EXPECT_TRUE(Holds(*archive, fn, documents));
        const std::int64_t before = first.counts.contains(fn) ? first.counts.at(fn).added : 0;
        ExpectCounts(second, fn, static_cast<std::int64_t>(documents.size()) - before, 0, 0);
        EXPECT_TRUE(archive->Conflicts().empty());
        healthy.TakeRequests();
    }
}

// Two syncs of one register at once, each over its own connection into one archive.
TEST_P(RegisterSyncTest, TwoSyncsOfOneRegisterAtOnceStoreEveryDocumentOnce) {
    const std::vector<std::string> documents = Documents(600, 4);
    const std::string fn = FiscalNumber(documents);
    Register first(documents);
    Register second(documents);
    SyncResult results[2];
    std::atomic<int> ready{0};
    const auto run = [&](int i) {
        const auto archive = Open();
        ++ready;
        while (ready < 2) std::this_thread::yield();
        results[i] = Sync(i == 0 ? first : second, *archive);
    };
    std::thread one(run, 0);
    std::thread two(run, 1);
    one.join();
    two.join();
    std::int64_t added = 0;
    for (const SyncResult& result : results) {
        EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
        ASSERT_TRUE(result.counts.contains(fn));
        EXPECT_EQ(result.counts.at(fn).conflicts, 0);
        added += result.counts.at(fn).added;
    }
    EXPECT_EQ(added, 600);
    const auto archive = Open();
    EXPECT_TRUE(Holds(*archive, fn, documents));
    EXPECT_TRUE(archive->Conflicts().empty());
}

// The register serves an archived document with other bytes: kept aside, reported, and the
// archived one stays.
TEST_P(RegisterSyncTest, ADifferentVersionOfAnArchivedDocumentIsKeptAside) {
    const std::vector<std::string> documents = Documents(30, 8);
    const std::string fn = FiscalNumber(documents);
    const auto archive = Open();
    {
        std::vector<archive::IncomingDocument> incoming;
        for (const std::string& document : documents) {
            incoming.push_back({document, archive::ExtractDocumentFacts(document)});
        }
        archive::Arrival arrival{"import", "tape.xml", {}};
        archive->Store(arrival, incoming);
    }
    std::vector<std::string> served = documents;
    const std::size_t mac_end = served[0].rfind("</MAC>");
    served[0][mac_end - 1] = served[0][mac_end - 1] == 'A' ? 'B' : 'A';
    Register reg(served);
    const SyncResult result = Sync(reg, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 0, 0, 1);
    ASSERT_EQ(result.conflicts.size(), 1u);
    EXPECT_EQ(result.conflicts[0].fn, fn);
    EXPECT_EQ(result.conflicts[0].di, 1);
    // The register's first document named it; the rest was archived already.
    EXPECT_EQ(reg.TakeAsked(), (std::vector<std::int64_t>{1, 31}));
    EXPECT_TRUE(Holds(*archive, fn, documents));
    const std::vector<archive::ConflictRecord> conflicts = archive->Conflicts();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].xml, served[0]);
    EXPECT_EQ(conflicts[0].how, "sync");
    EXPECT_EQ(conflicts[0].source, "shop:34949");
}

// A document that cannot be read ends the sync; the documents before it are stored, none after
// it, so that the next sync asks for it again.
TEST_P(RegisterSyncTest, ADocumentThatCannotBeReadEndsTheSyncWithTheOnesBeforeKept) {
    const std::vector<std::string> documents = Documents(40, 9);
    const std::string fn = FiscalNumber(documents);
    std::vector<std::string> served = documents;
    const std::size_t ts = served[29].find("<TS>");
    served[29].replace(ts, 4, "<TS><X N=\"z\"/>");  // N of a line is a number
    const auto archive = Open();
    SyncResult result;
    {
        Register reg(served);
        result = Sync(reg, *archive);
    }
    EXPECT_EQ(result.end, SyncEnd::kBadResponse);
    EXPECT_NE(result.reason.find("document 30: "), std::string::npos) << result.reason;
    ExpectCounts(result, fn, 29, 0, 0);
    EXPECT_TRUE(
        Holds(*archive, fn, std::vector<std::string>(documents.begin(), documents.begin() + 29)));
    Register fixed(documents);
    result = Sync(fixed, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 11, 0, 0);
    EXPECT_TRUE(Holds(*archive, fn, documents));
}

TEST_P(RegisterSyncTest, AStopRequestEndsTheSyncWithWhatCameStored) {
    const std::vector<std::string> documents = Documents(50, 10);
    const std::string fn = FiscalNumber(documents);
    const auto archive = Open();
    Register reg(documents);
    int asked = 0;
    SyncOptions options;
    options.stop_requested = [&] { return ++asked > 20; };
    SyncResult result = Sync(reg, *archive, options);
    EXPECT_EQ(result.end, SyncEnd::kStopped);
    ExpectCounts(result, fn, 20, 0, 0);
    result = Sync(reg, *archive);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    ExpectCounts(result, fn, 30, 0, 0);
    EXPECT_TRUE(Holds(*archive, fn, documents));
}

// The register names no document of the period: its clock is ahead of ours, or it does not
// answer the "F" query. The documents are found by their numbers.
TEST_P(RegisterSyncTest, WithoutARangeTheNextNumbersAreAskedFor) {
    const std::vector<std::string> documents = Documents(40, 13);
    const std::string fn = FiscalNumber(documents);
    const struct {
        const char* what;
        LocalDateTime now;
        std::set<int> no_reply;
    } cases[] = {
        {"the register's clock is ahead", {2016, 12, 31, 23, 59}, {}},
        {"no answer to the range query", {2030, 1, 1, 0, 0}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto archive = Open(NewTarget());
        RegisterFaults faults;
        faults.no_reply_requests = c.no_reply;
        Register reg(documents, faults);
        SyncResult result = Sync(reg, *archive, {}, nullptr, c.now);
        EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
        ExpectCounts(result, fn, 40, 0, 0);
        EXPECT_TRUE(Holds(*archive, fn, documents));
        EXPECT_EQ(reg.TakeAsked(), Range(1, 41));
        Register healthy(documents);
        result = Sync(healthy, *archive, {}, nullptr, c.now);
        EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
        ExpectCounts(result, fn, 0, 0, 0);
        EXPECT_EQ(healthy.TakeAsked(), std::vector<std::int64_t>{41});
    }
}

// --since after the last document: nothing is asked for, and no register is named.
TEST_P(RegisterSyncTest, NothingInThePeriodSinceFetchesNothing) {
    const auto archive = Open();
    Register reg(Documents(30, 11, 10));
    SyncOptions options;
    options.since = 20290101000000;  // after every document
    const SyncResult result = Sync(reg, *archive, options);
    EXPECT_EQ(result.end, SyncEnd::kComplete) << result.reason;
    EXPECT_EQ(result.fn, "");
    EXPECT_TRUE(result.counts.empty());
    EXPECT_TRUE(reg.TakeAsked().empty());
}

// Another program holds the archive's write lock longer than the sync waits.
TEST_P(RegisterSyncTest, ALockedArchiveEndsTheSyncAsBusyWithNothingStored) {
    const auto archive = archive::OpenArchive(target_, archive::OpenMode::kWrite, {.wait = 100ms});
    const auto other = testing::RawStore(GetParam(), target_);
    other->Begin(archive::TransactionMode::kWrite);
    if (GetParam() == Store::kPostgres) other->Execute("LOCK TABLE documents IN EXCLUSIVE MODE");
    Register reg(Documents(10, 12));
    const SyncResult result = Sync(reg, *archive);
    other->Rollback();
    EXPECT_EQ(result.end, SyncEnd::kArchiveFailed);
    EXPECT_EQ(result.archive_failure, archive::ArchiveFailure::kBusy);
    EXPECT_NE(result.reason.find("locked by another program"), std::string::npos) << result.reason;
    EXPECT_TRUE(archive->Registers().empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, RegisterSyncTest,
                         ::testing::Values(Store::kSqlite, Store::kPostgres),
                         testing::ArchiveStoreName);

}  // namespace
}  // namespace tavrelo::sync

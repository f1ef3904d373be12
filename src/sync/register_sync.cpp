#include "sync/register_sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <iterator>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "common/cp1251.h"
#include "common/errors.h"
#include "retrieval/block_reply.h"
#include "retrieval/document_fetch.h"
#include "retrieval/number_range.h"
#include "retrieval/retrieval_messages.h"

namespace tavrelo::sync {
namespace {

// The register's dates have two-digit years: 01.01.00 00:00 is the earliest it can be asked.
constexpr std::int64_t kEarliest = 20000101000000;
constexpr std::int64_t kLastNumber = std::numeric_limits<int>::max();

// A moment as the "F" query names it: to the minute, in a year the register's two digits can
// name. Nothing for a stamp (yyyymmddhhmmss, seconds dropped) that is no such moment.
std::optional<LocalDateTime> MinuteOf(std::int64_t stamp) {
    const auto part = [&](std::int64_t unit) { return static_cast<int>(stamp / unit % 100); };
    const LocalDateTime minute{static_cast<int>(stamp / 10000000000), part(100000000),
                               part(1000000), part(10000), part(100)};
    if (minute.year < 2000 || minute.year > 2099 || minute.month < 1 || minute.month > 12 ||
        minute.day < 1 || minute.day > 31 || minute.hour > 23 || minute.minute > 59) {
        return std::nullopt;
    }
    return minute;
}

// The date and time edits of a period, as the request window would hold them.
DateTimeEdits PeriodEdits(const LocalDateTime& from, const LocalDateTime& to) {
    const auto date = [](const LocalDateTime& t) {
        return ShortDate{t.year % 100, t.month, t.day}.DisplayText();
    };
    const auto time = [](const LocalDateTime& t) {
        return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
    };
    return {date(from), time(from), date(to), time(to)};
}

// yyyymmddhhmmss at the minute's first second.
std::int64_t StampOf(const LocalDateTime& t) {
    return ((((static_cast<std::int64_t>(t.year) * 100 + t.month) * 100 + t.day) * 100 + t.hour) *
                100 +
            t.minute) *
           100;
}

// What to ask one register for.
struct Plan {
    std::string fn;  // the register planned for; empty when none is known yet
    // Every DI of this range that the archive does not hold (`held`, ascending) is fetched ...
    std::int64_t first = 1;
    std::int64_t last = 0;
    std::vector<std::int64_t> held;
    // ... then the numbers from here on, until the register gives none; nothing to probe when
    // unset.
    std::optional<std::int64_t> probe_from;
};

// The documents stored, per register, and the conflicts among them.
struct Tally {
    archive::StoreSummary counts;
    std::vector<DocumentKey> conflicts;

    void Count(const std::vector<archive::IncomingDocument>& documents,
               const std::vector<archive::StoreOutcome>& outcomes) {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const archive::DocumentFacts& facts = documents[i].facts;
            counts[facts.fn].Add(outcomes[i]);
            if (outcomes[i] == archive::StoreOutcome::kConflict) {
                conflicts.push_back({facts.fn, facts.di});
            }
        }
    }
};

// Why the keeper stopped taking documents.
struct KeeperFailure {
    SyncEnd end = SyncEnd::kBadResponse;
    std::string reason;
    std::optional<archive::ArchiveFailure> archive_failure;
};

// Reads and stores the documents the fetch hands over, on a thread of its own, so that the
// register's link, the reading of the documents and the store work at once. The keeper takes a
// batch once it is full or its first document has waited long enough, and stores it in one
// transaction; the fetch goes on meanwhile until two batches wait. A document the reader refuses
// ends the keeping there: the documents before it are stored, none after it, so that the next
// sync asks for it again.
class Keeper {
  public:
    Keeper(archive::Archive& archive, const FactsReader& facts,
           const BatchFactsReader& read_together, archive::Arrival& arrival, std::size_t batch,
           std::chrono::milliseconds batch_time)
        : archive_(archive),
          facts_(facts),
          read_together_(read_together),
          arrival_(arrival),
          batch_(std::max<std::size_t>(batch, 1)),
          batch_time_(batch_time) {}
    ~Keeper() {
        try {
            Finish();
        } catch (...) {
            // Only when the sync itself is on its way out with an exception.
        }
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

    // Hands a complete document over; waits while two batches wait already. False when the
    // keeper has stopped at a failure and takes nothing more.
    bool Add(std::int64_t di, std::string xml) {
        if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || waiting_.size() < 2 * batch_; });
        if (stopped_) return false;
        waiting_.push_back({di, std::move(xml), std::chrono::steady_clock::now()});
        // The keeper waits for a first document, then for a full batch or its time.
        if (waiting_.size() == 1 || waiting_.size() == batch_) arrived_.notify_one();
        return true;
    }

    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // Stores what was handed over and ends the thread. Rethrows what the thread could not
    // handle (std::bad_alloc and the like).
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        arrived_.notify_one();
        if (thread_.joinable()) thread_.join();
        if (unexpected_) std::rethrow_exception(std::exchange(unexpected_, nullptr));
    }

    // After Finish.
    Tally& tally() { return tally_; }
    const std::optional<KeeperFailure>& failure() const { return failure_; }

  private:
    struct Waiting {
        std::int64_t di = 0;
        std::string xml;
        std::chrono::steady_clock::time_point came;
    };

    void Work() {
        try {
            std::vector<Waiting> taken;
            while (Take(taken)) {
                if (!Store(taken)) break;
            }
        } catch (const archive::ArchiveError& error) {
            failure_ = KeeperFailure{SyncEnd::kArchiveFailed, error.what(), error.failure()};
        } catch (...) {
            unexpected_ = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        stopped_ = true;
        waiting_.clear();
        room_.notify_all();
    }

    // False when nothing waits and nothing more will come.
    bool Take(std::vector<Waiting>& taken) {
        taken.clear();
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
        arrived_.wait_until(lock,
                            waiting_.empty() ? std::chrono::steady_clock::now()
                                             : waiting_.front().came + batch_time_,
                            [&] { return closed_ || waiting_.size() >= batch_; });
        if (waiting_.empty()) return false;
        const std::size_t count = std::min(batch_, waiting_.size());
        std::move(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count),
                  std::back_inserter(taken));
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(count));
        room_.notify_all();
        return true;
    }

    // False when a document could not be read: the ones before it are stored.
    bool Store(const std::vector<Waiting>& taken) {
        std::vector<archive::IncomingDocument> documents;
        documents.reserve(taken.size());
        if (read_together_) ReadTogether(taken, documents);
        for (std::size_t i = documents.size(); i < taken.size(); ++i) {
            const Waiting& waiting = taken[i];
            try {
                documents.push_back({waiting.xml, facts_(waiting.xml)});
            } catch (const ConversionError& error) {
                // The message quotes the register's text, Windows-1251.
                Refuse(waiting.di, Cp1251ToUtf8(error.what()));
                break;
            } catch (const Error& error) {
                Refuse(waiting.di, error.what());
                break;
            }
        }
        if (!documents.empty()) tally_.Count(documents, archive_.Store(arrival_, documents));
        return !failure_;
    }

    // All or nothing: a batch with a document that cannot be read is read one by one.
    void ReadTogether(const std::vector<Waiting>& taken,
                      std::vector<archive::IncomingDocument>& documents) {
        std::vector<std::string_view> texts;
        texts.reserve(taken.size());
        for (const Waiting& waiting : taken) texts.emplace_back(waiting.xml);
        std::vector<archive::DocumentFacts> facts;
        try {
            facts = read_together_(texts);
        } catch (const Error&) {
            return;
        }
        if (facts.size() != taken.size()) return;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            documents.push_back({texts[i], std::move(facts[i])});
        }
    }

    void Refuse(std::int64_t di, const std::string& reason) {
        failure_ = KeeperFailure{SyncEnd::kBadResponse,
                                 "document " + std::to_string(di) + ": " + reason, std::nullopt};
    }

    archive::Archive& archive_;
    const FactsReader& facts_;
    const BatchFactsReader& read_together_;
    archive::Arrival& arrival_;
    const std::size_t batch_;
    const std::chrono::milliseconds batch_time_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable arrived_;  // a document waits, or the fetch is over
    std::condition_variable room_;     // a batch was taken, or the keeper stopped
    std::vector<Waiting> waiting_;
    bool closed_ = false;
    bool stopped_ = false;

    // The thread's own until it has ended.
    Tally tally_;
    std::optional<KeeperFailure> failure_;
    std::exception_ptr unexpected_;
};

// How the fetch of one number went.
enum class Step { kKept, kNotGiven, kPlanAgain, kEnd };

class RegisterSync {
  public:
    RegisterSync(Exchange& exchange, archive::Archive& archive, const FactsReader& facts,
                 RetrievalObserver& observer, const SyncOptions& options)
        : exchange_(exchange),
          archive_(archive),
          facts_(facts),
          observer_(observer),
          options_(options),
          fetcher_(exchange, 1),
          arrival_{"sync", options.address, {}},
          keeper_(archive, facts, options.read_together, arrival_, options.batch_documents,
                  options.batch_time) {}

    SyncResult Run() {
        try {
            try {
                Sync();
            } catch (const archive::ArchiveError&) {
                throw;
            } catch (const ConversionError& error) {
                // The message quotes the register's text, Windows-1251.
                End(SyncEnd::kBadResponse, Cp1251ToUtf8(error.what()));
            } catch (const Error& error) {
                End(SyncEnd::kBadResponse, error.what());
            }
            // What came before the end is complete: it is kept whatever ended the sync.
            keeper_.Finish();
        } catch (const archive::ArchiveError& error) {
            End(SyncEnd::kArchiveFailed, error.what());
            result_.archive_failure = error.failure();
        }
        Merge();
        return std::move(result_);
    }

  private:
    void Sync() {
        observer_.RetrievalStarted();
        remembered_ = archive_.RegisterAt(options_.address);
        if (remembered_) result_.fn = *remembered_;
        const std::string fn = remembered_.value_or(std::string());
        Plan plan;
        if (!MakePlan(fn, plan, fn.empty() ? std::nullopt : archive_.LastDocument(fn))) return;
        while (Follow(plan) == Step::kPlanAgain) {
            if (!MakePlan(result_.fn, plan, named_last_)) return;
        }
    }

    // Plans for the register `fn` (empty: not known yet) whose last archived document before
    // this sync was `last`. False when the sync has ended (the connection was lost).
    bool MakePlan(const std::string& fn, Plan& plan,
                  const std::optional<archive::ArchivedDocument>& last) {
        plan = Plan();
        plan.fn = fn;
        std::int64_t start = kEarliest;
        if (options_.since) {
            start = *options_.since;
        } else if (last && last->timestamp) {
            start = *last->timestamp;
        }
        const LocalDateTime from = MinuteOf(start).value_or(LocalDateTime{});
        const std::optional<LocalDateTime> to = MinuteOf(StampOf(options_.now()));
        std::optional<NumberRange> range;
        if (to && StampOf(from) <= StampOf(*to)) {
            const DateTimeEdits edits = PeriodEdits(from, *to);
            range = QueryNumberRange(exchange_, edits.start_date, edits.end_date, edits.start_time,
                                     edits.end_time);
            if (!range && exchange_.connection_lost()) {
                End(SyncEnd::kRetrievalFailed, "the connection was lost");
                return false;
            }
        }
        // "0;0;" and the like name no document.
        if (range && (range->first < 1 || range->last < range->first)) range.reset();

        if (range) {
            plan.first = range->first;
            plan.last = range->last;
            // Documents after the last archived one whose time lies before it (the register's
            // clock was set back) are fetched too.
            if (last && !options_.since) plan.first = std::min(plan.first, last->di + 1);
            if (!fn.empty()) {
                plan.held = archive_.DocumentNumbers(fn, archive::Range{plan.first, plan.last});
            }
        }
        if (range || last) {
            plan.probe_from = std::max(range ? plan.last : 0, last ? last->di : 0) + 1;
        } else if (!options_.since) {
            // Nothing dated up to now and nothing archived: whatever the register holds.
            plan.probe_from = 1;
        }
        progress_first_ = range ? plan.first : plan.probe_from.value_or(1);
        progress_last_ = range ? plan.last : progress_first_;
        return true;
    }

    Step Follow(const Plan& plan) {
        auto held = plan.held.begin();
        for (std::int64_t di = std::max<std::int64_t>(plan.first, 1);
             di <= std::min(plan.last, kLastNumber); ++di) {
            held = std::lower_bound(held, plan.held.end(), di);
            if (held != plan.held.end() && *held == di) continue;
            const Step step = FetchAndKeep(plan, di);
            if (step == Step::kPlanAgain || step == Step::kEnd) return step;
        }
        if (!plan.probe_from) return Step::kEnd;
        for (std::int64_t di = std::max<std::int64_t>(*plan.probe_from, 1); di <= kLastNumber;
             ++di) {
            const Step step = FetchAndKeep(plan, di);
            if (step != Step::kKept) return step;
        }
        return Step::kEnd;
    }

    Step FetchAndKeep(const Plan& plan, std::int64_t di) {
        if (options_.stop_requested && options_.stop_requested()) {
            End(SyncEnd::kStopped, "stopped");
            return Step::kEnd;
        }
        // The keeper has stopped at a document it could not read or store: the ones after it
        // would be lost.
        if (keeper_.stopped()) return Step::kEnd;
        const int number = static_cast<int>(di);
        observer_.DocumentStarting(number);
        if (!fetcher_.Fetch(number, document_)) {
            observer_.ShowMessage(RegisterErrorMessage());
            End(SyncEnd::kRetrievalFailed, "no reply twice, or the connection was lost");
            return Step::kEnd;
        }
        progress_last_ = std::max(progress_last_, di);
        if (document_.empty()) {
            Progress(number);
            return Step::kNotGiven;
        }
        Step step = Step::kKept;
        if (named_) {
            if (!keeper_.Add(di, std::move(document_))) return Step::kEnd;
        } else {
            step = KeepFirst(plan, di);
        }
        Progress(number);
        return step;
    }

    // The first document names the register: it is read and stored at once, here, and the
    // address remembered; the others go to the keeper.
    Step KeepFirst(const Plan& plan, std::int64_t di) {
        archive::DocumentFacts facts;
        try {
            facts = facts_(document_);
        } catch (const ConversionError& error) {
            End(SyncEnd::kBadResponse,
                "document " + std::to_string(di) + ": " + Cp1251ToUtf8(error.what()));
            return Step::kEnd;
        } catch (const Error& error) {
            End(SyncEnd::kBadResponse, "document " + std::to_string(di) + ": " + error.what());
            return Step::kEnd;
        }
        named_ = true;
        result_.fn = facts.fn;
        if (remembered_ && *remembered_ != facts.fn) result_.previous_fn = remembered_;
        // Another register than planned for goes on from its own last document, as archived
        // before this one. One never met before has nothing archived: its plan is that of an
        // unknown register, which holds already.
        named_last_ = archive_.LastDocument(facts.fn);
        const bool plan_again = facts.fn != plan.fn && (!plan.fn.empty() || named_last_);
        const std::vector<archive::IncomingDocument> documents = {{document_, std::move(facts)}};
        first_.Count(documents, archive_.Store(arrival_, documents));
        archive_.NoteAddress(options_.address, result_.fn);
        return plan_again ? Step::kPlanAgain : Step::kKept;
    }

    void Progress(int number) {
        const auto clamp = [](std::int64_t n) {
            return static_cast<int>(std::clamp<std::int64_t>(n, 1, kLastNumber));
        };
        observer_.ProgressChanged(
            ProgressText(clamp(progress_first_), clamp(progress_last_), number));
    }

    void End(SyncEnd end, std::string reason) {
        result_.end = end;
        result_.reason = std::move(reason);
    }

    // The keeper's part in the result: its documents came after the first, and a failure of
    // the keeper concerns a document before any the fetch may have failed on since.
    void Merge() {
        Tally& kept = keeper_.tally();
        result_.counts = std::move(first_.counts);
        for (const auto& [fn, counts] : kept.counts) result_.counts[fn] += counts;
        result_.conflicts = std::move(first_.conflicts);
        result_.conflicts.insert(result_.conflicts.end(), kept.conflicts.begin(),
                                 kept.conflicts.end());
        if (const auto& failure = keeper_.failure();
            failure && result_.end != SyncEnd::kArchiveFailed) {
            End(failure->end, failure->reason);
            result_.archive_failure = failure->archive_failure;
        }
        if (!result_.fn.empty()) result_.counts[result_.fn];
    }

    Exchange& exchange_;
    archive::Archive& archive_;
    const FactsReader& facts_;
    RetrievalObserver& observer_;
    const SyncOptions& options_;
    DocumentFetcher fetcher_;
    archive::Arrival arrival_;
    SyncResult result_;
    std::optional<std::string> remembered_;
    bool named_ = false;  // the first document has come
    // The last archived document of the register it names, before it came.
    std::optional<archive::ArchivedDocument> named_last_;
    Tally first_;  // the first document
    std::string document_;
    std::int64_t progress_first_ = 1;
    std::int64_t progress_last_ = 1;
    Keeper keeper_;  // last: its thread ends before the rest goes
};

}  // namespace

SyncResult SyncRegister(Exchange& exchange, archive::Archive& archive, const FactsReader& facts,
                        RetrievalObserver& observer, const SyncOptions& options) {
    return RegisterSync(exchange, archive, facts, observer, options).Run();
}

}  // namespace tavrelo::sync

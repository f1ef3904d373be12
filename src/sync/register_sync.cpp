#include "sync/register_sync.h"

#include <algorithm>
#include <limits>
#include <span>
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

// A moment to the minute, as the "F" query names it.
struct Minute {
    int year = 2000;  // full year
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;

    // yyyymmddhhmmss, seconds dropped; nothing for a time the register's dates cannot name.
    static std::optional<Minute> FromStamp(std::int64_t stamp) {
        Minute m;
        stamp /= 100;
        m.minute = static_cast<int>(stamp % 100);
        stamp /= 100;
        m.hour = static_cast<int>(stamp % 100);
        stamp /= 100;
        m.day = static_cast<int>(stamp % 100);
        stamp /= 100;
        m.month = static_cast<int>(stamp % 100);
        stamp /= 100;
        if (stamp < 2000 || stamp > 2099) return std::nullopt;
        m.year = static_cast<int>(stamp);
        if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > 31 || m.hour > 23 ||
            m.minute > 59) {
            return std::nullopt;
        }
        return m;
    }

    static std::optional<Minute> FromLocal(const LocalDateTime& now) {
        return FromStamp(
            ((((static_cast<std::int64_t>(now.year) * 100 + now.month) * 100 + now.day) * 100 +
              now.hour) *
                 100 +
             now.minute) *
            100);
    }

    std::int64_t Value() const {
        return (((static_cast<std::int64_t>(year) * 100 + month) * 100 + day) * 100 + hour) * 100 +
               minute;
    }
    std::string DateText() const { return ShortDate{year % 100, month, day}.DisplayText(); }
    std::string TimeText() const { return TwoDigits(hour) + ":" + TwoDigits(minute); }
};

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
          arrival_{"sync", options.address, {}} {}

    SyncResult Run() {
        try {
            Sync();
        } catch (const archive::ArchiveError& error) {
            End(SyncEnd::kArchiveFailed, error.what());
            result_.archive_failure = error.failure();
        } catch (const ConversionError& error) {
            // The message quotes the register's text, Windows-1251.
            End(SyncEnd::kBadResponse, Cp1251ToUtf8(error.what()));
        } catch (const Error& error) {
            End(SyncEnd::kBadResponse, error.what());
        }
        if (!result_.fn.empty()) result_.counts[result_.fn];
        return std::move(result_);
    }

  private:
    void Sync() {
        observer_.RetrievalStarted();
        remembered_ = archive_.RegisterAt(options_.address);
        if (remembered_) result_.fn = *remembered_;
        Plan plan;
        if (!MakePlan(remembered_.value_or(std::string()), plan)) return;
        while (true) {
            const Step step = Follow(plan);
            if (step != Step::kPlanAgain) return;
            Plan again;
            if (!MakePlan(result_.fn, again)) return;
            plan = std::move(again);
        }
    }

    // False when the sync has ended (the connection was lost).
    bool MakePlan(const std::string& fn, Plan& plan) {
        plan = Plan();
        plan.fn = fn;
        std::optional<archive::ArchivedDocument> last;
        if (!fn.empty()) last = archive_.LastDocument(fn);
        std::int64_t start = kEarliest;
        if (options_.since) {
            start = *options_.since;
        } else if (last && last->timestamp) {
            start = *last->timestamp;
        }
        const Minute from = Minute::FromStamp(start).value_or(Minute());
        const std::optional<Minute> to = Minute::FromLocal(options_.now());
        std::optional<NumberRange> range;
        if (to && from.Value() <= to->Value()) {
            range = QueryNumberRange(exchange_, from.DateText(), to->DateText(), from.TimeText(),
                                     to->TimeText());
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
        bool plan_again = false;
        const bool first_document = !named_;
        if (first_document) {
            named_ = true;
            if (remembered_ && *remembered_ != facts.fn) result_.previous_fn = remembered_;
            // A register met before under no address has its own last document to go on from.
            plan_again = facts.fn != plan.fn &&
                         (!plan.fn.empty() || archive_.LastDocument(facts.fn).has_value());
            result_.fn = facts.fn;
        }
        Keep(facts);
        if (first_document) archive_.NoteAddress(options_.address, facts.fn);
        Progress(number);
        return plan_again ? Step::kPlanAgain : Step::kKept;
    }

    void Keep(const archive::DocumentFacts& facts) {
        const archive::IncomingDocument incoming{document_, facts};
        const archive::StoreOutcome outcome =
            archive_.Store(arrival_, std::span<const archive::IncomingDocument>(&incoming, 1))
                .front();
        SyncCounts& counts = result_.counts[facts.fn];
        switch (outcome) {
            case archive::StoreOutcome::kNew:
                ++counts.added;
                break;
            case archive::StoreOutcome::kAlreadyArchived:
                ++counts.archived;
                break;
            case archive::StoreOutcome::kConflict:
                ++counts.conflicts;
                result_.conflicts.push_back({facts.fn, facts.di});
                break;
        }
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
    std::string document_;
    std::int64_t progress_first_ = 1;
    std::int64_t progress_last_ = 1;
};

}  // namespace

SyncResult SyncRegister(Exchange& exchange, archive::Archive& archive, const FactsReader& facts,
                        RetrievalObserver& observer, const SyncOptions& options) {
    return RegisterSync(exchange, archive, facts, observer, options).Run();
}

}  // namespace tavrelo::sync

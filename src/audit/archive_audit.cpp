/*
 * Turns what the archive knows about one register's documents into audit findings, and merges
 * those into a tape's audit report. AuditArchive loads the documents with their arrivals and lets
 * Gaps describe each hole in the DI sequence by comparing the arrivals on its two sides. It adds
 * each stored conflict as a warning and merges both lists by DI. ArrivalText and LocalTime format
 * an arrival in windows-1251 for these messages. AddArchiveFindings then merges the findings into
 * a report that is already in DI order.
 */
#include "audit/archive_audit.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "audit/audit_rules.h"
#include "common/cp1251.h"
#include "common/cp1251_literal.h"

namespace tavrelo {
namespace {

// Orders by document number only. With std::merge this puts findings of the first range ahead of
// those of the second when their numbers are equal.
bool ByDocument(const Finding& a, const Finding& b) { return a.document < b.document; }

// dd.mm.yyyy hh:mm:ss, in the local time of the machine that reads the archive.
std::string LocalTime(std::int64_t seconds) {
    const auto stamp = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&stamp, &local);
    // 96 bytes leave room even if a field prints wider than its two or four digits.
    char text[96];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec);
    return text;
}

// "синхронизация с 127.0.0.1:34949, 05.02.2024 12:00:00", "импорт файла /a/temp.xml, ...".
std::string ArrivalText(const std::optional<archive::ArrivalRecord>& arrival) {
    using audit::Cat;
    // Arrival kinds other than sync and import are shown as their own text, converted like the
    // source.
    if (!arrival) return std::string("неизвестное поступление"_cp);
    const std::string how = arrival->how == "sync" ? std::string("синхронизация с "_cp)
                            : arrival->how == "import" ? std::string("импорт файла "_cp)
                                                       : Utf8ToCp1251(arrival->how) + " ";
    return Cat({how, Utf8ToCp1251(arrival->source), ", ", LocalTime(arrival->started)});
}

// The gaps of the DI sequence of `documents` (ascending), each as a note on the document after it.
std::vector<Finding> Gaps(archive::Archive& archive,
                          const std::vector<archive::DocumentArrival>& documents) {
    using audit::Cat;
    // Memoises ArrivalById per arrival id, so a run of gaps between the same arrivals queries the
    // archive only once for each. The returned reference points into the map, whose nodes do not
    // move when more entries are inserted.
    std::map<std::int64_t, std::optional<archive::ArrivalRecord>> arrivals;
    const auto arrival = [&](std::int64_t id) -> const std::optional<archive::ArrivalRecord>& {
        auto known = arrivals.find(id);
        if (known == arrivals.end()) known = arrivals.emplace(id, archive.ArrivalById(id)).first;
        return known->second;
    };
    std::vector<Finding> gaps;
    // Documents must be ascending by DI, and a pair with equal or adjacent DIs is no gap. For DIs
    // 7 and 10, from is 8 and to is 9, and the note goes on DI 10; for 7 and 9 only number 8 is
    // named.
    for (std::size_t k = 1; k < documents.size(); ++k) {
        const archive::DocumentArrival& before = documents[k - 1];
        const archive::DocumentArrival& after = documents[k];
        if (after.di <= before.di + 1) continue;
        const std::int64_t from = before.di + 1;
        const std::int64_t to = after.di - 1;
        const bool one = from == to;
        const std::string numbers =
            one ? Cat({"документ № "_cp, from}) : Cat({"документы с № "_cp, from, " по № "_cp, to});
        std::string text;
        if (before.arrival_id == after.arrival_id) {
            text = Cat({"Регистратор не выдал "_cp, numbers,
                        ": соседние документы пришли в одном поступлении ("_cp,
                        ArrivalText(arrival(before.arrival_id)), ")"});
        } else {
            text = Cat({"Пропуск между поступлениями: "_cp, numbers,
                        one ? " не получен"_cp : " не получены"_cp, "; до пропуска: "_cp,
                        ArrivalText(arrival(before.arrival_id)), "; после: "_cp,
                        ArrivalText(arrival(after.arrival_id))});
        }
        gaps.push_back({FindingSeverity::kNote, after.di, std::move(text)});
    }
    return gaps;
}

}  // namespace

std::vector<Finding> AuditArchive(archive::Archive& archive, const std::string& fn,
                                  const std::optional<archive::Range>& period) {
    using audit::Cat;
    std::vector<archive::DocumentArrival> documents =
        archive.DocumentArrivals({.fn = fn, .timestamp = period});
    std::set<std::int64_t> audited;
    // With a period, the DIs found by time stamp become the audited set. The documents are then
    // reloaded over the DI range from the first to the last of them, taken as the lowest and
    // highest. A document stamped outside the period but numbered inside it then closes the gap
    // instead of being reported missing.
    if (period && !documents.empty()) {
        for (const auto& document : documents) audited.insert(document.di);
        // A gap is one of the archive: a document outside the period between two inside it
        // (its time stamp out of order) fills it.
        documents = archive.DocumentArrivals(
            {.fn = fn, .di = archive::Range{documents.front().di, documents.back().di}});
    }
    const std::vector<Finding> gaps = Gaps(archive, documents);

    std::vector<Finding> conflicts;
    for (const archive::ConflictRecord& conflict : archive.Conflicts(fn)) {
        // With a period, only conflicts of audited documents are reported; without one, every
        // conflict of the register is.
        if (period && !audited.contains(conflict.di)) continue;
        conflicts.push_back(
            {FindingSeverity::kWarning, conflict.di,
             Cat({"Конфликт: документ пришёл ещё раз с другим содержимым ("_cp,
                  ArrivalText(
                      archive::ArrivalRecord{0, conflict.how, conflict.source, conflict.arrived}),
                  "); эта версия отложена, в архиве остался прежний документ (ФН "_cp, fn, ")"})});
    }
    std::vector<Finding> findings;
    findings.reserve(gaps.size() + conflicts.size());
    // Both lists are in DI order; on an equal DI the gap note comes before the conflict warning.
    std::merge(gaps.begin(), gaps.end(), conflicts.begin(), conflicts.end(),
               std::back_inserter(findings), ByDocument);
    return findings;
}

AuditReport AddArchiveFindings(AuditReport report, std::vector<Finding> findings) {
    std::vector<Finding> merged;
    merged.reserve(report.findings.size() + findings.size());
    // The report's findings are the first range, so on the same document the archive's findings
    // come after the tape's. Both inputs must already be sorted by document.
    std::merge(std::make_move_iterator(report.findings.begin()),
               std::make_move_iterator(report.findings.end()),
               std::make_move_iterator(findings.begin()), std::make_move_iterator(findings.end()),
               std::back_inserter(merged), ByDocument);
    report.findings = std::move(merged);
    return report;
}

}  // namespace tavrelo

// The searches of the archive benchmark from inside one process, without starting a program
// each time: the archive's own query path (Archive::Find, Archive::Texts) on an archive filled by
// scripts/bench.sh, with the store's size against the XML it holds. The script takes the
// parameters printed here for the same searches through tavrelo-cli.
//
//   tavrelo-bench-archive TARGET REPEATS
//   prints "documents=N registers=R xml_bytes=B store_bytes=S", one "param NAME=VALUE" line per
//   search parameter, and per search "query=NAME ms=MEDIAN rows=N"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_target.h"
#include "archive/database.h"
#include "common/cp1251.h"
#include "platform/archive/open_archive.h"
#include "platform/pg/pg_database.h"
#include "platform/sqlite/sqlite_database.h"

namespace {

using tavrelo::archive::Archive;
using tavrelo::archive::ArchivedDocument;
using tavrelo::archive::Database;
using tavrelo::archive::DocumentKind;
using tavrelo::archive::DocumentQuery;
using tavrelo::archive::Range;

// Runs `sql` and reads the first column of its first row as an integer; no row, or a NULL such as
// SUM over an empty table, gives 0, so an empty store prints zeros rather than failing.
std::int64_t One(Database& db, const std::string& sql) {
    const auto row = db.Prepare(sql);
    if (!row->Step() || row->IsNull(0)) return 0;
    return row->Int(0);
}

// What the store takes on disk: SQLite, the file's pages (the log checkpointed into it first);
// PostgreSQL, the archive's tables with their indexes and TOAST.
std::int64_t StoreBytes(Database& db, const std::string& target) {
    // Any target that IsPostgresTarget does not accept is treated as an SQLite file.
    if (!tavrelo::archive::IsPostgresTarget(target)) {
        // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the log,
        // so page_count covers everything stored; for example, 25000 pages of 4096 bytes give
        // 102400000.
        db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        return One(db, "PRAGMA page_count") * One(db, "PRAGMA page_size");
    }
    // relkind 'r' and 'm' select tables and materialized views only; pg_total_relation_size
    // already adds each one's indexes and TOAST, so those are counted once.
    return One(db,
               "SELECT SUM(pg_total_relation_size(c.oid))::BIGINT FROM pg_class c JOIN "
               "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
               "c.relkind IN ('r', 'm')");
}

// Runs `query` `repeats` times and returns the median in milliseconds, leaving in `rows` the count
// of the last run; `repeats` must be at least 1, as main ensures. With an even count the upper
// middle value is taken: 3, 5, 7, 9 give 7.
double MedianMs(int repeats, const std::function<std::size_t()>& query, std::size_t& rows) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // The timed span includes taking the result's size, so each search is timed up to its full
        // result.
        rows = query();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// "dd.mm.yy" of a yyyymmddhhmmss stamp.
std::string ShortDay(std::int64_t stamp) {
    // Expects a 14-digit stamp: 20170201000000 gives "01.02.17".
    const std::string digits = std::to_string(stamp);
    return digits.substr(6, 2) + "." + digits.substr(4, 2) + "." + digits.substr(2, 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrelo-bench-archive TARGET REPEATS\n");
        return 2;
    }
    const std::string target = argv[1];
    // atoi gives 0 for text that is not a number, so REPEATS below 1 or not numeric becomes 1.
    const int repeats = std::max(1, std::atoi(argv[2]));
    try {
        {
            const auto db = tavrelo::archive::IsPostgresTarget(target)
                                ? tavrelo::archive::ConnectPostgresDatabase(target, {})
                                : tavrelo::archive::OpenSqliteDatabase(target, {.create = false});
            // Counts and sizes come straight from the tables by SQL, not through Archive;
            // xml_bytes is 0 when document_xml is empty.
            std::printf(
                "documents=%lld registers=%lld xml_bytes=%lld store_bytes=%lld\n",
                static_cast<long long>(One(*db, "SELECT COUNT(*) FROM documents")),
                static_cast<long long>(One(*db, "SELECT COUNT(*) FROM registers")),
                static_cast<long long>(One(*db, "SELECT SUM(LENGTH(xml)) FROM document_xml")),
                static_cast<long long>(StoreBytes(*db, target)));
        }
        const auto archive =
            tavrelo::archive::OpenArchive(target, tavrelo::archive::OpenMode::kRead);
        const auto registers = archive->Registers();
        if (registers.empty()) throw std::runtime_error("the archive holds no register");
        // Parameters of documents in the middle of the first register's tape.
        const std::string fn = registers.front().fn;
        // first_di and last_di are dereferenced without a check; first 1 and last 20001 give
        // 10001, and Find then covers di 10001 to 11001.
        const std::int64_t middle = (*registers.front().first_di + *registers.front().last_di) / 2;
        std::vector<ArchivedDocument> around =
            archive->Find({.fn = fn, .di = Range{middle, middle + 1000}});
        const auto receipt = std::find_if(around.begin(), around.end(), [](const auto& d) {
            return d.kind == DocumentKind::kReceipt && d.total && d.number;
        });
        const auto report = std::find_if(around.begin(), around.end(), [](const auto& d) {
            return d.kind == DocumentKind::kZReport && d.number;
        });
        // The receipt's timestamp is needed to choose the day for the "day" searches.
        if (receipt == around.end() || report == around.end() || !receipt->timestamp) {
            throw std::runtime_error("no receipt and Z-report found in the middle of the tape");
        }
        // Integer division drops hhmmss: 20170201093015 / 1000000 = 20170201.
        const std::int64_t day = *receipt->timestamp / 1000000;
        // The query text is converted to Windows-1251, while the printed parameter stays UTF-8 for
        // the script.
        const std::string text = tavrelo::Utf8ToCp1251("банани");
        // A total in hundredths prints as units and cents: 12850 gives "128.50".
        std::printf(
            "param fn=%s\nparam amount=%lld.%02lld\nparam receipt=%lld\nparam z=%lld\n"
            "param day=%s\nparam text=банани\n",
            tavrelo::Cp1251ToUtf8(fn).c_str(), static_cast<long long>(*receipt->total / 100),
            static_cast<long long>(*receipt->total % 100), static_cast<long long>(*receipt->number),
            static_cast<long long>(*report->number), ShortDay(day * 1000000).c_str());

        // `texts` selects Archive::Texts instead of Archive::Find; `name` is the label printed on
        // each result line.
        const struct {
            const char* name;
            DocumentQuery query;
            bool texts;
        } searches[] = {
            {"amount", {.kind = DocumentKind::kReceipt, .total = receipt->total}, false},
            {"receipt",
             {.kind = DocumentKind::kReceipt, .number = Range{*receipt->number, *receipt->number}},
             false},
            {"z",
             {.kind = DocumentKind::kZReport, .number = Range{*report->number, *report->number}},
             false},
            {"day", {.timestamp = Range{day * 1000000, day * 1000000 + 235959}}, false},
            {"text", {.text = text}, false},
            {"day_xml_one_register",
             {.fn = fn, .timestamp = Range{day * 1000000, day * 1000000 + 235959}},
             true},
        };
        // Each search runs `repeats` times; the row count printed is the number of items the last
        // run returned.
        for (const auto& search : searches) {
            std::size_t rows = 0;
            const double ms = MedianMs(
                repeats,
                [&] {
                    return search.texts ? archive->Texts(search.query).size()
                                        : archive->Find(search.query).size();
                },
                rows);
            std::printf("query=%s ms=%.2f rows=%zu\n", search.name, ms, rows);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrelo-bench-archive: %s\n", error.what());
        return 1;
    }
    return 0;
}

/*
 * Lists the archived documents that match the options, as a padded text table or a JSON array, or
 * with --render prints their tape text grouped by fiscal number. Execute turns each option into a
 * field of one archive::DocumentQuery, opens the archive for reading, resolves --register through
 * ChooseRegister, and then either fetches texts or finds documents. Any archive::ArchiveError
 * raised along the way becomes the exit status given by ReportArchiveFailure.
 */
#include "cli/search_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "archive/archive_error.h"
#include "archive/document_listing.h"
#include "cli/archive_options.h"
#include "cli/date_options.h"
#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "common/cp1251.h"
#include "common/decimal_text.h"

namespace tavrelo::cli {
namespace {

// CLI11 treats an empty string from a validator as acceptance, so any text that AmountHundredths
// can read passes and anything else gets this message.
std::string CheckAmount(const std::string& text) {
    return AmountHundredths(text) ? std::string() : "\"" + text + "\" is not an amount like 128.50";
}

// Counts the UTF-8 characters by skipping continuation bytes (10xxxxxx): "ФН" is four bytes but
// gives 2, so Cyrillic cells pad like Latin ones.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) >> 6) != 2;
    }));
}

// Columns padded to their widest cell, the numbers to the right.
std::string TextTable(const std::vector<archive::ArchivedDocument>& found) {
    // The header row takes part in the width count, so a column is never narrower than its
    // heading.
    std::vector<std::vector<std::string>> rows = {
        {"ФН", "Документ", "Время", "Вид", "Номер", "Сумма"}};
    for (const auto& document : found) {
        // The fiscal number and the kind are converted from CP1251, so that Width counts their
        // characters rather than their bytes.
        rows.push_back({Cp1251ToUtf8(document.fn), std::to_string(document.di),
                        archive::ListedTime(document.timestamp),
                        Cp1251ToUtf8(archive::ListedKind(document)),
                        archive::ListedNumber(document), archive::ListedTotal(document)});
    }
    // One entry per cell of a row: DI, number and total are right-aligned. It must stay in step
    // with the six cells pushed above.
    constexpr bool kRight[] = {false, true, false, false, true, true};
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Never negative, because every widths[i] is the maximum of Width over the same cells.
            const std::string padding(widths[i] - Width(row[i]), ' ');
            if (i > 0) line += "  ";
            line += kRight[i] ? padding + row[i] : row[i] + padding;
        }
        while (line.ends_with(' ')) line.pop_back();
        text += line + "\n";
    }
    return text;
}

// ordered_json keeps the keys in the order they are set here. A missing value is written as null
// rather than left out, and the array is indented by 2 with a final newline, so no match gives
// "[]".
std::string JsonList(const std::vector<archive::ArchivedDocument>& found) {
    using Json = nlohmann::ordered_json;
    Json list = Json::array();
    for (const auto& document : found) {
        Json entry;
        entry["fiscal_number"] = Cp1251ToUtf8(document.fn);
        entry["di"] = document.di;
        // The timestamp goes through its decimal text to IsoTimestamp; it is null when it is
        // absent or when IsoTimestamp cannot read it.
        const auto iso =
            document.timestamp ? IsoTimestamp(std::to_string(*document.timestamp)) : std::nullopt;
        entry["timestamp"] = iso ? Json(*iso) : Json(nullptr);
        // Only receipts carry a "type" key; a Z-report object has none.
        if (document.kind == archive::DocumentKind::kZReport) {
            entry["kind"] = "z_report";
        } else {
            entry["kind"] = "receipt";
            entry["type"] = document.receipt_type ? Json(*document.receipt_type) : Json(nullptr);
        }
        entry["number"] = document.number ? Json(*document.number) : Json(nullptr);
        // The total is written as a string from HundredthsText, not as a JSON number, so its
        // decimals come out exactly as the text table shows them.
        entry["total"] = document.total ? Json(HundredthsText(*document.total)) : Json(nullptr);
        entry["cancelled"] = document.cancelled;
        list.push_back(std::move(entry));
    }
    return list.dump(2) + "\n";
}

}  // namespace

std::string SearchCommand::Description() const {
    return "List the archived documents that match: by register, period, amount, receipt or "
           "Z-report number, or a word of an item name; or show their tape text";
}

void SearchCommand::AddOptions(CLI::App& command) {
    AddArchiveTarget(command);
    command.add_option("--register", register_fn_, "Only this register (its fiscal number FN)")
        ->type_name("FN");
    AddDateRangeOption(command, "--dates", dates_, "Only documents of this period");
    command.add_option("--amount", amount_, "Receipts with this total")
        ->type_name("AMOUNT")
        ->check(CLI::Validator(CheckAmount, "AMOUNT"));
    CLI::Option* receipt =
        command.add_option("--receipt", receipt_, "The receipt with this number")->type_name("N");
    // The query holds one kind and one number range, so a receipt number and a Z-report number
    // cannot both be asked for.
    command.add_option("--z", z_, "The Z-report with this number")
        ->type_name("N")
        ->excludes(receipt);
    command
        .add_option("--text", text_,
                    "Receipts with an item whose name holds this text, in any case")
        ->type_name("WORD");
    CLI::Option* format = command.add_option("--format", format_, "The list as text or JSON")
                              ->capture_default_str()
                              ->check(CLI::IsMember({"text", "json"}))
                              ->type_name("text|json");
    // --render prints tape text instead of a list, so a list format would have nothing to apply
    // to.
    command
        .add_flag("--render", render_,
                  "The tape text of the documents found instead of the list (UTF-8), one "
                  "register after the other")
        ->excludes(format);
}

int SearchCommand::Execute() {
    int status = kExitOk;
    archive::DocumentQuery query;
    // On a bad period, PeriodOfDates gives no value and leaves its exit status in `status`.
    if (!dates_.empty()) {
        query.timestamp = PeriodOfDates(dates_, status);
        if (!query.timestamp) return status;
    }
    // The validator has already accepted the text, so AmountHundredths gives a value here; an
    // amount always limits the search to receipts.
    if (amount_) {
        query.kind = archive::DocumentKind::kReceipt;
        query.total = AmountHundredths(*amount_);
    }
    if (receipt_) {
        query.kind = archive::DocumentKind::kReceipt;
        // A one-number range N..N asks for exactly that receipt; --z below does the same for a
        // Z-report.
        query.number = archive::Range{*receipt_, *receipt_};
    }
    if (z_) {
        query.kind = archive::DocumentKind::kZReport;
        query.number = archive::Range{*z_, *z_};
    }
    // Only receipts have item names, and a Z-report never matches a word.
    if (text_) query.text = Utf8ToCp1251(*text_);

    // Opened read-only; on failure there is no archive and `status` holds the exit status.
    const auto archive = OpenArchive(archive::OpenMode::kRead, status);
    if (!archive) return status;
    try {
        if (register_fn_) {
            // Resolves the typed fiscal number against the archive; a failure is reported there
            // and leaves its status.
            query.fn = ChooseRegister(*archive, register_fn_, status);
            if (status != kExitOk) return status;
        }
        if (render_) {
            // std::map groups the texts by fiscal number and orders the registers by the bytes of
            // their fiscal number, so each register's output comes out whole, one after the other.
            std::map<std::string, std::vector<std::string>> by_register;
            for (archive::ArchivedText& found : archive->Texts(query)) {
                by_register[found.document.fn].push_back(std::move(found.xml));
            }
            // No match is only a message: the exit status stays kExitOk.
            if (by_register.empty()) std::fputs("tavrelo-cli: no document matches\n", stderr);
            // Every header names the fiscal number of the first document: one rendering per
            // register.
            for (const auto& [fn, documents] : by_register) {
                // Default options: standard output in UTF-8 with LF, the default document type,
                // and no timings.
                const OutputOptions output;
                // Only the first failing status is kept, and the remaining registers are still
                // rendered.
                if (const int rendered = RenderArchivedDocuments(documents, output);
                    rendered != kExitOk && status == kExitOk) {
                    status = rendered;
                }
            }
            return status;
        }
        const std::vector<archive::ArchivedDocument> found = archive->Find(query);
        // With JSON an empty result is still written as "[]"; only the text format reports no
        // match instead of printing an empty table.
        if (found.empty() && format_ == "text") {
            std::fputs("tavrelo-cli: no document matches\n", stderr);
            return kExitOk;
        }
        // Only a failure to write standard output changes the result; otherwise the command ends
        // with `status`, still kExitOk here.
        if (const int written =
                WriteToStandardOutput(format_ == "json" ? JsonList(found) : TextTable(found));
            written != kExitOk) {
            return written;
        }
    } catch (const archive::ArchiveError& error) {
        return ReportArchiveFailure(error.what());
    }
    return status;
}

}  // namespace tavrelo::cli

/*
 * Runs the request window's retrievals. By numbers, it fetches each document through one
 * DocumentFetcher and collects it as a line of an RQ XML text. By dates, it first asks the
 * register for the number range and then retrieves that range by numbers. The lines, the joined
 * text and the completion flag are members that each retrieval by numbers clears at its start, so
 * only the latest one stays. The free QueryNumberRange and ReturnNumbers serve callers without a
 * Retrieval, and the member versions delegate to them.
 */
#include "retrieval/retrieval.h"

#include <cstdint>
#include <utility>

#include "common/atomic_file.h"
#include "common/numbers.h"
#include "retrieval/block_reply.h"
#include "retrieval/date_values.h"
#include "retrieval/document_fetch.h"
#include "retrieval/retrieval_messages.h"

namespace tavrelo {
namespace {

// The range query's payload: the reply without its 4-byte header and its last byte.
std::string_view RangePayload(std::string_view reply) {
    // A reply shorter than the header plus the last byte yields an empty payload, so ReplyField
    // throws instead of cutting out of range. A 10-byte reply gives the 5 bytes from offset 4.
    if (reply.size() < 5) return {};
    return reply.substr(4, reply.size() - 5);
}

}  // namespace

Retrieval::Retrieval(Exchange& exchange, RetrievalObserver& observer,
                     std::filesystem::path temp_xml)
    : exchange_(exchange), observer_(observer), temp_xml_(std::move(temp_xml)) {}

RetrievalStep Retrieval::CheckNumbersAndRetrieve(std::string_view first_text,
                                                 std::string_view last_text, int type_item) {
    // A non-integer edit throws here before any check, so the messages are shown only for numbers
    // that parse.
    const int first = ParseInt(first_text);
    const int last = ParseInt(last_text);
    if (first < 1) {
        observer_.ShowMessage(FirstNumberMessage());
        return RetrievalStep::kCheckFailed;
    }
    if (last < first) {
        observer_.ShowMessage(LastNumberMessage());
        return RetrievalStep::kCheckFailed;
    }
    // Its result is dropped: kRan covers both a complete and an ended retrieval, and complete()
    // tells them apart.
    RetrieveByNumbers(first, last, TypeCodeForSelection(type_item));
    return RetrievalStep::kRan;
}

bool Retrieval::RetrieveByNumbers(int first, int last, int type_code) {
    observer_.RetrievalStarted();
    // Reset before anything is fetched, so an exception from Fetch leaves complete() false and
    // xml() empty.
    complete_ = false;
    lines_.clear();
    xml_.clear();
    lines_.emplace_back(R"(<?xml version="1.0" encoding="windows-1251"?>)");
    lines_.emplace_back(R"(<RQ V="1">)");
    // One fetcher per retrieval, so its failed-exchange count spans every document of this range
    // and starts at zero each time.
    DocumentFetcher fetcher(exchange_, type_code);
    std::string document;
    // Counted in 64 bits, so that a last number at the top of the integer range ends the loop.
    for (std::int64_t next = first; next <= last; ++next) {
        const int n = static_cast<int>(next);
        observer_.DocumentStarting(n);
        // The lines gathered so far are still joined into xml(), without the closing RQ tag, and
        // no file is written.
        if (!fetcher.Fetch(n, document)) {
            observer_.ShowMessage(RegisterErrorMessage());
            xml_ = JoinLines(lines_, "\r\n");
            return false;
        }
        // An empty document adds no line. The moved-from string is cleared again by the next
        // Fetch.
        if (!document.empty()) lines_.push_back(std::move(document));
        observer_.ProgressChanged(ProgressText(first, last, n));
    }
    lines_.emplace_back("</RQ>");
    xml_ = JoinLines(lines_, "\r\n");
    // The write comes before complete_ is set, so a write that throws leaves complete() false even
    // though xml() is full.
    WriteFileAtomically(temp_xml_, xml_);
    complete_ = true;
    return true;
}

std::optional<NumberRange> QueryNumberRange(Exchange& exchange, std::string_view start_date,
                                            std::string_view end_date, std::string_view start_time,
                                            std::string_view end_time) {
    const ShortDate from = ShortDate::FromText(start_date);
    const ShortDate to = ShortDate::FromText(end_date);
    const time_e from_time = time_e::FromText(start_time);
    const time_e to_time = time_e::FromText(end_time);
    const int result =
        exchange.RequestNumberRange(NumberRangeDataText(from, from_time, to, to_time));
    // A result of 0 or below means no reply. A reply whose fields do not parse throws instead of
    // returning nullopt.
    if (result <= 0) return std::nullopt;
    const std::string_view payload = RangePayload(exchange.reply().Text());
    NumberRange range;
    range.first = ReplyField(payload, 1);
    range.last = ReplyField(payload, 2);
    return range;
}

std::optional<NumberRange> ReturnNumbers(Exchange& exchange, RetrievalObserver& observer,
                                         std::string_view start_date, std::string_view end_date,
                                         std::string_view start_time, std::string_view end_time) {
    std::optional<NumberRange> range =
        QueryNumberRange(exchange, start_date, end_date, start_time, end_time);
    if (!range && !exchange.connection_lost()) observer.ShowMessage(NoNumberRangeMessage());
    return range;
}

std::optional<NumberRange> Retrieval::QueryNumberRange(std::string_view start_date,
                                                       std::string_view end_date,
                                                       std::string_view start_time,
                                                       std::string_view end_time) {
    return tavrelo::QueryNumberRange(exchange_, start_date, end_date, start_time, end_time);
}

RetrievalStep Retrieval::RetrieveByDates(
    std::string_view start_date, std::string_view end_date, std::string_view start_time,
    std::string_view end_time, const std::function<void(const NumberRange&)>& range_named) {
    // All four edits are read first, so an unfilled time edit fails before the date check.
    const ShortDate from = ShortDate::FromText(start_date);
    const ShortDate to = ShortDate::FromText(end_date);
    // These are parsed only to validate them. The texts are parsed again inside QueryNumberRange.
    time_e::FromText(start_time);
    time_e::FromText(end_time);
    // Only the dates are ordered, so an end time before the start time on the same day passes this
    // check.
    if (to < from) {
        observer_.ShowMessage(EndDateMessage());
        return RetrievalStep::kCheckFailed;
    }
    const std::optional<NumberRange> range =
        QueryNumberRange(start_date, end_date, start_time, end_time);
    if (!range) {
        if (!exchange_.connection_lost()) observer_.ShowMessage(NoNumberRangeMessage());
        return RetrievalStep::kNoNumberRange;
    }
    // The callback runs before fetching, so the caller keeps the range even when the retrieval
    // ends early or throws.
    if (range_named) range_named(*range);
    // A range whose last number is below its first fetches nothing but still writes the file with
    // an empty RQ element.
    RetrieveByNumbers(range->first, range->last, 1);
    return RetrievalStep::kRan;
}

std::optional<NumberRange> Retrieval::ReturnNumbers(std::string_view start_date,
                                                    std::string_view end_date,
                                                    std::string_view start_time,
                                                    std::string_view end_time) {
    return tavrelo::ReturnNumbers(exchange_, observer_, start_date, end_date, start_time, end_time);
}

}  // namespace tavrelo

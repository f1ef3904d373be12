#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/exchange.h"
#include "retrieval/document_fetch.h"
#include "retrieval/number_range.h"
#include "retrieval/retrieval_observer.h"

namespace tavrelo {

// What a retrieval step of the request flow did.
enum class RetrievalStep {
    kRan = 0,          // a retrieval ran (completely or not): parse xml()
    kCheckFailed = 1,  // a number or date check failed; its message has been shown
    // The register gave no number range for the dates; NoNumberRangeMessage() (or the lost
    // connection) has been reported, nothing was fetched and lines() is unchanged.
    kNoNumberRange = 2,
};

// The retrievals of the request window: by numbers and by dates, into the XML lines (ListBox1),
// the assembled XML text and the file "temp.xml". One retrieval at a time, on the caller's
// thread. The document model is the caller's: nothing here reads or writes it.
class Retrieval {
  public:
    // After this many replies in a row that carry an empty payload for the same block (the
    // register would otherwise be asked for that block forever), the exchange counts as failed.
    static constexpr int kEmptyRepliesPerFailure = DocumentFetcher::kEmptyRepliesPerFailure;

    Retrieval(Exchange& exchange, RetrievalObserver& observer, std::filesystem::path temp_xml);

    // The texts of the first and last number edits and the selected type item (-1: none).
    // ConversionError when an edit holds no decimal integer.
    RetrievalStep CheckNumbersAndRetrieve(std::string_view first_text, std::string_view last_text,
                                          int type_item);

    // True when the retrieval completed (closing line added, "temp.xml" written); false when it
    // ended after the second failed exchange. RangeError for a reply too short to cut.
    bool RetrieveByNumbers(int first, int last, int type_code);

    // The four edits: start date, end date (dd.mm.yy), start time, end time (hh:mm). Retrieves
    // the range the register names for them with type code 1, handing the range to
    // `range_named` first: the request window stores it as the receipt number range, which it
    // keeps even when the retrieval that follows fails.
    RetrievalStep RetrieveByDates(
        std::string_view start_date, std::string_view end_date, std::string_view start_time,
        std::string_view end_time,
        const std::function<void(const NumberRange&)>& range_named = nullptr);

    // QueryNumberRange and ReturnNumbers of number_range.h over this retrieval's exchange and
    // observer (the request window stores the range and puts it into the number edits).
    std::optional<NumberRange> QueryNumberRange(std::string_view start_date,
                                                std::string_view end_date,
                                                std::string_view start_time,
                                                std::string_view end_time);

    std::optional<NumberRange> ReturnNumbers(std::string_view start_date, std::string_view end_date,
                                             std::string_view start_time,
                                             std::string_view end_time);

    // ListBox1: the XML lines of the last retrieval, Windows-1251.
    const std::vector<std::string>& lines() const { return lines_; }
    // Moves the lines out to their holder, leaving none here; xml() stays.
    std::vector<std::string> TakeLines() { return std::move(lines_); }
    // The same lines as one text, each followed by CR LF: what the caller parses, and for a
    // complete retrieval the bytes of "temp.xml". Assembled once, when the retrieval by numbers
    // ends (also when it ends early); empty while none has ended.
    const std::string& xml() const { return xml_; }
    // Whether the last retrieval by numbers ran to its end (and wrote "temp.xml").
    bool complete() const { return complete_; }

  private:
    Exchange& exchange_;
    RetrievalObserver& observer_;
    std::filesystem::path temp_xml_;
    std::vector<std::string> lines_;
    std::string xml_;
    bool complete_ = false;
};

}  // namespace tavrelo

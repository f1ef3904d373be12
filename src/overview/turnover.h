#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "model/document_numbers.h"
#include "tape/response_reader.h"
#include "tape/tape_walk.h"

namespace tavrelo::overview {

// The shop's turnover as its Z-reports state it, in exact hundredths read from the number texts
// the way the audit reads a Z-report (audit/audit_facts.h), never through a float. Texts are
// Windows-1251.

struct SalesAndReturns {
    std::int64_t sales = 0;
    std::int64_t returns = 0;
};

// The Z-reports of one day, or of one month.
struct DateTurnover {
    int date = 0;              // yyyymmdd for a day, yyyymm for a month
    SalesAndReturns turnover;  // the sums of the payment forms, as the ВСЬОГО line adds them
    int z_reports = 0;
    std::int64_t sale_receipts = 0;  // NC NI
    std::int64_t return_receipts = 0;
};

// One payment form over all the Z-reports (their M entries), by its code T.
struct PaymentFormTurnover {
    std::int64_t form = 0;
    std::string name;  // NM of the first Z-report that names the form
    SalesAndReturns turnover;
};

// One tax group over all the Z-reports (their TXS entries).
struct TaxGroupTurnover {
    std::string group;         // the TX text without blanks, as the audit keys a group
    SalesAndReturns turnover;  // SMI, SMO
    SalesAndReturns tax;       // TXI, TXO
    SalesAndReturns levy;      // DTI, DTO
};

struct Turnover {
    std::vector<DateTurnover> days;                  // the days with a Z-report, in date order
    std::vector<PaymentFormTurnover> payment_forms;  // by code
    std::vector<TaxGroupTurnover> tax_groups;        // by group text
    SalesAndReturns total;                           // of every Z-report, dated or not
    int z_reports = 0;
    // DI of the Z-reports whose TS names no day (not 14 digits, or no real month and day): in
    // the total and the breakdowns, on no day.
    std::vector<std::int64_t> undated;
};

// The days added up by month (date yyyymm), in date order.
std::vector<DateTurnover> ByMonth(const std::vector<DateTurnover>& days);

// Adds up the Z-reports of a walk, one document at a time; receipts are passed over. The day of
// a Z-report is the date of its TS.
class TurnoverCount {
  public:
    void Document(rq& model, int index, const DocumentNumbers& numbers);
    Turnover Result() const;

  private:
    std::map<int, DateTurnover> days_;
    std::map<std::int64_t, PaymentFormTurnover> forms_;
    std::map<std::string, TaxGroupTurnover> groups_;
    SalesAndReturns total_;
    int z_reports_ = 0;
    std::vector<std::int64_t> undated_;
};

// The turnover of the Z-reports in `response` (the XML text of a retrieval or a saved tape),
// walked once with `reader`. Throws what the reader throws.
Turnover ReadTurnover(const ResponseReader& reader, std::string_view response);

}  // namespace tavrelo::overview

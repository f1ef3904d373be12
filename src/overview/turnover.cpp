/*
 * Adds up the Z-reports of a tape walk into exact integer totals by day, payment form and tax
 * group. TurnoverCount::Document is called once for each walked document. It skips receipts, reads
 * a Z-report's figures through audit::ReadDocumentFacts, and folds them into ordered maps. Result
 * copies those maps out in key order. ByMonth rolls day totals into months, and ReadTurnover runs
 * one walk over a response text.
 */
#include "overview/turnover.h"

#include <optional>

#include "audit/audit_facts.h"
#include "model/vocabulary.h"
#include "tape/load_tape.h"

namespace tavrelo::overview {
namespace {

// Assumes every character is a digit, which DayOf checks first. For example, "0123" gives 123.
int Digits(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

// The yyyymmdd of a document's TS, when it names a real day.
std::optional<int> DayOf(std::string_view stamp) {
    if (stamp.size() != 14) return std::nullopt;
    for (const char c : stamp) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const int year = Digits(stamp.substr(0, 4));
    const int month = Digits(stamp.substr(4, 2));
    const int day = Digits(stamp.substr(6, 2));
    // February is allowed 29 days here; the leap rule below then rejects the 29th in other years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return std::nullopt;
    // A year divisible by 100 but not by 400 is not a leap year.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return std::nullopt;
    // The first eight digits, yyyymmdd, read as one integer.
    return Digits(stamp.substr(0, 8));
}

void Add(SalesAndReturns& sum, std::int64_t sales, std::int64_t returns) {
    sum.sales += sales;
    sum.returns += returns;
}

void Add(DateTurnover& sum, const DateTurnover& more) {
    Add(sum.turnover, more.turnover.sales, more.turnover.returns);
    sum.z_reports += more.z_reports;
    sum.sale_receipts += more.sale_receipts;
    sum.return_receipts += more.return_receipts;
}

}  // namespace

std::vector<DateTurnover> ByMonth(const std::vector<DateTurnover>& days) {
    std::map<int, DateTurnover> months;
    for (const DateTurnover& day : days) {
        // Dividing by 100 drops the dd, so every day of a month lands on the same yyyymm key. The
        // map keeps the months in order.
        DateTurnover& month = months[day.date / 100];
        month.date = day.date / 100;
        Add(month, day);
    }
    std::vector<DateTurnover> out;
    out.reserve(months.size());
    for (const auto& [date, month] : months) out.push_back(month);
    return out;
}

void TurnoverCount::Document(rq& model, int index, const DocumentNumbers& numbers) {
    dat& document = model.dat_at(index);
    if (document.is_check()) return;
    // The Z-report's figures exactly as the audit reads them.
    const audit::DocumentFacts facts = audit::ReadDocumentFacts(document, numbers);
    const audit::ZFacts& z = facts.z;
    DateTurnover report;
    report.z_reports = 1;
    report.sale_receipts = z.sale_receipts;
    report.return_receipts = z.return_receipts;
    for (const auto& [code, pay] : z.payments) {
        Add(report.turnover, pay.sales, pay.returns);
        // Forms are keyed by code T. The name is taken from the first Z-report that gives a
        // non-empty one.
        PaymentFormTurnover& form = forms_[code];
        form.form = code;
        if (form.name.empty()) form.name = pay.name;
        Add(form.turnover, pay.sales, pay.returns);
    }
    for (const auto& [key, sums] : z.groups) {
        TaxGroupTurnover& group = groups_[key];
        group.group = key;
        Add(group.turnover, sums.sales, sums.returns);
        Add(group.tax, sums.tax_sales, sums.tax_returns);
        Add(group.levy, sums.levy_sales, sums.levy_returns);
    }
    // The total counts every Z-report, including those that land on no day.
    Add(total_, report.turnover.sales, report.turnover.returns);
    ++z_reports_;
    // A TS that names no real day leaves the report's DI in undated_ instead of in a day total.
    if (const auto day = DayOf(document.ts().text())) {
        DateTurnover& sum = days_[*day];
        sum.date = *day;
        Add(sum, report);
    } else {
        undated_.push_back(facts.di);
    }
}

Turnover TurnoverCount::Result() const {
    Turnover out;
    for (const auto& [date, day] : days_) out.days.push_back(day);
    for (const auto& [code, form] : forms_) out.payment_forms.push_back(form);
    for (const auto& [key, group] : groups_) out.tax_groups.push_back(group);
    out.total = total_;
    out.z_reports = z_reports_;
    out.undated = undated_;
    return out;
}

Turnover ReadTurnover(const ResponseReader& reader, std::string_view response) {
    CountingSink<TurnoverCount> sink;
    LoadedTape tape;
    // Documents are not kept during the walk; only the counter's running sums remain.
    LoadTapeText(reader, std::string(response), /*keep_documents=*/false, sink, tape);
    return sink.counter.Result();
}

}  // namespace tavrelo::overview

/*
 * Holds the rules that the tape audit applies to the facts of each document and to the sequences
 * across documents. Checks file each finding with Findings under the document's tape position and
 * a stage, and Ordered sorts them by position and stage. Numbering collects document, receipt and
 * Z-report numbers during the pass and is checked at the end. Shift sums the receipts since the
 * last Z-report and, at each Z-report, compares the report's figures with those sums if the whole
 * shift lies unbroken on the tape. It then starts the next shift. Messages are windows-1251 texts
 * built with Cat.
 */
#include "audit/audit_rules.h"

#include <algorithm>
#include <set>

#include "common/cp1251_literal.h"
#include "common/decimal_text.h"
#include "render/tax_letter.h"

namespace tavrelo::audit {
namespace {

std::string Money(std::int64_t hundredths) { return HundredthsText(hundredths); }

// The group key, followed by its letter in parentheses when TaxGroupLetter knows one.
std::string GroupName(const std::string& group) {
    const auto letter = TaxGroupLetter(group);
    return letter ? Cat({group, " (", *letter, ")"}) : group;
}

}  // namespace

// Appends the pieces in order; each piece's text has already been made when the Piece was built.
std::string Cat(std::initializer_list<Piece> pieces) {
    std::string out;
    for (const Piece& piece : pieces) out.append(piece.text);
    return out;
}

// Sorts by tape position, then by stage within a position; stable_sort keeps the filing order
// among equal pairs. The entries are moved out and cleared, so a second call returns nothing until
// more are filed.
std::vector<Finding> Findings::Ordered() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.at != b.at ? a.at < b.at : a.stage < b.stage;
    });
    std::vector<Finding> findings;
    findings.reserve(entries_.size());
    for (Entry& entry : entries_) findings.push_back(std::move(entry.finding));
    entries_.clear();
    return findings;
}

void CheckExactAmounts(std::size_t at, const DocumentFacts& facts, Findings& findings) {
    if (facts.inexact.empty()) return;
    std::string list;
    for (const auto& text : facts.inexact) list += (list.empty() ? "" : ", ") + text;
    findings.Warn(at, facts.di, Stage::kReading, Cat({"суммы не в целых копейках: "_cp, list}));
}

// Must be called once per document in tape order, with at counting 0, 1, 2, because CheckSequence
// looks up a finding's DI as documents_[at]. Receipts without an end line have no number and stay
// out of the receipt sequence.
void Numbering::Add(std::size_t at, const DocumentFacts& facts) {
    documents_.push_back({facts.di, at});
    if (facts.is_receipt) {
        if (facts.receipt.has_end) receipts_.push_back({facts.receipt.number, at});
    } else {
        reports_.push_back({facts.z.number, at});
    }
}

void Numbering::Check(Findings& findings) const {
    CheckSequence(documents_,
                  {"Пропущен документ № "_cp, "Пропущены документы с № "_cp, "Номер документа "_cp},
                  findings);
    CheckSequence(receipts_, {"Пропущен чек № "_cp, "Пропущены чеки с № "_cp, "Номер чека "_cp},
                  findings);
    CheckSequence(reports_,
                  {"Пропущен Z-отчёт № "_cp, "Пропущены Z-отчёты с № "_cp, "Номер Z-отчёта "_cp},
                  findings);
}

// Gaps between the numbers present, repeats, and a number lower than the one before it.
void Numbering::CheckSequence(const Numbers& numbers, const SequenceWords& words,
                              Findings& findings) const {
    const auto warn = [&](std::size_t at, std::string text) {
        findings.Warn(at, documents_[at].first, Stage::kNumbering, std::move(text));
    };
    std::map<std::int64_t, std::size_t> first_at;
    std::set<std::int64_t> repeated;
    // A number met again warns once, at its first repeat. A new number lower than the entry just
    // before it warns that it comes after that entry. A repeat is never also reported as out of
    // order.
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        const auto [number, at] = numbers[k];
        if (!first_at.emplace(number, at).second) {
            if (repeated.insert(number).second) {
                warn(at, Cat({words.number_of, number, " повторяется"_cp}));
            }
        } else if (k > 0 && number < numbers[k - 1].first) {
            warn(at, Cat({words.number_of, number, " идёт после "_cp, numbers[k - 1].first}));
        }
    }
    // first_at is ordered by number, so gaps are read off neighbouring keys. For numbers 3, 4, 7
    // the gap 5 to 6 is reported at the position where 7 first appeared; a single missing number
    // gets the one-number wording.
    for (auto it = first_at.begin(); it != first_at.end(); ++it) {
        const auto next = std::next(it);
        if (next == first_at.end() || next->first == it->first + 1) continue;
        const std::int64_t from = it->first + 1;
        const std::int64_t to = next->first - 1;
        warn(next->second, from == to ? Cat({words.one_missing, from})
                                      : Cat({words.many_missing, from, " по № "_cp, to}));
    }
}

void CheckReceipt(std::size_t at, std::int64_t di, const ReceiptFacts& r, Findings& findings) {
    const auto warn = [&](std::string text) {
        findings.Warn(at, di, Stage::kDocument, std::move(text));
    };
    if (!r.has_end) {
        // Without its end a receipt has no number, no total and no taxes to check.
        warn(std::string("чек без строки итога: документ не завершён"_cp));
        return;
    }
    const std::string name = Cat({"чек № "_cp, r.number, ": "});
    // A cash in/out receipt sells nothing: its lines are no items and it takes no payment.
    const bool service = r.type == 2;
    if (r.cancelled) {
        findings.Note(at, di, Stage::kDocument, Cat({"чек № "_cp, r.number, " аннулирован"_cp}));
    }
    if (!service || r.lines_sum != 0) {
        if (r.lines_sum != r.total) {
            warn(Cat({name, "сумма строк со скидками и надбавками "_cp, Money(r.lines_sum),
                      " не равна итогу "_cp, Money(r.total)}));
        }
    }
    // A cancelled receipt, or a service one with no payments, has no payment to check. Otherwise
    // the net payments of all forms must equal the total exactly: 100.00 paid against a 99.50
    // total warns that the payment exceeds it.
    if (r.cancelled || (service && r.payments.empty())) return;
    std::int64_t paid = 0;
    for (const auto& [form, sum] : r.payments) paid += sum.net;
    if (paid < r.total) {
        warn(Cat({name, "оплата за вычетом сдачи "_cp, Money(paid), " не покрывает итог "_cp,
                  Money(r.total)}));
    } else if (paid > r.total) {
        warn(Cat({name, "оплата за вычетом сдачи "_cp, Money(paid), " больше итога "_cp,
                  Money(r.total)}));
    }
}

void CheckZ(std::size_t at, std::int64_t di, const ZFacts& z, Findings& findings) {
    // The Z-report must agree with itself: sales summed over payment forms must equal sales summed
    // over tax groups, and returns likewise.
    std::int64_t pay_sales = 0, pay_returns = 0, tax_sales = 0, tax_returns = 0;
    for (const auto& [form, pay] : z.payments) {
        pay_sales += pay.sales;
        pay_returns += pay.returns;
    }
    for (const auto& [group, sums] : z.groups) {
        tax_sales += sums.sales;
        tax_returns += sums.returns;
    }
    const std::string name = Cat({"Z-отчёт № "_cp, z.number, ": "});
    if (pay_sales != tax_sales) {
        findings.Warn(at, di, Stage::kDocument,
                      Cat({name, "продажи по формам оплаты "_cp, Money(pay_sales),
                           " не равны обороту продаж по налоговым группам "_cp, Money(tax_sales)}));
    }
    if (pay_returns != tax_returns) {
        findings.Warn(
            at, di, Stage::kDocument,
            Cat({name, "возвраты по формам оплаты "_cp, Money(pay_returns),
                 " не равны обороту возвратов по налоговым группам "_cp, Money(tax_returns)}));
    }
}

// Position 0 starts the tape, so its DI becomes the first. Any later DI that is not one above the
// previous clears in_a_row_ until the shift is reset.
void Shift::Follow(std::size_t at, std::int64_t di) {
    if (at == 0) {
        first_di_ = di;
    } else if (di != last_di_ + 1) {
        in_a_row_ = false;
    }
    last_di_ = di;
}

// Every receipt is followed for DI continuity, but a cancelled one adds nothing. Cash in and out
// count for any type. Only types 0 (sale) and 1 (return) add to the receipt counts, totals,
// payments and groups, on the sales or the returns side.
void Shift::Receipt(std::size_t at, std::int64_t di, const ReceiptFacts& r) {
    Follow(at, di);
    if (r.cancelled) return;
    cash_in_ += r.cash_in;
    cash_out_ += r.cash_out;
    if (r.type != 0 && r.type != 1) return;
    const bool sale = r.type == 0;
    (sale ? sale_receipts_ : return_receipts_) += 1;
    (sale ? sales_total_ : returns_total_) += r.lines_sum;
    unattributed_ = unattributed_ || r.unattributed;
    for (const auto& [form, sum] : r.payments) {
        ZPayment& pay = payments_[form];
        if (pay.name.empty()) pay.name = sum.name;
        (sale ? pay.sales : pay.returns) += sum.net;
    }
    for (const auto& [group, sums] : r.groups) {
        ZGroup& g = groups_[group];
        (sale ? g.sales : g.returns) += sums.base;
        (sale ? g.tax_sales : g.tax_returns) += sums.tax;
        (sale ? g.levy_sales : g.levy_returns) += sums.levy;
    }
}

void Shift::Close(std::size_t at, std::int64_t di, const ZFacts& z, Findings& findings) {
    Follow(at, di);
    const std::int64_t previous = z.number - 1;
    // The shift is compared only when its DIs run unbroken and it starts at the Z-report just
    // before this one. With no Z-report seen yet, this must be Z-report 1 on a tape that starts at
    // DI 1. For example, Z-report 5 following Z-report 4 with no DI skipped is compared, while
    // Z-report 5 as the first Z-report on a tape is only noted.
    const bool whole =
        in_a_row_ && (opened_by_ ? *opened_by_ == previous : previous == 0 && first_di_ == 1);
    if (!whole) {
        findings.Note(
            at, di, Stage::kDocument,
            Cat({"Z-отчёт № "_cp, z.number,
                 ": не сверен с чеками смены, на ленте нет всей смены после Z-отчёта № "_cp,
                 previous}));
    } else {
        // A figure warns only when the reported and counted values differ; money is printed
        // through Money and counts as plain numbers.
        const auto compare = [&](std::string_view what, std::int64_t reported, std::int64_t counted,
                                 bool money) {
            if (reported == counted) return;
            const auto text = [money](std::int64_t value) {
                return money ? Money(value) : std::to_string(value);
            };
            findings.Warn(at, di, Stage::kDocument,
                          Cat({"Z-отчёт № "_cp, z.number, ": ", what, " в отчёте "_cp,
                               text(reported), ", по чекам смены "_cp, text(counted)}));
        };
        compare("чеков продажи"_cp, z.sale_receipts, sale_receipts_, false);
        compare("чеков возврата"_cp, z.return_receipts, return_receipts_, false);
        compare("внесено"_cp, z.cash_in, cash_in_, true);
        compare("выдано"_cp, z.cash_out, cash_out_, true);

        // Forms and groups are gathered from both sides, so one missing in the report or in the
        // receipts is compared against zero. Using operator[] on payments_ and groups_ may add
        // empty entries, which the reset below discards.
        std::set<std::int64_t> forms;
        for (const auto& [form, pay] : z.payments) forms.insert(form);
        for (const auto& [form, pay] : payments_) forms.insert(form);
        for (const std::int64_t form : forms) {
            const auto reported = z.payments.find(form);
            const ZPayment none;
            const ZPayment& r = reported == z.payments.end() ? none : reported->second;
            const ZPayment& c = payments_[form];
            const std::string label = Cat({"формы оплаты \""_cp, r.name.empty() ? c.name : r.name,
                                           "\" ("_cp, "код "_cp, form, ")"});
            compare(Cat({"продажи "_cp, label}), r.sales, c.sales, true);
            compare(Cat({"возвраты "_cp, label}), r.returns, c.returns, true);
        }

        std::set<std::string> names;
        for (const auto& [group, sums] : z.groups) names.insert(group);
        for (const auto& [group, sums] : groups_) names.insert(group);
        std::int64_t reported_sales = 0, reported_returns = 0;
        for (const std::string& group : names) {
            const auto reported = z.groups.find(group);
            const ZGroup none;
            const ZGroup& r = reported == z.groups.end() ? none : reported->second;
            const ZGroup& c = groups_[group];
            reported_sales += r.sales;
            reported_returns += r.returns;
            const std::string label = Cat({" группы "_cp, GroupName(group)});
            // Turnover per group is compared only when every adjustment had a known group; tax and
            // levy per group are always compared.
            if (!unattributed_) {
                compare(Cat({"оборот продаж"_cp, label}), r.sales, c.sales, true);
                compare(Cat({"оборот возвратов"_cp, label}), r.returns, c.returns, true);
            }
            compare(Cat({"налог с продаж"_cp, label}), r.tax_sales, c.tax_sales, true);
            compare(Cat({"налог с возвратов"_cp, label}), r.tax_returns, c.tax_returns, true);
            compare(Cat({"сбор с продаж"_cp, label}), r.levy_sales, c.levy_sales, true);
            compare(Cat({"сбор с возвратов"_cp, label}), r.levy_returns, c.levy_returns, true);
        }
        if (unattributed_) {
            // Some discount or markup names no tax group: only the totals can be compared.
            compare("оборот продаж"_cp, reported_sales, sales_total_, true);
            compare("оборот возвратов"_cp, reported_returns, returns_total_, true);
        }
    }
    // The next shift begins after this Z-report.
    const std::int64_t first_di = first_di_;
    *this = Shift();
    first_di_ = first_di;
    last_di_ = di;
    opened_by_ = z.number;
}

}  // namespace tavrelo::audit

/*
 * Builds synthetic register tapes from a seeded pseudo-random sequence, so the same seed always
 * yields the same text. Each TapeGenerator::Next call writes one DAT and MAC pair holding either a
 * receipt (a sale, return, cancelled sale or cash in or out) or, once a countdown runs out, a
 * Z-report. Receipts add their amounts to the shared Period, which the Z-report writes out and
 * then clears. Period also gives the cash drawer balance, which limits cash-outs and cash returns.
 * GenerateDocuments returns the documents one by one, while GenerateTape writes them into a single
 * framed tape.
 */
#include "register/generator.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "common/cp1251.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "register/tape.h"

namespace tavrelo {
namespace {

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
class Random {
  public:
    // The seed is the whole state, so equal seeds give equal sequences.
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // Each call advances the state by a fixed odd step and scrambles the result with shifts and
    // multiplications, so the state runs through every 64-bit value before it repeats.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        // Needs low <= high. For example, Between(1, 6) takes Next() % 6, giving 0 to 5, and adds
        // 1.
        return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True for `percent` of the 100 equally likely draws 0 to 99; Percent(20) is true for draws 0
    // to 19.
    bool Percent(int percent) { return Between(0, 99) < percent; }
    // Each digit is drawn independently and leading zeros are kept, so the result is text, not a
    // number.
    std::string Digits(int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + Between(0, 9));
        return digits;
    }

  private:
    std::uint64_t state_;
};

// Tax rates are included in the prices, so tax and levy are split out of the amounts by
// SplitTaxes.
struct TaxGroup {
    const char* index;  // TX
    int rate;           // hundredths of a percent
    int levy;           // hundredths of a percent; a group with a levy has TXAL 1
};
// Article::group indexes this table. Only the last group has a levy, so only its tax statements
// carry DTPR and DTSM.
constexpr std::array<TaxGroup, 4> kTaxGroups = {{
    {"1", 2000, 0},
    {"2", 0, 0},
    {"3", 700, 0},
    {"4", 2000, 500},
}};

// An entry in the catalogue that receipt lines are drawn from.
struct Article {
    const char* name;  // UTF-8
    const char* code;
    std::int64_t price;  // hundredths; per kilogram for weighed goods
    int group;           // index into kTaxGroups
    bool weighed;
};
// Weighed articles get a quantity in thousandths of a kilogram on every line.
constexpr std::array<Article, 20> kArticles = {{
    {"Хліб Український", "4820001", 1850, 0, false},
    {"Молоко 2,5% 900г", "4820017", 2790, 0, false},
    {"Кефір 1% 1л", "4820023", 2450, 0, false},
    {"Масло вершкове 73%", "4820036", 5690, 0, false},
    {"Сир твердий ваговий", "2100045", 28900, 0, true},
    {"Яблука Голден", "2100052", 3290, 0, true},
    {"Банани", "2100069", 4590, 0, true},
    {"Цукор 1кг", "4820078", 2390, 0, false},
    {"Вода мінеральна 1,5л", "4820085", 1590, 0, false},
    {"Кава мелена 250г", "4820092", 8990, 0, false},
    {"Чай чорний 100 пак.", "4820108", 6450, 0, false},
    {"Пакет поліетиленовий", "501", 150, 0, false},
    {"Батарейка AA 2 шт.", "4820115", 3990, 0, false},
    {"Газета Вечірній Київ", "500", 1200, 1, false},
    {"Поштова марка", "502", 900, 1, false},
    {"Аспірин 500мг N10", "4820122", 4200, 2, false},
    {"Вітамін C N20", "4820139", 7800, 2, false},
    {"Пиво світле 0,5л", "4820146", 2890, 3, false},
    {"Горілка 0,5л", "4820153", 11900, 3, false},
    {"Сигарети", "276447230", 5800, 3, false},
}};

// Texts for L comment lines.
constexpr std::array<const char*, 4> kComments = {
    "Дякуємо за покупку!",
    "Бонусна картка 0001234",
    "Акція: третій товар зі знижкою",
    "Comment for printing",
};
// Texts for H service lines.
constexpr std::array<const char*, 2> kServiceTexts = {
    "Касир: Іваненко О.",
    "Зміна 1",
};

// The Windows-1251 texts, converted once.
struct Texts {
    // In the same order as kArticles, so the index of an article also picks its encoded name.
    std::vector<std::string> articles;
    std::vector<std::string> comments;
    std::vector<std::string> service;
    std::string cash = Utf8ToCp1251("ГРОШІ");
    std::string card = Utf8ToCp1251("КРЕДИТ");
    std::string tax_number_prefix = Utf8ToCp1251("ПН ");

    // Each list follows the order of its source array.
    Texts() {
        for (const Article& a : kArticles) articles.push_back(Utf8ToCp1251(a.name));
        for (const char* c : kComments) comments.push_back(Utf8ToCp1251(c));
        for (const char* s : kServiceTexts) service.push_back(Utf8ToCp1251(s));
    }
};

// A function-local static is built on the first call and then shared by every generator; C++ makes
// that first construction thread-safe.
const Texts& GetTexts() {
    static const Texts texts;
    return texts;
}

// Formats hundredths with two decimals: 2000 gives "20.00", 705 gives 7, then 0, then 5, so
// "7.05". It expects a non-negative value.
std::string Percent(int hundredths) {
    std::string text = IntToText(hundredths / 100) + ".";
    text += static_cast<char>('0' + hundredths % 100 / 10);
    text += static_cast<char>('0' + hundredths % 10);
    return text;
}

// Rounds half up for a non-negative numerator and positive denominator: RoundDiv(2950, 1000) is
// 3450 / 1000 = 3.
std::int64_t RoundDiv(std::int64_t numerator, std::int64_t denominator) {
    return (numerator + denominator / 2) / denominator;
}

// Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Moves the count to start on a 1 March, so each counted year ends with February and its leap
    // day.
    z += 719468;
    // Splits the days into 400-year eras of 146097 days each; the subtraction makes the division
    // round down for negative counts.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The year within the era, from 0 to 399, corrected for the leap days before it.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // The month counted from March as 0 through February as 11.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the civil year after the one the count started in.
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Writes the last two digits with a leading zero: 7 gives "07".
void AppendTwo(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// Formats as YYYYMMDDhhmmss; kStartSeconds gives "20170201080000". It expects non-negative
// seconds.
std::string Stamp(std::int64_t seconds) {
    int year = 0, month = 0, day = 0;
    CivilFromDays(seconds / 86400, year, month, day);
    const int in_day = static_cast<int>(seconds % 86400);
    std::string out = IntToText(year);
    AppendTwo(out, month);
    AppendTwo(out, day);
    AppendTwo(out, in_day / 3600);
    AppendTwo(out, in_day / 60 % 60);
    AppendTwo(out, in_day % 60);
    return out;
}

// 2017-02-01 08:00:00 as seconds since 1970.
constexpr std::int64_t kStartSeconds = 17198LL * 86400 + 8 * 3600;

// Appends name="value" pairs to a string; each call returns the same object, so calls chain.
class Attributes {
  public:
    explicit Attributes(std::string& out) : out_(out) {}
    Attributes& operator()(std::string_view name, std::string_view value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        out_ += value;
        out_ += '"';
        return *this;
    }
    // Integers are written through IntToText.
    Attributes& operator()(std::string_view name, std::int64_t value) {
        return (*this)(name, IntToText(value));
    }

  private:
    std::string& out_;
};

// Starts a chain in one expression on the string being built.
Attributes Attrs(std::string& out) { return Attributes(out); }

// Totals of one payment form or tax group since the last Z-report.
struct Turnover {
    std::int64_t sales = 0;
    std::int64_t returns = 0;
    std::int64_t tax_sales = 0;
    std::int64_t tax_returns = 0;
    std::int64_t levy_sales = 0;
    std::int64_t levy_returns = 0;
};

// Everything a Z-report states. It is replaced with a fresh Period after each report.
struct Period {
    std::map<int, Turnover> by_payment;  // 0 cash, 1 card
    std::map<int, Turnover> by_group;
    std::int64_t cash_in = 0;
    std::int64_t cash_out = 0;
    std::int64_t sale_receipts = 0;
    std::int64_t return_receipts = 0;

    // Cash in minus cash out plus net cash sales. For example, 50000 in, nothing out and cash
    // sales of 12000 against returns of 2000 give 60000. Cash sales are recorded without the
    // change given.
    std::int64_t Drawer() const {
        const auto cash = by_payment.find(0);
        const std::int64_t net =
            cash == by_payment.end() ? 0 : cash->second.sales - cash->second.returns;
        return cash_in - cash_out + net;
    }
};

// The draws happen in a fixed order, so changing the order of any draw changes every tape made
// from a seed.
class TapeGenerator {
  public:
    // The identifiers are drawn before any document, so they depend only on the seed.
    explicit TapeGenerator(std::uint64_t seed) : random_(seed), texts_(GetTexts()) {
        fiscal_number_ = "30" + random_.Digits(8);
        tax_number_ = texts_.tax_number_prefix + random_.Digits(12);
        serial_number_ = "4024" + random_.Digits(5);
        // The first Z-report comes after 150 to 400 documents.
        documents_until_z_ = random_.Between(150, 400);
    }

    std::string Next() {
        // DI counts documents from 1, including Z-reports.
        ++di_;
        // The clock moves on 20 to 300 seconds per document, so stamps strictly increase.
        seconds_ += random_.Between(20, 300);
        const std::string stamp = Stamp(seconds_);
        std::string out;
        out.reserve(4096);
        out += "<DAT";
        Attrs(out)("DI", di_)("DT", "0")("FN", fiscal_number_)("TN", tax_number_)("V", "1")(
            "ZN", serial_number_);
        out += '>';
        // On the document where the countdown reaches 0, a Z-report takes the receipt's place and
        // a new countdown is drawn.
        if (--documents_until_z_ <= 0) {
            AppendZReport(out);
            documents_until_z_ = random_.Between(150, 400);
        } else {
            AppendReceipt(out, stamp);
        }
        out += "<TS>";
        out += stamp;
        out += "</TS></DAT><MAC";
        // NT repeats DI.
        Attrs(out)("DI", di_)("NT", di_);
        out += '>';
        static constexpr char kBase64[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // Forty random characters of the Base64 alphabet make up the MAC text.
        for (int i = 0; i < 40; ++i) out += kBase64[random_.Next() % 64];
        out += "</MAC>";
        return out;
    }

  private:
    void AppendReceipt(std::string& out, const std::string& stamp) {
        // 0 to 3 gives a service receipt (4%), 4 to 8 a return (5%), 9 to 11 a cancelled sale (3%)
        // and 12 to 99 a plain sale (88%).
        const int kind = static_cast<int>(random_.Between(0, 99));
        if (kind < 4) {
            AppendServiceReceipt(out, stamp);
        } else if (kind < 9) {
            AppendSale(out, stamp, /*is_return=*/true, /*cancelled=*/false);
        } else {
            AppendSale(out, stamp, false, kind < 12);
        }
    }

    // Leaves the E element open after its attributes, so the caller adds more or closes it.
    // Receipt numbers run on across every receipt kind, but not across Z-reports.
    void AppendEnd(std::string& out, int n, std::int64_t total, const std::string& stamp) {
        out += "<E";
        Attrs(out)("CS", "1")("FN", fiscal_number_)("N", n)("NO", ++receipt_no_)("SM", total)(
            "TS", stamp);
    }

    void AppendServiceReceipt(std::string& out, const std::string& stamp) {
        // Cash out only what the drawer holds.
        const std::int64_t drawer = period_.Drawer();
        // A cash-out needs at least 10000 in the drawer, so Between(1, drawer / 10000) has a value
        // to pick; the cash-out is then a multiple of 10000 that the drawer covers.
        const bool cash_out = drawer >= 10000 && random_.Percent(50);
        const std::int64_t amount =
            cash_out ? random_.Between(1, drawer / 10000) * 10000 : random_.Between(1, 20) * 5000;
        out += "<C";
        Attrs(out)("T", "2");
        out += cash_out ? "><O" : "><I";
        Attrs(out)("N", 1)("NM", texts_.cash)("SM", amount)("T", "0");
        out += "/>";
        AppendEnd(out, 2, amount, stamp);
        // A service receipt closes its E element itself, with no tax entries.
        out += "/></C>";
        (cash_out ? period_.cash_out : period_.cash_in) += amount;
    }

    // One tax group's amount on a receipt, with the tax and levy it contains.
    struct GroupSum {
        std::int64_t base = 0;
        std::int64_t tax = 0;
        std::int64_t levy = 0;
    };

    // `n` numbers the lines of the receipt in order. Comments appear only on sales.
    void AppendSale(std::string& out, const std::string& stamp, bool is_return, bool cancelled) {
        out += "<C";
        Attrs(out)("T", is_return ? "1" : "0");
        out += '>';
        int n = 0;
        if (!is_return && random_.Percent(20)) AppendComment(out, ++n);
        if (random_.Percent(2)) AppendServiceInfo(out, ++n);
        std::map<int, GroupSum> groups;
        const int last_item = AppendItems(out, n, is_return, groups);
        const std::int64_t total = SplitTaxes(groups);
        // A cancelled sale gets a VD line that names its last item instead of payments, and it
        // does not count towards the period.
        if (cancelled) {
            out += "<VD";
            Attrs(out)("N", ++n)("NI", last_item);
            out += "/>";
        } else {
            AppendPayments(out, n, total, is_return);
        }
        // The E line is numbered after the payments.
        AppendEnd(out, ++n, total, stamp);
        AppendTaxes(out, groups, cancelled);
        out += "</C>";
        if (!cancelled) CountSale(groups, is_return);
    }

    // The item lines, with their discounts and markups and maybe a closing comment, numbered on
    // from `n`; sums them by tax group into `groups`. Returns the line number of the last item.
    int AppendItems(std::string& out, int& n, bool is_return, std::map<int, GroupSum>& groups) {
        // Mostly short receipts: the least of three draws. At most 27 lines come before the
        // payments, so that with two payments and the end a receipt has at most 30.
        constexpr int kLinesBeforePayments = 27;
        const int max_items = is_return ? 3 : 24;
        // The least of three draws from 1 to 24 favours short receipts. A return has at most 3
        // items.
        const int items =
            static_cast<int>(std::min({random_.Between(1, max_items), random_.Between(1, max_items),
                                       random_.Between(1, max_items)}));
        int last_item = 0;
        // Drawing stops once 27 lines are written, so a receipt can hold fewer items than were
        // drawn.
        for (int i = 0; i < items && n < kLinesBeforePayments; ++i) {
            const Article& article = kArticles[random_.Between(0, kArticles.size() - 1)];
            // The position in kArticles, used to pick the encoded name.
            const std::size_t which = static_cast<std::size_t>(&article - kArticles.data());
            const TaxGroup& group = kTaxGroups[article.group];
            std::int64_t quantity = 0;
            if (article.weighed) {
                // 150 to 1500 thousandths of a kilogram; a countable article sold in a multiple
                // gets 2000 to 6000, meaning 2 to 6 pieces.
                quantity = random_.Between(150, 1500);
            } else if (random_.Percent(15)) {
                quantity = random_.Between(2, 6) * 1000;
            }
            // Without a quantity, the line costs one price. For example, 350 g of a 28900 article
            // gives RoundDiv(10115000, 1000) = 10115.
            const std::int64_t sum =
                quantity == 0 ? article.price : RoundDiv(quantity * article.price, 1000);
            last_item = ++n;
            // About one line in twenty is written as CP instead of P.
            out += random_.Percent(5) ? "<CP" : "<P";
            Attributes attributes(out);
            attributes("C", article.code)("N", last_item)("NM", texts_.articles[which]);
            // PRC and Q appear only when there is a quantity.
            if (quantity != 0) attributes("PRC", article.price)("Q", quantity);
            attributes("SM", sum)("TX", group.index);
            out += "/>";
            std::int64_t line = sum;
            // Adjustments go only on sale lines of at least 1000 that leave room for one more
            // line; 70% of them are discounts.
            if (!is_return && sum >= 1000 && n < kLinesBeforePayments && random_.Percent(8)) {
                line += AppendAdjustment(out, ++n, last_item, sum, group, random_.Percent(70));
            }
            // The group total includes the discount or markup.
            groups[article.group].base += line;
        }
        if (!is_return && items > 1 && n < kLinesBeforePayments && random_.Percent(10)) {
            AppendComment(out, ++n);
        }
        return last_item;
    }

    // The tax and levy each group's amount holds (the rates are included in the prices);
    // returns the receipt's total.
    static std::int64_t SplitTaxes(std::map<int, GroupSum>& groups) {
        std::int64_t total = 0;
        for (auto& [index, sum] : groups) {
            const TaxGroup& group = kTaxGroups[index];
            const std::int64_t divisor = 10000 + group.rate + group.levy;
            sum.tax = RoundDiv(sum.base * group.rate, divisor);
            sum.levy = RoundDiv(sum.base * group.levy, divisor);
            total += sum.base;
        }
        return total;
    }

    // The rest of the E element AppendEnd began: one group's tax in its own attributes (mostly,
    // when there is one), else a TX entry per group; then the element's end.
    void AppendTaxes(std::string& out, const std::map<int, GroupSum>& groups, bool cancelled) {
        Attributes end(out);
        // When the receipt has a single group, 80% of the time its tax goes into E's own
        // attributes and E closes there.
        const bool single = groups.size() == 1 && random_.Percent(80);
        if (single) TaxAttributes(end, groups.begin()->first, groups.begin()->second);
        // The cancelled mark follows any tax attributes on E.
        if (cancelled) end("VD", "1");
        if (single) {
            out += "/>";
            return;
        }
        out += '>';
        // The map keeps groups in index order, so TX entries come in group order.
        for (const auto& [index, sum] : groups) {
            out += "<TX";
            Attributes tx(out);
            TaxAttributes(tx, index, sum);
            out += "/>";
        }
        out += "</E>";
    }

    // A group's tax as the end or a TX entry states it.
    static void TaxAttributes(Attributes& attributes, int index, const GroupSum& sum) {
        const TaxGroup& group = kTaxGroups[index];
        if (group.levy != 0) attributes("DTPR", Percent(group.levy))("DTSM", sum.levy);
        attributes("TX", group.index)("TXAL", group.levy != 0 ? "1" : "0")(
            "TXPR", Percent(group.rate))("TXSM", sum.tax)("TXTY", "0");
    }

    // A sale or return counts towards the Z-report that closes its period.
    void CountSale(const std::map<int, GroupSum>& groups, bool is_return) {
        (is_return ? period_.return_receipts : period_.sale_receipts) += 1;
        for (const auto& [index, sum] : groups) {
            Turnover& turnover = period_.by_group[index];
            (is_return ? turnover.returns : turnover.sales) += sum.base;
            (is_return ? turnover.tax_returns : turnover.tax_sales) += sum.tax;
            (is_return ? turnover.levy_returns : turnover.levy_sales) += sum.levy;
        }
    }

    void AppendServiceInfo(std::string& out, int n) { AppendTextLine(out, "H", n, texts_.service); }
    void AppendComment(std::string& out, int n) { AppendTextLine(out, "L", n, texts_.comments); }

    // A line whose content is the element's text, one of `texts`.
    void AppendTextLine(std::string& out, std::string_view element, int n,
                        const std::vector<std::string>& texts) {
        out.append("<").append(element);
        Attrs(out)("N", n);
        out += '>';
        out += texts[random_.Between(0, texts.size() - 1)];
        out.append("</").append(element).append(">");
    }

    // A discount (negative result) or markup on the item line `item`; returns the change of the
    // line's amount.
    std::int64_t AppendAdjustment(std::string& out, int n, int item, std::int64_t sum,
                                  const TaxGroup& group, bool discount) {
        // A percentage of 5, 10, 15 or 20 in 75% of cases, else a fixed amount.
        const bool percent = random_.Percent(75);
        std::int64_t amount = 0;
        std::string rate;
        if (percent) {
            const int hundredths = static_cast<int>(random_.Between(1, 4)) * 500;
            // At least 1. For example, 10% of 2790 is RoundDiv(2790000, 10000) = 279.
            amount = std::max<std::int64_t>(1, RoundDiv(sum * hundredths, 10000));
            rate = Percent(hundredths);
        } else {
            // The caller passes a sum of at least 1000, so the range is never empty: a sum of 2790
            // gives 100 or 200. PR then repeats the amount.
            amount = random_.Between(1, sum / 1000) * 100;
            rate = IntToText(amount);
        }
        out += discount ? "<D" : "<S";
        Attrs(out)("N", n)("NI", item)("PR", rate)("SM", amount)("ST", "0")("TR", "1")(
            "TX", group.index)("TY", percent ? "1" : "0");
        out += "/>";
        return discount ? -amount : amount;
    }

    void AppendPayments(std::string& out, int& n, std::int64_t total, bool is_return) {
        // Each payment takes the next line number. The period counts the amount minus the change,
        // which is what actually stays in the drawer.
        const auto pay = [&](int form, std::int64_t amount, std::int64_t change) {
            out += "<M";
            Attributes attributes(out);
            attributes("N", ++n)("NM", form == 0 ? texts_.cash : texts_.card);
            if (change != 0) attributes("RM", change);
            if (form == 1) attributes("RRN", random_.Digits(12));
            attributes("SM", amount)("T", form);
            out += "/>";
            Turnover& turnover = period_.by_payment[form];
            (is_return ? turnover.returns : turnover.sales) += amount - change;
        };
        const int choice = static_cast<int>(random_.Between(0, 99));
        // A return in cash needs the cash in the drawer.
        const bool cash_possible = !is_return || period_.Drawer() >= total;
        if (choice < 65 && cash_possible) {
            std::int64_t paid = total;
            if (!is_return) {
                static constexpr std::array<std::int64_t, 4> kNotes = {100, 1000, 5000, 10000};
                const std::int64_t note = kNotes[random_.Between(0, kNotes.size() - 1)];
                // 70% of the time a cash sale is paid with the total rounded up to a note. For
                // example, a total of 2790 with a note of 1000 gives 3000 paid and 210 change.
                if (random_.Percent(70)) paid = (total + note - 1) / note * note;
            }
            pay(0, paid, paid - total);
        } else if (choice < 95 || is_return || total < 200) {
            pay(1, total, 0);
        } else {
            // The cash part is a multiple of 100 and at most total − 1, so the card part is at
            // least 1. For example, a total of 250 gives 100 or 200 in cash; with 200, the card
            // pays 50.
            const std::int64_t in_cash = std::min(random_.Between(1, total / 100) * 100, total - 1);
            pay(0, in_cash, 0);
            pay(1, total - in_cash, 0);
        }
    }

    void AppendZReport(std::string& out) {
        out += "<Z";
        // Z-report numbers start at 1.
        Attrs(out)("NO", ++z_no_);
        out += "><IO";
        Attrs(out)("NM", texts_.cash)("SMI", period_.cash_in)("SMO", period_.cash_out)(
            "SMT", period_.Drawer())("T", "0");
        out += "/>";
        // The map keeps cash (form 0) before card (form 1); a form with no payment in the period
        // has no entry.
        for (const auto& [form, turnover] : period_.by_payment) {
            out += "<M";
            Attrs(out)("NM", form == 0 ? texts_.cash : texts_.card)("SMI", turnover.sales)(
                "SMO", turnover.returns)("T", form);
            out += "/>";
        }
        out += "<NC";
        Attrs(out)("NI", period_.sale_receipts)("NO", period_.return_receipts);
        out += "/>";
        // There is one TXS entry for each tax group sold or returned in the period.
        for (const auto& [index, turnover] : period_.by_group) {
            const TaxGroup& group = kTaxGroups[index];
            out += "<TXS";
            Attrs(out)("DTI", turnover.levy_sales)("DTO", turnover.levy_returns)(
                "DTPR", Percent(group.levy))("SMI", turnover.sales)("SMO", turnover.returns)(
                "TS", "20170101")("TX", group.index)("TXAL", group.levy != 0 ? "1" : "0")(
                "TXI", turnover.tax_sales)("TXO", turnover.tax_returns)(
                "TXPR", Percent(group.rate))("TXTY", "0");
            out += "/>";
        }
        out += "</Z>";
        // Starts the next period from zero, including the drawer.
        period_ = Period{};
    }

    Random random_;
    const Texts& texts_;
    std::string fiscal_number_;
    std::string tax_number_;
    std::string serial_number_;
    std::int64_t di_ = 0;
    std::int64_t seconds_ = kStartSeconds;
    // Shared by every receipt kind, so E numbers run on across sales, returns and service
    // receipts.
    std::int64_t receipt_no_ = 0;
    std::int64_t z_no_ = 0;
    std::int64_t documents_until_z_ = 0;
    Period period_;
};

}  // namespace

std::vector<std::string> GenerateDocuments(std::int32_t count, std::uint64_t seed) {
    // A count of 0 gives an empty list.
    if (count < 0) throw RangeError("a tape cannot have fewer than 0 documents");
    TapeGenerator generator(seed);
    std::vector<std::string> documents;
    documents.reserve(static_cast<std::size_t>(count));
    // The documents are the same as those GenerateTape writes for the same count and seed.
    for (std::int32_t i = 0; i < count; ++i) documents.push_back(generator.Next());
    return documents;
}

std::string GenerateTape(std::int32_t count, std::uint64_t seed) {
    if (count < 0) throw RangeError("a tape cannot have fewer than 0 documents");
    // Built in one string: a large tape would otherwise be held three times over.
    TapeGenerator generator(seed);
    // The frame of an empty tape is cut just before its closing line, so the documents go inside
    // it. This relies on the frame ending in exactly that line.
    std::string tape = FrameTape({});
    const std::string closing = "</RQ>\r\n";
    tape.resize(tape.size() - closing.size());
    for (std::int32_t i = 0; i < count; ++i) {
        tape += generator.Next();
        // Each document ends with CRLF, like the frame's own lines.
        tape += "\r\n";
    }
    tape += closing;
    return tape;
}

}  // namespace tavrelo

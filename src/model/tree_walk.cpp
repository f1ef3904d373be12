/*
 * Stores the values of the tape into the model, choosing the target from the current element code
 * (state_.current()) and the attribute code. StoreValue stores the root, DAT, MAC, C, Z and TS
 * values directly, sends Z-report entries (TXS to NC) to the current zvit, and sends everything
 * else to the current receipt's line of that kind. The line is chosen by the kind's current count.
 * A line's N attribute also writes (kind, index) into the receipt's line map at the receipt's
 * line_no. AdvanceCounters runs when the next element starts and bumps the count of the element
 * being left, plus line_no for P to E. Count and SetCount reach the counters through
 * member-pointer tables indexed by element code, so those codes must stay contiguous and in table
 * order.
 */
#include "model/tree_walk.h"

#include <charconv>
#include <iterator>
#include <utility>

#include "common/numbers.h"

namespace tavrelo {
namespace {

// Every numeric attribute is converted here, so a text that is no number fails the same way
// (ConversionError) wherever it occurs.
float Number(const std::string& text) { return ParseFloat(text); }

// Whether `code` is `attribute`.
template <class Attr>
bool Is(int code, Attr attribute) {
    return code == static_cast<int>(attribute);
}

// Whether `code` lies in an attribute table whose last code is `last`.
template <class Attr>
bool Within(int code, Attr last) {
    return code >= 0 && code <= static_cast<int>(last);
}

// The receipt and Z-report numbers widen the number ranges as integers, converted from the text
// itself rather than from the stored float, which is exact only up to 2^24.
int TruncatedNumber(const std::string& text) {
    ParseFloat(text);  // the same grammar and the same failure as every other number
    std::string_view digits = text;
    // std::from_chars does not accept a leading '+', so it is dropped first; "+42" is read as 42.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long double wide = 0;
    // The status is not examined: the text already passed ParseFloat above. Reading into long
    // double keeps large values whole: "16777217" gives 16777217 here, while the stored float
    // holds 16777216.
    std::from_chars(digits.data(), digits.data() + digits.size(), wide);
    // The wide value is narrowed to a 32-bit int by TruncToInt32 before it reaches the model's
    // number tracking.
    return TruncToInt32(wide);
}

// Attributes shared by P and CP.
void StoreSale(check& chk, sale& line, int kind, int index, int code, std::string value) {
    switch (static_cast<PAttr>(code)) {
        case PAttr::kN:
            line.set_n(Number(value));
            // For the first P of a receipt, p_count is 0 and line_no is 1, so line_map[1] becomes
            // (kind_p, 0). When the next element starts, p_count becomes 1 and line_no becomes 2.
            chk.set_line(chk.line_no(), kind, index);
            break;
        case PAttr::kC:
            line.set_c(std::move(value));
            break;
        case PAttr::kCd:
            line.set_cd(std::move(value));
            break;
        case PAttr::kNm:
            line.set_nm(std::move(value));
            break;
        case PAttr::kSm:
            line.set_sm(Number(value));
            break;
        case PAttr::kQ:
            line.set_q(Number(value));
            break;
        case PAttr::kPrc:
            line.set_prc(Number(value));
            break;
        case PAttr::kTx:
            line.set_tx(std::move(value));
            break;
        default:
            break;
    }
}

// Attributes shared by D and S.
void StoreUpDown(check& chk, sale_up_down& line, int kind, int index, int code, std::string value) {
    switch (static_cast<DAttr>(code)) {
        case DAttr::kTr:
            line.set_tr(Number(value));
            break;
        case DAttr::kTy:
            line.set_ty(Number(value));
            break;
        case DAttr::kSt:
            line.set_st(Number(value));
            break;
        case DAttr::kNi:
            line.set_ni(Number(value));
            break;
        case DAttr::kTx:
            line.set_tx(std::move(value));
            break;
        case DAttr::kPr:
            line.set_pr(Number(value));
            break;
        case DAttr::kSm:
            line.set_sm(Number(value));
            break;
        case DAttr::kN:
            line.set_n(Number(value));
            // The index is the D or S count, kept apart per kind, so a D and an S at the same
            // position have separate entries but different line numbers.
            chk.set_line(chk.line_no(), kind, index);
            break;
        default:
            break;
    }
}

// Attributes shared by I and O.
void StoreInOut(check& chk, sale_in_out& line, int kind, int index, int code, std::string value) {
    switch (static_cast<IAttr>(code)) {
        case IAttr::kN:
            line.set_n(Number(value));
            chk.set_line(chk.line_no(), kind, index);
            break;
        case IAttr::kT:
            line.set_t(Number(value));
            break;
        case IAttr::kNm:
            line.set_nm(std::move(value));
            break;
        case IAttr::kSm:
            line.set_sm(Number(value));
            break;
        default:
            break;
    }
}

void StorePay(check& chk, int code, std::string value) {
    // The range check comes before m_at because m_at creates the entry, so an attribute with an
    // unknown code adds no empty payment.
    if (!Within(code, MAttr::kRrn)) return;
    sale_pay& line = chk.m_at(chk.m_count());
    switch (static_cast<MAttr>(code)) {
        case MAttr::kN:
            line.set_n(Number(value));
            // m_count is read again for the index; it equals the entry taken above, since nothing
            // advances counters while attributes are stored.
            chk.set_line(chk.line_no(), kind_m, chk.m_count());
            break;
        case MAttr::kT:
            line.set_t(Number(value));
            break;
        case MAttr::kNm:
            line.set_nm(std::move(value));
            break;
        case MAttr::kSm:
            line.set_sm(Number(value));
            break;
        case MAttr::kRm:
            line.set_rm(Number(value));
            break;
        case MAttr::kRrn:
            line.set_rrn(std::move(value));
            break;
        default:
            break;
    }
}

void StoreEnd(rq& model, check& chk, int code, std::string value) {
    sale_end& e = chk.e();
    // No range check is needed here: a receipt has one sale_end, so an unknown code creates
    // nothing and falls to default. A second E in the same receipt overwrites the first one's
    // fields.
    switch (static_cast<EAttr>(code)) {
        case EAttr::kN:
            e.set_n(Number(value));
            // The line map takes e_count as the index even though e() is a single member. This
            // matches ElementIndex only while a receipt holds one E.
            chk.set_line(chk.line_no(), kind_e, chk.e_count());
            break;
        case EAttr::kNo:
            e.set_no(Number(value));
            // NO is kept twice: rounded as a float in E, and exact as an integer for the model's
            // check-number tracking.
            model.note_check_no(TruncatedNumber(value));
            break;
        case EAttr::kSm:
            e.set_sm(Number(value));
            break;
        case EAttr::kSe:
            e.set_se(Number(value));
            break;
        case EAttr::kTx:
            e.set_tx(std::move(value));
            break;
        case EAttr::kTxpr:
            e.set_txpr(Number(value));
            break;
        case EAttr::kTxsm:
            e.set_txsm(Number(value));
            break;
        case EAttr::kDtpr:
            e.set_dtpr(Number(value));
            break;
        case EAttr::kDtsm:
            e.set_dtsm(Number(value));
            break;
        case EAttr::kTxty:
            e.set_txty(Number(value));
            break;
        case EAttr::kTxal:
            e.set_txal(Number(value));
            break;
        case EAttr::kCs:
            e.set_cs(Number(value));
            break;
        case EAttr::kVd:
            e.set_vd(Number(value));
            break;
        case EAttr::kTs:
            e.set_ts(std::move(value));
            break;
        case EAttr::kFn:
            e.set_fn(std::move(value));
            break;
        default:
            break;  // NS, and codes no name has
    }
}

void StoreTax(sale_end& e, int code, std::string value) {
    // The mark is set before the range check, so a TX that has any attribute at all counts as
    // present, even if none of its codes is known.
    e.mark_tx();
    // tx_at creates on lookup, so unknown codes return before it and leave no empty tax entry.
    if (!Within(code, TxAttr::kTxal)) return;
    tx& entry = e.tx_at(e.tx_count());
    switch (static_cast<TxAttr>(code)) {
        case TxAttr::kTx:
            entry.set_group(std::move(value));
            break;
        case TxAttr::kTxpr:
            entry.set_txpr(Number(value));
            break;
        case TxAttr::kTxsm:
            entry.set_txsm(Number(value));
            break;
        case TxAttr::kDtpr:
            entry.set_dtpr(Number(value));
            break;
        case TxAttr::kDtsm:
            entry.set_dtsm(Number(value));
            break;
        case TxAttr::kTxty:
            entry.set_txty(Number(value));
            break;
        case TxAttr::kTxal:
            entry.set_txal(Number(value));
            break;
        default:
            break;
    }
}

void StoreTaxTotals(zvit& zv, int code, std::string value) {
    // The pattern matches StoreTax: mark the Z-report as having TXS, then create or reuse the
    // entry at the current txs_count only for known codes.
    zv.mark_txs();
    if (!Within(code, TxsAttr::kSmo)) return;
    vid_tax& entry = zv.txs_at(zv.txs_count());
    switch (static_cast<TxsAttr>(code)) {
        case TxsAttr::kTx:
            entry.set_tx(std::move(value));
            break;
        case TxsAttr::kTs:
            entry.set_ts(std::move(value));
            break;
        case TxsAttr::kTxpr:
            entry.set_txpr(Number(value));
            break;
        case TxsAttr::kTxi:
            entry.set_txi(Number(value));
            break;
        case TxsAttr::kTxo:
            entry.set_txo(Number(value));
            break;
        case TxsAttr::kDtpr:
            entry.set_dtpr(Number(value));
            break;
        case TxsAttr::kDti:
            entry.set_dti(Number(value));
            break;
        case TxsAttr::kDto:
            entry.set_dto(Number(value));
            break;
        case TxsAttr::kTxty:
            entry.set_txty(Number(value));
            break;
        case TxsAttr::kTxal:
            entry.set_txal(Number(value));
            break;
        case TxsAttr::kSmi:
            entry.set_smi(Number(value));
            break;
        case TxsAttr::kSmo:
            entry.set_smo(Number(value));
            break;
        default:
            break;
    }
}

void StorePayTotals(zvit& zv, int code, std::string value) {
    // M inside Z is a payment total (vid_pay); M inside C goes through StorePay instead, because
    // its element code differs.
    zv.mark_m();
    if (!Within(code, ZMAttr::kSmo)) return;
    vid_pay& entry = zv.m_at(zv.m_count());
    switch (static_cast<ZMAttr>(code)) {
        case ZMAttr::kT:
            entry.set_t(Number(value));
            break;
        case ZMAttr::kNm:
            entry.set_nm(std::move(value));
            break;
        case ZMAttr::kSmi:
            entry.set_smi(Number(value));
            break;
        case ZMAttr::kSmo:
            entry.set_smo(Number(value));
            break;
        default:
            break;
    }
}

void StoreCashTotals(zvit& zv, int code, std::string value) {
    zv.mark_io();
    if (!Within(code, IoAttr::kSmt)) return;
    vid_rotate& entry = zv.io_at(zv.io_count());
    switch (static_cast<IoAttr>(code)) {
        case IoAttr::kT:
            entry.set_t(Number(value));
            break;
        case IoAttr::kNm:
            entry.set_nm(std::move(value));
            break;
        case IoAttr::kSmi:
            entry.set_smi(Number(value));
            break;
        case IoAttr::kSmo:
            entry.set_smo(Number(value));
            break;
        case IoAttr::kSmt:
            entry.set_smt(Number(value));
            break;
        default:
            break;
    }
}

void StoreReceiptCounts(zvit& zv, int code, std::string value) {
    zv.mark_nc();
    if (!Within(code, NcAttr::kNo)) return;
    count_check& entry = zv.nc_at(zv.nc_count());
    // Every code in range other than NI is stored as NO.
    if (Is(code, NcAttr::kNi)) {
        entry.set_ni(Number(value));
    } else {
        entry.set_no(Number(value));
    }
}

}  // namespace

// Lets the text of L, H, TS and MAC flow through StoreValue like an attribute. ParseNode skips the
// text when this returns -1.
int TreeWalk::TextCode(int elem) {
    switch (elem) {
        case code_mac:
            return static_cast<int>(MacAttr::kText);
        case code_ts:
            return static_cast<int>(TsAttr::kText);
        case code_l:
            return static_cast<int>(LAttr::kText);
        case code_h:
            return static_cast<int>(HAttr::kText);
        default:
            return -1;
    }
}

void TreeWalk::StoreValue(int code, std::string value) {
    // The first switch handles the elements that keep no per-kind counter and returns. Only
    // counted elements reach the code below it.
    switch (state_.current()) {
        case code_rq:
            // At the root, the current code is whatever the state held, because ParseDocument does
            // not enter the root. Only V is kept here.
            if (Is(code, RqAttr::kV)) model_.set_v(Number(value));
            return;
        case code_dat: {
            dat& d = Doc();
            switch (static_cast<DatAttr>(code)) {
                case DatAttr::kFn:
                    d.set_fn(std::move(value));
                    break;
                case DatAttr::kTn:
                    d.set_tn(std::move(value));
                    break;
                case DatAttr::kZn:
                    d.set_zn(std::move(value));
                    break;
                case DatAttr::kDi:
                    d.set_di(Number(value));
                    break;
                case DatAttr::kDt:
                    d.set_dt(Number(value));
                    break;
                case DatAttr::kV:
                    d.set_v(Number(value));
                    break;
                default:
                    break;
            }
            return;
        }
        case code_mac:
            // The Base64 text (kText) is not kept.
            if (Is(code, MacAttr::kDi)) model_.mac_at(model_.cur()).set_di(Number(value));
            if (Is(code, MacAttr::kNt)) model_.mac_at(model_.cur()).set_nt(Number(value));
            return;
        case code_c:
            // CN and ON are known but not kept.
            if (Is(code, CAttr::kT)) {
                dat& d = Doc();
                d.check_at(d.cur_check()).set_t(Number(value));
                d.mark_check();
            }
            return;
        case code_z:
            if (Is(code, ZAttr::kNo)) {
                dat& d = Doc();
                d.zvit_at(d.cur_zvit()).set_no(Number(value));
                // The Z-report number also feeds the model's exact number tracking, converted from
                // the text as for NO in E.
                model_.note_zvit_no(TruncatedNumber(value));
                d.mark_zvit();
            }
            return;
        case code_ts:
            if (Is(code, TsAttr::kText)) Doc().ts().set_text(std::move(value));
            return;
        default:
            break;
    }

    dat& d = Doc();
    const int elem = state_.current();
    // Z-report entries are sent away before check_at, so they never touch the current receipt.
    if (elem >= code_txs && elem <= code_nc) {
        zvit& zv = d.zvit_at(d.cur_zvit());
        switch (elem) {
            case code_txs:
                StoreTaxTotals(zv, code, std::move(value));
                return;
            case code_z_m:
                StorePayTotals(zv, code, std::move(value));
                return;
            case code_io:
                StoreCashTotals(zv, code, std::move(value));
                return;
            default:
                // kEntryCounters proves that TXS to NC are exactly four contiguous codes, so the
                // only code left here is NC.
                StoreReceiptCounts(zv, code, std::move(value));
                return;
        }
    }

    check& chk = d.check_at(d.cur_check());
    switch (elem) {
        case code_p:
            // Within is tested before p_at because p_at would create an entry for an attribute
            // that is then ignored.
            if (Within(code, PAttr::kTx)) {
                StoreSale(chk, chk.p_at(chk.p_count()), kind_p, chk.p_count(), code,
                          std::move(value));
            }
            return;
        case code_cp:
            if (Within(code, PAttr::kTx)) {
                StoreSale(chk, chk.cp_at(chk.cp_count()), kind_cp, chk.cp_count(), code,
                          std::move(value));
            }
            return;
        case code_d:
            if (Within(code, DAttr::kN)) {
                StoreUpDown(chk, chk.d_at(chk.d_count()), kind_d, chk.d_count(), code,
                            std::move(value));
            }
            return;
        case code_s:
            if (Within(code, DAttr::kN)) {
                StoreUpDown(chk, chk.s_at(chk.s_count()), kind_s, chk.s_count(), code,
                            std::move(value));
            }
            return;
        case code_m:
            StorePay(chk, code, std::move(value));
            return;
        case code_i:
            if (Within(code, IAttr::kSm)) {
                StoreInOut(chk, chk.i_at(chk.i_count()), kind_i, chk.i_count(), code,
                           std::move(value));
            }
            return;
        case code_o:
            if (Within(code, IAttr::kSm)) {
                StoreInOut(chk, chk.o_at(chk.o_count()), kind_o, chk.o_count(), code,
                           std::move(value));
            }
            return;
        case code_l:
            if (Is(code, LAttr::kN)) {
                chk.l_at(chk.l_count()).set_n(Number(value));
                chk.set_line(chk.line_no(), kind_l, chk.l_count());
            } else if (Is(code, LAttr::kText)) {
                chk.l_at(chk.l_count()).set_text(std::move(value));
            }
            return;
        case code_h:
            // HP and HT are known but not kept.
            if (Is(code, HAttr::kN)) {
                chk.h_at(chk.h_count()).set_n(Number(value));
                chk.set_line(chk.line_no(), kind_h, chk.h_count());
            } else if (Is(code, HAttr::kText)) {
                chk.h_at(chk.h_count()).set_text(std::move(value));
            }
            return;
        case code_vd:
            if (Is(code, VdAttr::kN)) {
                chk.vd().set_n(Number(value));
                // vd() is a single member, but the line map records vd_count as its index, the
                // same as for E.
                chk.set_line(chk.line_no(), kind_vd, chk.vd_count());
            } else if (Is(code, VdAttr::kNi)) {
                chk.vd().set_ni(Number(value));
            }
            return;
        case code_e:
            StoreEnd(model_, chk, code, std::move(value));
            return;
        case code_tx:
            StoreTax(chk.e(), code, std::move(value));
            return;
        default:
            // Every code reaching this point is P to TX, apart from TXS to NC, which were handled
            // above.
            return;  // no other code can be entered
    }
}

namespace {

// The count of each counted kind, as the getter and setter of its counter.
template <class Owner>
struct Counter {
    int (Owner::*get)() const;
    void (Owner::*set)(int);
};

// P to E, in element-code order: a receipt's line kinds.
constexpr Counter<check> kLineCounters[] = {
    {&check::p_count, &check::set_p_count}, {&check::cp_count, &check::set_cp_count},
    {&check::d_count, &check::set_d_count}, {&check::s_count, &check::set_s_count},
    {&check::m_count, &check::set_m_count}, {&check::i_count, &check::set_i_count},
    {&check::o_count, &check::set_o_count}, {&check::l_count, &check::set_l_count},
    {&check::h_count, &check::set_h_count}, {&check::vd_count, &check::set_vd_count},
    {&check::e_count, &check::set_e_count},
};
// kLineCounters is indexed by elem - code_p. The assert fails the build if the number of codes
// from P to E changes without the table changing with it.
static_assert(std::size(kLineCounters) == code_e - code_p + 1);

// TXS to NC, in element-code order: a Z-report's entries.
constexpr Counter<zvit> kEntryCounters[] = {
    {&zvit::txs_count, &zvit::set_txs_count},
    {&zvit::m_count, &zvit::set_m_count},
    {&zvit::io_count, &zvit::set_io_count},
    {&zvit::nc_count, &zvit::set_nc_count},
};
static_assert(std::size(kEntryCounters) == code_nc - code_txs + 1);

constexpr Counter<sale_end> kTaxCounter = {&sale_end::tx_count, &sale_end::set_tx_count};

// Calls `use` with the counter of the kind of `elem` (P to TX) in document `d` and its owner.
template <class Use>
auto WithCounter(dat& d, int elem, Use&& use) {
    if (elem >= code_txs && elem <= code_nc) {
        return use(d.zvit_at(d.cur_zvit()), kEntryCounters[elem - code_txs]);
    }
    check& chk = d.check_at(d.cur_check());
    if (elem == code_tx) return use(chk.e(), kTaxCounter);
    return use(chk, kLineCounters[elem - code_p]);
}

}  // namespace

int TreeWalk::Count(dat& d, int elem) {
    // The same lambda works for all three owner types because the counter's type follows from the
    // owner's.
    return WithCounter(d, elem,
                       [](auto& owner, const auto& counter) { return (owner.*counter.get)(); });
}

void TreeWalk::SetCount(dat& d, int elem, int count) {
    // Writes the count through the same dispatch as Count, so both always touch the same counter.
    WithCounter(d, elem,
                [count](auto& owner, const auto& counter) { (owner.*counter.set)(count); });
}

// Gives ExactNumbers the same index the model uses. While the third P is being filled, p_count is
// still 2, because counts advance only when the next element starts.
int TreeWalk::ElementIndex() {
    const int elem = state_.current();
    // E and VD are single members of a receipt, so their texts share index 0, just as their fields
    // overwrite in the model.
    if (!IsCounted(elem) || elem == code_e || elem == code_vd) return 0;
    return Count(Doc(), elem);
}

// EnterElement calls this before state_.enter, so the current code is the last element entered,
// not restored when it ended. For P, P, E: entering the second P makes p_count 1 and line_no 2,
// and entering E makes p_count 2 and line_no 3.
void TreeWalk::AdvanceCounters() {
    const int elem = state_.current();
    if (!IsCounted(elem)) return;  // RQ, DAT, MAC, C, Z, TS count nothing
    dat& d = Doc();
    SetCount(d, elem, Count(d, elem) + 1);
    // The receipt's lines take a line number each; the Z-report's entries and TX do not.
    if (elem <= code_e) {
        check& chk = d.check_at(d.cur_check());
        chk.set_line_no(chk.line_no() + 1);
    }
}

}  // namespace tavrelo

/*
 * Builds the fixed name-to-code tables of the control-tape vocabulary at compile time and answers
 * lookups against them. kElemCodes maps an element name to its element code, and that code indexes
 * kAttrTables to reach the attribute table of that element kind. typ_work wraps the two lookups.
 * control keeps the code of the last element entered, so an attribute name resolves against that
 * element's table. The static_asserts stop the build when a table's names or codes collide, or
 * when the element table falls out of index order.
 */
#include "model/vocabulary.h"

#include <array>

namespace tavrelo {
namespace {

using entry = name_table::entry;

// Wraps an array as a pointer and a count. Every array passed here is a namespace-scope constant,
// so the view stays valid for the whole run.
template <std::size_t N>
constexpr name_table Table(const std::array<entry, N>& entries) {
    return name_table{entries.data(), N};
}

// An entry from its name and the enumerator that names its code.
template <class Code>
constexpr entry E(std::string_view name, Code code) {
    // The enumerator is cast to int, so enumerators of every enum type fit the one entry type.
    return {name, static_cast<int>(code)};
}

// The order here is load-bearing: entry i must carry element code i, which CodesAreIndexes checks
// below. The 22 entries match the enumerators 0..21.
constexpr std::array<entry, 22> kElemCodes = {{
    E("RQ", code_rq), E("DAT", code_dat), E("MAC", code_mac), E("C", code_c),     E("Z", code_z),
    E("TS", code_ts), E("P", code_p),     E("CP", code_cp),   E("D", code_d),     E("S", code_s),
    E("M", code_m),   E("I", code_i),     E("O", code_o),     E("L", code_l),     E("H", code_h),
    E("VD", code_vd), E("E", code_e),     E("TXS", code_txs), E("Z_M", code_z_m), E("IO", code_io),
    E("NC", code_nc), E("TX", code_tx),
}};

// Because lookup returns 0 for an unknown name, an unknown attribute of RQ reads the same as V.
constexpr std::array<entry, 1> kRqAttrs = {{E("V", RqAttr::kV)}};
constexpr std::array<entry, 6> kDatAttrs = {{E("FN", DatAttr::kFn), E("TN", DatAttr::kTn),
                                             E("ZN", DatAttr::kZn), E("DI", DatAttr::kDi),
                                             E("DT", DatAttr::kDt), E("V", DatAttr::kV)}};
constexpr std::array<entry, 2> kMacAttrs = {{E("DI", MacAttr::kDi), E("NT", MacAttr::kNt)}};
constexpr std::array<entry, 3> kCAttrs = {
    {E("T", CAttr::kT), E("CN", CAttr::kCn), E("ON", CAttr::kOn)}};
constexpr std::array<entry, 1> kZAttrs = {{E("NO", ZAttr::kNo)}};
constexpr std::array<entry, 1> kTsAttrs = {{E("TS", TsAttr::kTs)}};
constexpr std::array<entry, 8> kPAttrs = {
    {E("N", PAttr::kN), E("C", PAttr::kC), E("CD", PAttr::kCd), E("NM", PAttr::kNm),
     E("SM", PAttr::kSm), E("Q", PAttr::kQ), E("PRC", PAttr::kPrc), E("TX", PAttr::kTx)}};
constexpr std::array<entry, 8> kDAttrs = {
    {E("TR", DAttr::kTr), E("TY", DAttr::kTy), E("ST", DAttr::kSt), E("NI", DAttr::kNi),
     E("TX", DAttr::kTx), E("PR", DAttr::kPr), E("SM", DAttr::kSm), E("N", DAttr::kN)}};
constexpr std::array<entry, 6> kMAttrs = {{E("N", MAttr::kN), E("T", MAttr::kT),
                                           E("NM", MAttr::kNm), E("SM", MAttr::kSm),
                                           E("RM", MAttr::kRm), E("RRN", MAttr::kRrn)}};
constexpr std::array<entry, 4> kIAttrs = {
    {E("N", IAttr::kN), E("T", IAttr::kT), E("NM", IAttr::kNm), E("SM", IAttr::kSm)}};
constexpr std::array<entry, 1> kLAttrs = {{E("N", LAttr::kN)}};
constexpr std::array<entry, 3> kHAttrs = {
    {E("N", HAttr::kN), E("HP", HAttr::kHp), E("HT", HAttr::kHt)}};
constexpr std::array<entry, 2> kVdAttrs = {{E("N", VdAttr::kN), E("NI", VdAttr::kNi)}};
// Lookup scans the table, so the entry order only affects speed. The codes come from the
// enumerators, not from the positions.
constexpr std::array<entry, 16> kEAttrs = {{
    E("N", EAttr::kN),
    E("NO", EAttr::kNo),
    E("SM", EAttr::kSm),
    E("SE", EAttr::kSe),
    E("TX", EAttr::kTx),
    E("TXPR", EAttr::kTxpr),
    E("TXSM", EAttr::kTxsm),
    E("DTPR", EAttr::kDtpr),
    E("DTSM", EAttr::kDtsm),
    E("TXTY", EAttr::kTxty),
    E("TXAL", EAttr::kTxal),
    E("CS", EAttr::kCs),
    E("VD", EAttr::kVd),
    E("TS", EAttr::kTs),
    E("FN", EAttr::kFn),
    E("NS", EAttr::kNs),
}};
constexpr std::array<entry, 12> kTxsAttrs = {{
    E("TX", TxsAttr::kTx),
    E("TS", TxsAttr::kTs),
    E("TXPR", TxsAttr::kTxpr),
    E("TXI", TxsAttr::kTxi),
    E("TXO", TxsAttr::kTxo),
    E("DTPR", TxsAttr::kDtpr),
    E("DTI", TxsAttr::kDti),
    E("DTO", TxsAttr::kDto),
    E("TXTY", TxsAttr::kTxty),
    E("TXAL", TxsAttr::kTxal),
    E("SMI", TxsAttr::kSmi),
    E("SMO", TxsAttr::kSmo),
}};
constexpr std::array<entry, 4> kZMAttrs = {
    {E("T", ZMAttr::kT), E("NM", ZMAttr::kNm), E("SMI", ZMAttr::kSmi), E("SMO", ZMAttr::kSmo)}};
constexpr std::array<entry, 5> kIoAttrs = {{E("T", IoAttr::kT), E("NM", IoAttr::kNm),
                                            E("SMI", IoAttr::kSmi), E("SMO", IoAttr::kSmo),
                                            E("SMT", IoAttr::kSmt)}};
constexpr std::array<entry, 2> kNcAttrs = {{E("NI", NcAttr::kNi), E("NO", NcAttr::kNo)}};
constexpr std::array<entry, 7> kTxAttrs = {{E("TX", TxAttr::kTx), E("TXPR", TxAttr::kTxpr),
                                            E("TXSM", TxAttr::kTxsm), E("DTPR", TxAttr::kDtpr),
                                            E("DTSM", TxAttr::kDtsm), E("TXTY", TxAttr::kTxty),
                                            E("TXAL", TxAttr::kTxal)}};

// Every name of a table is there once with a code of its own, and the element table holds each
// element code at its own index: a name doubled or paired with an enumerator another name has
// stops the build. (That each name has the enumerator of its own name, the vocabulary test shows.)
template <std::size_t N>
constexpr bool Distinct(const std::array<entry, N>& table) {
    // Compares every pair once. With at most 22 entries that is 231 pairs, and the work is all
    // done at compile time.
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            // A repeated name and a repeated code each fail the check.
            if (table[i].name == table[j].name || table[i].code == table[j].code) return false;
        }
    }
    return true;
}
template <std::size_t N>
constexpr bool CodesAreIndexes(const std::array<entry, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        // For example, E("Z", code_z) sits at index 4 and code_z is 4, so it passes. Moving it to
        // another slot breaks the build.
        if (table[i].code != static_cast<int>(i)) return false;
    }
    return true;
}
// attr_code indexes kAttrTables by element code, so the element table must hold each code at its
// own index.
static_assert(CodesAreIndexes(kElemCodes) && Distinct(kElemCodes));
static_assert(Distinct(kRqAttrs) && Distinct(kDatAttrs) && Distinct(kMacAttrs) &&
              Distinct(kCAttrs) && Distinct(kZAttrs) && Distinct(kTsAttrs) && Distinct(kPAttrs) &&
              Distinct(kDAttrs) && Distinct(kMAttrs) && Distinct(kIAttrs) && Distinct(kLAttrs) &&
              Distinct(kHAttrs) && Distinct(kVdAttrs) && Distinct(kEAttrs) && Distinct(kTxsAttrs) &&
              Distinct(kZMAttrs) && Distinct(kIoAttrs) && Distinct(kNcAttrs) && Distinct(kTxAttrs));
// The text codes are no attribute's.
static_assert(static_cast<int>(MacAttr::kText) == static_cast<int>(kMacAttrs.size()));
// LAttr::kText is 1, one past the single attribute code, so the stored text cannot clash with N.
static_assert(static_cast<int>(LAttr::kText) == static_cast<int>(kLAttrs.size()));
// H puts its text code between N and HP, so a size comparison would not hold here. The exact
// values are checked instead.
static_assert(static_cast<int>(HAttr::kText) == 1 && static_cast<int>(HAttr::kHp) == 2);

// The attribute table of each element code; some kinds share one.
const std::array<name_table, 22> kAttrTables = {
    Table(kRqAttrs), Table(kDatAttrs), Table(kMacAttrs), Table(kCAttrs),  Table(kZAttrs),
    Table(kTsAttrs), Table(kPAttrs),   Table(kPAttrs),   Table(kDAttrs),  Table(kDAttrs),
    Table(kMAttrs),  Table(kIAttrs),   Table(kIAttrs),   Table(kLAttrs),  Table(kHAttrs),
    Table(kVdAttrs), Table(kEAttrs),   Table(kTxsAttrs), Table(kZMAttrs), Table(kIoAttrs),
    Table(kNcAttrs), Table(kTxAttrs),
};

}  // namespace

// Returns the code of the first exact match. An empty table (null entries, size 0) gives 0 without
// touching the pointer.
int name_table::lookup(std::string_view name) const {
    // The tables are a handful of short names each: a plain scan beats any tree here.
    for (std::size_t i = 0; i < size; ++i) {
        // The comparison is exact, so "m" does not match "M".
        if (entries[i].name == name) return entries[i].code;
    }
    return 0;
}

// elem_codes_ only points into the static kElemCodes, so copies of typ_work share that array.
typ_work::typ_work() : elem_codes_(Table(kElemCodes)) {}

int typ_work::elem_code(std::string_view name) const { return elem_codes_.lookup(name); }

// An unknown element name gives code 0, which is RQ's code, so its attributes then resolve against
// the RQ table.
int typ_work::attr_code(int elem, std::string_view name) const {
    if (elem < 0 || elem >= static_cast<int>(kAttrTables.size())) return 0;
    // kAttrTables follows element-code order: codes 6 and 7 (P, CP) share one table, as do 8 and 9
    // (D, S) and 11 and 12 (I, O).
    return kAttrTables[static_cast<std::size_t>(elem)].lookup(name);
}

void control::enter(std::string_view name) {
    // Only M is renamed; every other name maps straight through elem_code.
    if (name == "M") {
        // The decision uses the code left by the previous enter. For example, Z then M: cur_elem_
        // is 4, so M becomes Z_M (18).
        switch (cur_elem_) {
            case code_z:
            case code_txs:
            case code_z_m:
            case code_io:
            case code_nc:
                // A second M right after a Z_M finds code_z_m current and stays Z_M, so a run of
                // payment-form totals keeps its kind.
                name = "Z_M";
                break;
            default:
                break;
        }
    }
    // A name the table lacks sets the current code to 0.
    cur_elem_ = dict_.elem_code(name);
}

}  // namespace tavrelo

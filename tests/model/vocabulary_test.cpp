/*
 * Tests typ_work's name tables and control's element tracking. elem_code gives an element name's
 * index in a fixed list, matching the exact, case-sensitive name, and gives 0, the code of RQ, for
 * anything else. attr_code(elem, name) looks the name up in that element's table and gives 0 for
 * unknown names and element codes out of range. control.enter tracks the current element code, and
 * tells an M among Z-report totals from a payment line M.
 */
#include "model/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrelo {
namespace {

// The code of each element is its position here, RQ 0 up to TX 21.
TEST(TypWork, ElementCodesOfEveryName) {
    const std::vector<std::string> names = {"RQ", "DAT", "MAC", "C",  "Z",  "TS", "P", "CP",
                                            "D",  "S",   "M",   "I",  "O",  "L",  "H", "VD",
                                            "E",  "TXS", "Z_M", "IO", "NC", "TX"};
    const typ_work dict;
    for (int code = 0; code < static_cast<int>(names.size()); ++code) {
        EXPECT_EQ(dict.elem_code(names[code]), code) << names[code];
    }
}

// Lower case, a leading space or a longer name all give 0, and lookups leave the dictionary
// unchanged.
TEST(TypWork, UnknownElementNamesGiveZero) {
    const typ_work dict;
    for (const char* name : {"dat", "Dat", "", "DATA", "X", " DAT", "mac"}) {
        EXPECT_EQ(dict.elem_code(name), 0) << '"' << name << '"';
    }
    // Asking again changes nothing.
    EXPECT_EQ(dict.elem_code("dat"), 0);
    EXPECT_EQ(dict.elem_code("DAT"), 1);
}

// The same attribute name gets a different code under each element. TX is 4 under E, 7 under P and
// CP, 4 under D and S, and 0 under TXS and TX. Element codes below 0 or above 21 give 0, and so do
// an empty name and a name in the wrong case ("prc").
TEST(TypWork, AttributeCodes) {
    struct Case {
        int elem;
        const char* name;
        int code;
    };
    const Case cases[] = {
        {21, "TX", 0},  {16, "TX", 4},   {17, "TX", 0},  {6, "TX", 7},    {7, "TX", 7},
        {8, "TX", 4},   {9, "TX", 4},    {14, "HP", 2},  {14, "HT", 3},   {2, "DI", 0},
        {1, "DI", 3},   {3, "CN", 1},    {3, "ON", 2},   {16, "XYZ", 0},  {16, "NS", 15},
        {16, "FN", 14}, {17, "SMO", 11}, {18, "SMO", 3}, {10, "RRN", 5},  {19, "SMT", 4},
        {20, "NO", 1},  {5, "TS", 0},    {0, "V", 0},    {11, "SM", 3},   {12, "SM", 3},
        {15, "NI", 1},  {13, "N", 0},    {4, "NO", 0},   {1, "V", 5},     {6, "prc", 0},
        {22, "TX", 0},  {22, "SM", 0},   {-1, "TX", 0},  {-100, "NM", 0}, {1000, "V", 0},
        {6, "", 0},
    };
    const typ_work dict;
    for (const Case& c : cases) {
        EXPECT_EQ(dict.attr_code(c.elem, c.name), c.code) << c.elem << " " << c.name;
    }
}

// The walk dispatches on the attribute enums; every name of every table must give the enumerator
// named after it, and the element codes must give their table's name back.
TEST(TypWork, EveryNameGivesTheEnumeratorNamedAfterIt) {
    struct Case {
        int elem;
        const char* name;
        int code;
    };
    // Casts each enumerator to int so enumerators of different enum types fit one table.
    const auto c = [](int elem, const char* name, auto code) {
        return Case{elem, name, static_cast<int>(code)};
    };
    const Case cases[] = {
        c(code_rq, "V", RqAttr::kV),         c(code_dat, "FN", DatAttr::kFn),
        c(code_dat, "TN", DatAttr::kTn),     c(code_dat, "ZN", DatAttr::kZn),
        c(code_dat, "DI", DatAttr::kDi),     c(code_dat, "DT", DatAttr::kDt),
        c(code_dat, "V", DatAttr::kV),       c(code_mac, "DI", MacAttr::kDi),
        c(code_mac, "NT", MacAttr::kNt),     c(code_c, "T", CAttr::kT),
        c(code_c, "CN", CAttr::kCn),         c(code_c, "ON", CAttr::kOn),
        c(code_z, "NO", ZAttr::kNo),         c(code_ts, "TS", TsAttr::kTs),
        c(code_p, "N", PAttr::kN),           c(code_p, "C", PAttr::kC),
        c(code_p, "CD", PAttr::kCd),         c(code_p, "NM", PAttr::kNm),
        c(code_p, "SM", PAttr::kSm),         c(code_p, "Q", PAttr::kQ),
        c(code_p, "PRC", PAttr::kPrc),       c(code_p, "TX", PAttr::kTx),
        c(code_cp, "SM", PAttr::kSm),        c(code_d, "TR", DAttr::kTr),
        c(code_d, "TY", DAttr::kTy),         c(code_d, "ST", DAttr::kSt),
        c(code_d, "NI", DAttr::kNi),         c(code_d, "TX", DAttr::kTx),
        c(code_d, "PR", DAttr::kPr),         c(code_d, "SM", DAttr::kSm),
        c(code_d, "N", DAttr::kN),           c(code_s, "N", DAttr::kN),
        c(code_m, "N", MAttr::kN),           c(code_m, "T", MAttr::kT),
        c(code_m, "NM", MAttr::kNm),         c(code_m, "SM", MAttr::kSm),
        c(code_m, "RM", MAttr::kRm),         c(code_m, "RRN", MAttr::kRrn),
        c(code_i, "N", IAttr::kN),           c(code_i, "T", IAttr::kT),
        c(code_i, "NM", IAttr::kNm),         c(code_i, "SM", IAttr::kSm),
        c(code_o, "SM", IAttr::kSm),         c(code_l, "N", LAttr::kN),
        c(code_h, "N", HAttr::kN),           c(code_h, "HP", HAttr::kHp),
        c(code_h, "HT", HAttr::kHt),         c(code_vd, "N", VdAttr::kN),
        c(code_vd, "NI", VdAttr::kNi),       c(code_e, "N", EAttr::kN),
        c(code_e, "NO", EAttr::kNo),         c(code_e, "SM", EAttr::kSm),
        c(code_e, "SE", EAttr::kSe),         c(code_e, "TX", EAttr::kTx),
        c(code_e, "TXPR", EAttr::kTxpr),     c(code_e, "TXSM", EAttr::kTxsm),
        c(code_e, "DTPR", EAttr::kDtpr),     c(code_e, "DTSM", EAttr::kDtsm),
        c(code_e, "TXTY", EAttr::kTxty),     c(code_e, "TXAL", EAttr::kTxal),
        c(code_e, "CS", EAttr::kCs),         c(code_e, "VD", EAttr::kVd),
        c(code_e, "TS", EAttr::kTs),         c(code_e, "FN", EAttr::kFn),
        c(code_e, "NS", EAttr::kNs),         c(code_txs, "TX", TxsAttr::kTx),
        c(code_txs, "TS", TxsAttr::kTs),     c(code_txs, "TXPR", TxsAttr::kTxpr),
        c(code_txs, "TXI", TxsAttr::kTxi),   c(code_txs, "TXO", TxsAttr::kTxo),
        c(code_txs, "DTPR", TxsAttr::kDtpr), c(code_txs, "DTI", TxsAttr::kDti),
        c(code_txs, "DTO", TxsAttr::kDto),   c(code_txs, "TXTY", TxsAttr::kTxty),
        c(code_txs, "TXAL", TxsAttr::kTxal), c(code_txs, "SMI", TxsAttr::kSmi),
        c(code_txs, "SMO", TxsAttr::kSmo),   c(code_z_m, "T", ZMAttr::kT),
        c(code_z_m, "NM", ZMAttr::kNm),      c(code_z_m, "SMI", ZMAttr::kSmi),
        c(code_z_m, "SMO", ZMAttr::kSmo),    c(code_io, "T", IoAttr::kT),
        c(code_io, "NM", IoAttr::kNm),       c(code_io, "SMI", IoAttr::kSmi),
        c(code_io, "SMO", IoAttr::kSmo),     c(code_io, "SMT", IoAttr::kSmt),
        c(code_nc, "NI", NcAttr::kNi),       c(code_nc, "NO", NcAttr::kNo),
        c(code_tx, "TX", TxAttr::kTx),       c(code_tx, "TXPR", TxAttr::kTxpr),
        c(code_tx, "TXSM", TxAttr::kTxsm),   c(code_tx, "DTPR", TxAttr::kDtpr),
        c(code_tx, "DTSM", TxAttr::kDtsm),   c(code_tx, "TXTY", TxAttr::kTxty),
        c(code_tx, "TXAL", TxAttr::kTxal),
    };
    const typ_work dict;
    for (const Case& k : cases) {
        EXPECT_EQ(dict.attr_code(k.elem, k.name), k.code) << k.elem << " " << k.name;
    }
    // The text codes are no attribute's: no name of the element gives them.
    EXPECT_EQ(static_cast<int>(MacAttr::kText), 2);
    EXPECT_EQ(static_cast<int>(LAttr::kText), 1);
    EXPECT_EQ(static_cast<int>(HAttr::kText), 1);
    EXPECT_EQ(static_cast<int>(TsAttr::kText), 0);
}

// Enters the names in turn after clear() and returns the resulting code.
int EnterAll(std::vector<std::string> names) {
    control state;
    // Entering DAT first shows that clear() drops the current element, so nothing of DAT carries
    // over.
    state.enter("DAT");
    state.clear();
    for (const auto& name : names) state.enter(name);
    return state.current();
}

// M alone or inside C gives 10, the payment line. Inside Z it gives 18, even after IO, NC, TXS or
// another M. After Z and then TS it is 10 again, Z_M by name gives 18 anywhere, and lower-case "m"
// gives 0.
TEST(Control, MTellsPaymentLinesFromPaymentTotals) {
    EXPECT_EQ(EnterAll({}), 0);
    EXPECT_EQ(EnterAll({"M"}), 10);
    EXPECT_EQ(EnterAll({"Z", "M"}), 18);
    EXPECT_EQ(EnterAll({"Z", "IO", "M"}), 18);
    EXPECT_EQ(EnterAll({"Z", "NC", "M"}), 18);
    EXPECT_EQ(EnterAll({"Z", "TXS", "M"}), 18);
    EXPECT_EQ(EnterAll({"Z", "M", "M"}), 18);
    EXPECT_EQ(EnterAll({"C", "P", "M"}), 10);
    EXPECT_EQ(EnterAll({"C", "M"}), 10);
    EXPECT_EQ(EnterAll({"Z", "TS", "M"}), 10);
    EXPECT_EQ(EnterAll({"C", "Z_M"}), 18);
    EXPECT_EQ(EnterAll({"Z_M"}), 18);
    EXPECT_EQ(EnterAll({"Z", "m"}), 0);
}

// attr_code reads the table of the current element: TX is 4 under E and 0 once TX is entered. An
// unknown name sets current() to 0, RQ's table, where V has code 0.
TEST(Control, AttributeCodesFollowTheCurrentElement) {
    control state;
    state.enter("E");
    EXPECT_EQ(state.attr_code("TX"), 4);
    state.enter("TX");
    EXPECT_EQ(state.attr_code("TX"), 0);
    EXPECT_EQ(state.attr_code("TXSM"), 2);
    state.enter("unknown");
    EXPECT_EQ(state.current(), 0);
    EXPECT_EQ(state.attr_code("V"), 0);
}

}  // namespace
}  // namespace tavrelo

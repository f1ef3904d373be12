#pragma once

#include <cstddef>
#include <string_view>

namespace tavrelo {

// Element codes. The code is also the index of the element kind everywhere else in the system.
// `code_z_m` is never written in a document: it is what an M inside a Z-report becomes.
enum element_code : int {
    code_rq = 0,
    code_dat = 1,
    code_mac = 2,
    code_c = 3,
    code_z = 4,
    code_ts = 5,
    code_p = 6,
    code_cp = 7,
    code_d = 8,
    code_s = 9,
    code_m = 10,
    code_i = 11,
    code_o = 12,
    code_l = 13,
    code_h = 14,
    code_vd = 15,
    code_e = 16,
    code_txs = 17,
    code_z_m = 18,
    code_io = 19,
    code_nc = 20,
    code_tx = 21,
};

// Attribute codes, one enum per attribute table (P and CP, D and S, I and O share one); the codes
// restart at 0 in every table. Where the walk stores an element's text, that code is named kText:
// no attribute name of the element has it (TS keeps its text under the code of the name TS).
enum class RqAttr : int { kV = 0 };
enum class DatAttr : int { kFn = 0, kTn = 1, kZn = 2, kDi = 3, kDt = 4, kV = 5 };
enum class MacAttr : int { kDi = 0, kNt = 1, kText = 2 };
enum class CAttr : int { kT = 0, kCn = 1, kOn = 2 };
enum class ZAttr : int { kNo = 0 };
enum class TsAttr : int { kTs = 0, kText = kTs };
enum class PAttr : int { kN = 0, kC = 1, kCd = 2, kNm = 3, kSm = 4, kQ = 5, kPrc = 6, kTx = 7 };
enum class DAttr : int { kTr = 0, kTy = 1, kSt = 2, kNi = 3, kTx = 4, kPr = 5, kSm = 6, kN = 7 };
enum class MAttr : int { kN = 0, kT = 1, kNm = 2, kSm = 3, kRm = 4, kRrn = 5 };
enum class IAttr : int { kN = 0, kT = 1, kNm = 2, kSm = 3 };
enum class LAttr : int { kN = 0, kText = 1 };
enum class HAttr : int { kN = 0, kText = 1, kHp = 2, kHt = 3 };
enum class VdAttr : int { kN = 0, kNi = 1 };
enum class EAttr : int {
    kN = 0,
    kNo = 1,
    kSm = 2,
    kSe = 3,
    kTx = 4,
    kTxpr = 5,
    kTxsm = 6,
    kDtpr = 7,
    kDtsm = 8,
    kTxty = 9,
    kTxal = 10,
    kCs = 11,
    kVd = 12,
    kTs = 13,
    kFn = 14,
    kNs = 15,
};
enum class TxsAttr : int {
    kTx = 0,
    kTs = 1,
    kTxpr = 2,
    kTxi = 3,
    kTxo = 4,
    kDtpr = 5,
    kDti = 6,
    kDto = 7,
    kTxty = 8,
    kTxal = 9,
    kSmi = 10,
    kSmo = 11,
};
enum class ZMAttr : int { kT = 0, kNm = 1, kSmi = 2, kSmo = 3 };
enum class IoAttr : int { kT = 0, kNm = 1, kSmi = 2, kSmo = 3, kSmt = 4 };
enum class NcAttr : int { kNi = 0, kNo = 1 };
enum class TxAttr : int {
    kTx = 0,
    kTxpr = 1,
    kTxsm = 2,
    kDtpr = 3,
    kDtsm = 4,
    kTxty = 5,
    kTxal = 6
};

// One name-to-code table of the vocabulary. Names are compared exactly, case included.
struct name_table {
    struct entry {
        std::string_view name;
        int code;
    };
    const entry* entries = nullptr;
    std::size_t size = 0;

    // The code held for `name`; 0 when the table holds no such name.
    int lookup(std::string_view name) const;
};

// The fixed vocabulary of the control-tape XML: element names, and attribute names per element
// kind. Every name yields a code, so no lookup can fail; a name the table does not hold gives 0.
class typ_work {
  public:
    typ_work();

    int elem_code(std::string_view name) const;

    // An element code outside 0..21 gives 0 without consulting any table.
    int attr_code(int elem, std::string_view name) const;

  private:
    name_table elem_codes_;
};

// The parse state of one walk: the code of the element being filled, and the vocabulary.
class control {
  public:
    void clear() { cur_elem_ = 0; }
    int current() const { return cur_elem_; }

    // Called for every element node the walk meets. The code is never restored when the element
    // ends, which is why an M is told apart by the element entered just before it: after Z or
    // after a TXS, Z_M, IO or NC entry it is a payment-form total, anywhere else a payment line.
    void enter(std::string_view name);

    const typ_work& dict() const { return dict_; }

    // The code of an attribute of the element being filled.
    int attr_code(std::string_view name) const { return dict_.attr_code(cur_elem_, name); }

  private:
    int cur_elem_ = 0;
    typ_work dict_;
};

}  // namespace tavrelo

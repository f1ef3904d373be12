#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/document_numbers.h"

namespace tavrelo::audit {

// What the audit reads of one document: the figures its rules compare, in exact hundredths taken
// from the number texts. Names are CP1251.

struct GroupSums {
    std::int64_t base = 0;
    std::int64_t tax = 0;
    std::int64_t levy = 0;
};

struct PaymentSum {
    std::string name;
    std::int64_t net = 0;
};

struct ReceiptFacts {
    std::int64_t number = 0;
    bool has_end = true;  // the receipt closes with an E element
    int type = 0;
    bool cancelled = false;
    std::int64_t total = 0;
    std::int64_t lines_sum = 0;
    std::map<std::int64_t, PaymentSum> payments;  // by payment form code
    std::map<std::string, GroupSums> groups;      // by tax group
    bool unattributed = false;                    // an adjustment of no known tax group
    std::int64_t cash_in = 0;
    std::int64_t cash_out = 0;
};

struct ZPayment {
    std::string name;
    std::int64_t sales = 0;
    std::int64_t returns = 0;
};

struct ZGroup {
    std::int64_t sales = 0, returns = 0, tax_sales = 0, tax_returns = 0, levy_sales = 0,
                 levy_returns = 0;
};

struct ZFacts {
    std::int64_t number = 0;
    std::map<std::int64_t, ZPayment> payments;
    std::map<std::string, ZGroup> groups;
    std::int64_t sale_receipts = 0, return_receipts = 0;
    std::int64_t cash_in = 0, cash_out = 0;
};

struct DocumentFacts {
    std::int64_t di = 0;
    bool is_receipt = true;
    ReceiptFacts receipt;
    ZFacts z;
    // The amounts whose text is no whole number of hundredths, as `SM="12.5"`.
    std::vector<std::string> inexact;
};

// The facts of `document`, whose exact number texts are `numbers`.
DocumentFacts ReadDocumentFacts(dat& document, const DocumentNumbers& numbers);

}  // namespace tavrelo::audit

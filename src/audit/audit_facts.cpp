/*
 * Reads one parsed document into the plain figures that the audit rules compare. ReadDocumentFacts
 * picks the document's current receipt or current Z-report and hands it to a FactsReader. That
 * reader asks DocumentNumbers for each figure by element code, index and attribute, passing the
 * model's value along. Every amount goes through Amount, which records in the shared inexact list
 * each text that is no whole number of hundredths. Only one of receipt and z is filled, as
 * is_receipt says.
 */
#include "audit/audit_facts.h"

#include <optional>
#include <string_view>

#include "model/vocabulary.h"
#include "render/tax_letter.h"

namespace tavrelo::audit {
namespace {

// Holds references to the numbers and to the caller's inexact list, so it must not outlive either;
// ReadDocumentFacts keeps it within the one call.
class FactsReader {
  public:
    explicit FactsReader(const DocumentNumbers& numbers, std::vector<std::string>& inexact)
        : numbers_(numbers), inexact_(inexact) {}

    ReceiptFacts Receipt(check& receipt) {
        ReceiptFacts facts;
        sale_end& end = receipt.e();
        facts.number = numbers_.Integer(code_e, 0, "NO", end.no());
        // A receipt counts as ended when it has an E element, or when a NO number is recorded
        // under the E code.
        facts.has_end = receipt.e_count() > 0 || numbers_.Has(code_e, 0, "NO");
        facts.type = static_cast<int>(numbers_.Integer(code_c, 0, "T", receipt.t()));
        // Cancelled either by VD equal to 1 on the end line or by any VD element in the receipt.
        facts.cancelled =
            numbers_.Integer(code_e, 0, "VD", end.vd()) == 1 || receipt.vd_count() > 0;
        facts.total = Amount(code_e, 0, "SM", end.sm());
        // Item lines of both kinds add their sum to lines_sum and to the base of their tax group,
        // keyed by TaxGroupKey.
        const auto items = [&](int code, int count, auto&& at) {
            for (int i = 0; i < count; ++i) {
                sale& item = at(i);
                const std::int64_t sum = Amount(code, i, "SM", item.sm());
                facts.lines_sum += sum;
                facts.groups[TaxGroupKey(item.tx())].base += sum;
            }
        };
        items(code_p, receipt.p_count(), [&](int i) -> sale& { return receipt.p_at(i); });
        items(code_cp, receipt.cp_count(), [&](int i) -> sale& { return receipt.cp_at(i); });
        // Discounts (D) are subtracted and markups (S) added, both into lines_sum and into the
        // base of their group. For one item of 100.00 with a 10.00 discount, lines_sum ends at
        // 9000 hundredths. An adjustment whose group cannot be found still counts in lines_sum but
        // sets unattributed.
        const auto adjustments = [&](int code, int count, int sign, auto&& at) {
            for (int i = 0; i < count; ++i) {
                sale_up_down& change = at(i);
                const std::int64_t sum = sign * Amount(code, i, "SM", change.sm());
                facts.lines_sum += sum;
                if (const auto group = AdjustedGroup(receipt, change)) {
                    facts.groups[*group].base += sum;
                } else {
                    facts.unattributed = true;
                }
            }
        };
        adjustments(code_d, receipt.d_count(), -1,
                    [&](int i) -> sale_up_down& { return receipt.d_at(i); });
        adjustments(code_s, receipt.s_count(), 1,
                    [&](int i) -> sale_up_down& { return receipt.s_at(i); });
        for (int i = 0; i < receipt.m_count(); ++i) {
            sale_pay& pay = receipt.m_at(i);
            // Payments are summed per form code T and named after the first line of that form; net
            // is the paid sum minus the change RM.
            PaymentSum& form = facts.payments[numbers_.Integer(code_m, i, "T", pay.t())];
            if (form.name.empty()) form.name = pay.nm();
            form.net += Amount(code_m, i, "SM", pay.sm()) - Amount(code_m, i, "RM", pay.rm());
        }
        for (int i = 0; i < receipt.i_count(); ++i) {
            facts.cash_in += Amount(code_i, i, "SM", receipt.i_at(i).sm());
        }
        for (int i = 0; i < receipt.o_count(); ++i) {
            facts.cash_out += Amount(code_o, i, "SM", receipt.o_at(i).sm());
        }
        // Tax comes from the TX children of the end line when there are any. Otherwise it comes
        // from the single TX, TXSM and DTSM attributes of E, when E's TX is recorded. With
        // neither, every group keeps tax and levy at zero.
        if (end.has_tx()) {
            for (int i = 0; i < end.tx_count(); ++i) {
                tx& group = end.tx_at(i);
                GroupSums& sums = facts.groups[TaxGroupKey(group.group())];
                sums.tax += Amount(code_tx, i, "TXSM", group.txsm());
                sums.levy += Amount(code_tx, i, "DTSM", group.dtsm());
            }
        } else if (numbers_.Has(code_e, 0, "TX")) {
            GroupSums& sums = facts.groups[TaxGroupKey(end.tx())];
            sums.tax += Amount(code_e, 0, "TXSM", end.txsm());
            sums.levy += Amount(code_e, 0, "DTSM", end.dtsm());
        }
        return facts;
    }

    // Sums each table of the Z-report: sales and returns per payment form and per tax group, plus
    // tax and levy per group. It also adds the receipt counts of the NC lines and the cash in and
    // out of the IO lines. Repeated form codes or groups add up.
    ZFacts Z(zvit& report) {
        ZFacts facts;
        facts.number = numbers_.Integer(code_z, 0, "NO", report.no());
        for (int i = 0; i < report.m_count(); ++i) {
            vid_pay& pay = report.m_at(i);
            ZPayment& form = facts.payments[numbers_.Integer(code_z_m, i, "T", pay.t())];
            if (form.name.empty()) form.name = pay.nm();
            form.sales += Amount(code_z_m, i, "SMI", pay.smi());
            form.returns += Amount(code_z_m, i, "SMO", pay.smo());
        }
        for (int i = 0; i < report.txs_count(); ++i) {
            vid_tax& t = report.txs_at(i);
            ZGroup& group = facts.groups[TaxGroupKey(t.tx())];
            group.sales += Amount(code_txs, i, "SMI", t.smi());
            group.returns += Amount(code_txs, i, "SMO", t.smo());
            group.tax_sales += Amount(code_txs, i, "TXI", t.txi());
            group.tax_returns += Amount(code_txs, i, "TXO", t.txo());
            group.levy_sales += Amount(code_txs, i, "DTI", t.dti());
            group.levy_returns += Amount(code_txs, i, "DTO", t.dto());
        }
        for (int i = 0; i < report.nc_count(); ++i) {
            count_check& nc = report.nc_at(i);
            facts.sale_receipts += numbers_.Integer(code_nc, i, "NI", nc.ni());
            facts.return_receipts += numbers_.Integer(code_nc, i, "NO", nc.no());
        }
        for (int i = 0; i < report.io_count(); ++i) {
            vid_rotate& io = report.io_at(i);
            facts.cash_in += Amount(code_io, i, "SMI", io.smi());
            facts.cash_out += Amount(code_io, i, "SMO", io.smo());
        }
        return facts;
    }

  private:
    // An amount in hundredths; a text that is no whole number of hundredths is noted.
    std::int64_t Amount(int element, int index, std::string_view attribute, float model_value) {
        // A text that is not whole is kept as it appears, such as SM="12.5", and the figure is
        // still returned so the checks can go on.
        if (!numbers_.IsWhole(element, index, attribute)) {
            inexact_.push_back(std::string(attribute) + "=\"" +
                               *numbers_.Text(element, index, attribute) + "\"");
        }
        return numbers_.Integer(element, index, attribute, model_value);
    }

    // The tax group of a discount or markup: its own, else that of the item line it names.
    static std::optional<std::string> AdjustedGroup(check& receipt, sale_up_down& change) {
        // An empty key means the adjustment names no group itself. Its NI is then looked up as a
        // line of the receipt, and only a P or CP item there lends its group.
        std::string group = TaxGroupKey(change.tx());
        if (!group.empty()) return group;
        const line_ref item = receipt.line_at(static_cast<int>(change.ni()));
        if (item.kind == kind_p) return TaxGroupKey(receipt.p_at(item.index).tx());
        if (item.kind == kind_cp) return TaxGroupKey(receipt.cp_at(item.index).tx());
        return std::nullopt;
    }

    const DocumentNumbers& numbers_;
    std::vector<std::string>& inexact_;
};

}  // namespace

DocumentFacts ReadDocumentFacts(dat& document, const DocumentNumbers& numbers) {
    DocumentFacts facts;
    // The reader writes inexact amounts straight into facts.inexact.
    FactsReader reader(numbers, facts.inexact);
    // DI is read for both kinds of document.
    facts.di = numbers.Integer(code_dat, 0, "DI", document.di());
    facts.is_receipt = document.is_check();
    if (facts.is_receipt) {
        facts.receipt = reader.Receipt(document.check_at(document.cur_check()));
    } else {
        facts.z = reader.Z(document.zvit_at(document.cur_zvit()));
    }
    return facts;
}

}  // namespace tavrelo::audit

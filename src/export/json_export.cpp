/*
 * Writes documents as a JSON array without building a tree. JsonExport::Document adds the array's
 * opening bracket or a comma, then writes one object per document through a JsonWriter at depth 1.
 * Receipts go through ReceiptJson and Z-reports through ZReport. JsonWriter keeps a count of
 * written values for each open container to decide between a newline and a comma plus newline, and
 * a key flag so that a value stays on its key's line. Each receipt line is written into its own
 * string so that payment lines can appear again in the payments array; End closes the array.
 */
#include "export/json_export.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/cp1251.h"
#include "common/decimal_text.h"
#include "export/receipt_lines.h"
#include "model/document_numbers.h"
#include "model/vocabulary.h"
#include "render/tax_letter.h"

namespace tavrelo {
namespace {

// Writes JSON text as it goes, laid out as nlohmann::json's dump(2) lays it out (two spaces per
// level, "key": value, an empty array as []), so that a document's text needs no tree in memory.
// Strings must be UTF-8.
class JsonWriter {
  public:
    // `depth`: the level of the first value, for a value inside an enclosing array or object.
    JsonWriter(std::string& out, int depth) : out_(out), depth_(depth) {}

    // Opening pushes a new value count for the container and closing pops it; calls must pair up,
    // because Close reads items_.back().
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // Takes the separator and indentation that the value would have taken, and sets after_key_ so
    // that the next value, or an opening bracket, follows ": " on the same line. Returns the
    // writer so that a value call can be chained.
    JsonWriter& Key(std::string_view key) {
        BeforeValue();
        Quoted(key);
        out_ += ": ";
        after_key_ = true;
        return *this;
    }

    void String(std::string_view utf8) {
        BeforeValue();
        Quoted(utf8);
    }
    void Integer(std::int64_t value) {
        BeforeValue();
        out_ += std::to_string(value);
    }
    void Bool(bool value) {
        BeforeValue();
        out_ += value ? "true" : "false";
    }
    void Null() {
        BeforeValue();
        out_ += "null";
    }
    // A string, or null without one.
    void StringOrNull(const std::optional<std::string>& utf8) {
        if (utf8) {
            String(*utf8);
        } else {
            Null();
        }
    }
    // A value written before by a writer at this level.
    void Written(std::string_view text) {
        // The text is appended as it stands with no reindenting, so it must have been laid out for
        // the level Depth() gives here.
        BeforeValue();
        out_ += text;
    }

    // The level of a value written next inside the current array.
    int Depth() const { return depth_ + static_cast<int>(items_.size()); }

  private:
    // A value right after a key needs no separator. Outside any container nothing is added.
    // Otherwise the first value in a container gets a newline and later values get a comma and a
    // newline, then 2 * Depth() spaces. With depth_ 1 and one open object, Depth() is 2, so keys
    // are indented 4 spaces.
    void BeforeValue() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (items_.empty()) return;
        // The post-increment reads the old count and also records this value, so Close later knows
        // whether the container is empty.
        out_ += items_.back()++ == 0 ? "\n" : ",\n";
        out_.append(static_cast<std::size_t>(2 * Depth()), ' ');
    }
    void Open(char bracket) {
        BeforeValue();
        out_ += bracket;
        items_.push_back(0);
    }
    // Pops before indenting, so the closing bracket lines up with the level of its opening value;
    // an empty container closes right after its opening bracket, as [] or {}.
    void Close(char bracket) {
        const int items = items_.back();
        items_.pop_back();
        if (items > 0) {
            out_ += '\n';
            out_.append(static_cast<std::size_t>(2 * Depth()), ' ');
        }
        out_ += bracket;
    }
    void Quoted(std::string_view text) {
        out_ += '"';
        for (const char c : text) {
            switch (c) {
                case '"':
                    out_ += "\\\"";
                    break;
                case '\\':
                    out_ += "\\\\";
                    break;
                case '\b':
                    out_ += "\\b";
                    break;
                case '\f':
                    out_ += "\\f";
                    break;
                case '\n':
                    out_ += "\\n";
                    break;
                case '\r':
                    out_ += "\\r";
                    break;
                case '\t':
                    out_ += "\\t";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        static constexpr char kHex[] = "0123456789abcdef";
                        out_ += "\\u00";
                        // For bytes below 0x20, c is never negative, so shifting it gives the high
                        // hex digit, 0 or 1.
                        out_ += kHex[(c >> 4) & 0xF];
                        out_ += kHex[c & 0xF];
                    } else {
                        out_ += c;
                    }
            }
        }
        out_ += '"';
    }

    std::string& out_;
    int depth_;
    std::vector<int> items_;  // per open array or object: the values written in it
    bool after_key_ = false;
};

// Model strings are held in CP1251, and JsonWriter needs UTF-8.
std::string Text(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }

// Null when TaxGroupLetter finds no letter for the group.
std::optional<std::string> Letter(const std::string& tx) {
    const auto letter = TaxGroupLetter(tx);
    if (!letter) return std::nullopt;
    return Text(*letter);
}

// A rate as the tape wrote it ("20.00"); null when it wrote none.
std::optional<std::string> Rate(const DocumentNumbers& numbers, int code, int index,
                                std::string_view attribute) {
    const std::string* text = numbers.Text(code, index, attribute);
    if (text == nullptr) return std::nullopt;
    return *text;
}

// Writes one receipt object into the caller's writer. It holds references to the writer, the
// receipt and the numbers, so it is only used as a temporary within their lifetime.
class ReceiptJson {
  public:
    ReceiptJson(JsonWriter& json, check& receipt, const DocumentNumbers& numbers)
        : json_(json), receipt_(receipt), numbers_(numbers) {}

    void Write() {
        sale_end& end = receipt_.e();
        json_.BeginObject();
        // The receipt type is read from the receipt element's T attribute.
        json_.Key("type").Integer(numbers_.Integer(code_c, 0, "T", receipt_.t()));
        json_.Key("number").Integer(numbers_.Integer(code_e, 0, "NO", end.no()));
        json_.Key("cash_desk").Integer(numbers_.Integer(code_e, 0, "CS", end.cs()));
        // Cancelled only when VD equals 1; any other value, including a missing VD that falls back
        // to the model, gives false.
        json_.Key("cancelled").Bool(numbers_.Integer(code_e, 0, "VD", end.vd()) == 1);
        // A payment is a line and a payment both: written once, shown in both arrays.
        json_.Key("lines").BeginArray();
        // Holds the finished text of each payment line in order, so the payments array can repeat
        // it without writing it again.
        std::vector<std::string> payments;
        for (const ReceiptLine& line : OrderedLines(receipt_)) {
            if (line.kind == kind_e) continue;
            std::string text;
            // A separate writer at the level of the next value in the lines array, with no
            // container open, so its text starts with no separator and is indented to fit both
            // here and in the payments array, which sits at the same level.
            JsonWriter entry(text, json_.Depth());
            Line(entry, line);
            if (line.kind == kind_m) payments.push_back(text);
            json_.Written(text);
        }
        json_.EndArray();
        json_.Key("payments").BeginArray();
        for (const std::string& text : payments) json_.Written(text);
        json_.EndArray();
        // The receipt total is the end element's SM, in currency units.
        json_.Key("total").String(numbers_.Amount(code_e, 0, "SM", end.sm()));
        json_.Key("taxes").BeginArray();
        Taxes();
        json_.EndArray();
        json_.EndObject();
    }

  private:
    // Writes the printed line number, then fields that depend on the kind: amounts as decimal
    // strings, codes and flags as integers or booleans, and CP1251 texts converted to UTF-8.
    void Line(JsonWriter& out, const ReceiptLine& line) {
        out.BeginObject();
        out.Key("line").Integer(line.line);
        const int i = line.index;
        switch (line.kind) {
            case kind_p:
            case kind_cp: {
                const int code = line.kind == kind_p ? code_p : code_cp;
                sale& item = line.kind == kind_p ? receipt_.p_at(i) : receipt_.cp_at(i);
                out.Key("kind").String(line.kind == kind_p ? "item" : "item_cp");
                out.Key("code").String(Text(item.c()));
                out.Key("cd").String(Text(item.cd()));
                out.Key("name").String(Text(item.nm()));
                // Null when the XML wrote no quantity or price, instead of the model's initial
                // value.
                out.Key("quantity")
                    .StringOrNull(numbers_.Has(code, i, "Q")
                                      ? std::optional(numbers_.Scaled(code, i, "Q", item.q(), 3))
                                      : std::nullopt);
                out.Key("price").StringOrNull(
                    numbers_.Has(code, i, "PRC")
                        ? std::optional(numbers_.Amount(code, i, "PRC", item.prc()))
                        : std::nullopt);
                out.Key("amount").String(numbers_.Amount(code, i, "SM", item.sm()));
                out.Key("tax_group").String(Text(item.tx()));
                out.Key("tax_letter").StringOrNull(Letter(item.tx()));
                break;
            }
            case kind_d:
            case kind_s: {
                const int code = line.kind == kind_d ? code_d : code_s;
                sale_up_down& change = line.kind == kind_d ? receipt_.d_at(i) : receipt_.s_at(i);
                out.Key("kind").String(line.kind == kind_d ? "discount" : "markup");
                out.Key("applies_to").Integer(numbers_.Integer(code, i, "TR", change.tr()));
                // Percent is true only when TY equals 1.
                out.Key("percent").Bool(numbers_.Integer(code, i, "TY", change.ty()) == 1);
                // The rate is the text exactly as written, or null when the tape wrote none.
                out.Key("rate").StringOrNull(Rate(numbers_, code, i, "PR"));
                out.Key("amount").String(numbers_.Amount(code, i, "SM", change.sm()));
                out.Key("item_line").Integer(numbers_.Integer(code, i, "NI", change.ni()));
                out.Key("st").Integer(numbers_.Integer(code, i, "ST", change.st()));
                out.Key("tax_group").String(Text(change.tx()));
                out.Key("tax_letter").StringOrNull(Letter(change.tx()));
                break;
            }
            case kind_m: {
                sale_pay& pay = receipt_.m_at(i);
                out.Key("kind").String("payment");
                out.Key("form").Integer(numbers_.Integer(code_m, i, "T", pay.t()));
                out.Key("name").String(Text(pay.nm()));
                out.Key("amount").String(numbers_.Amount(code_m, i, "SM", pay.sm()));
                out.Key("change").String(numbers_.Amount(code_m, i, "RM", pay.rm()));
                out.Key("rrn").String(Text(pay.rrn()));
                break;
            }
            case kind_i:
            case kind_o: {
                const int code = line.kind == kind_i ? code_i : code_o;
                sale_in_out& cash = line.kind == kind_i ? receipt_.i_at(i) : receipt_.o_at(i);
                out.Key("kind").String(line.kind == kind_i ? "cash_in" : "cash_out");
                out.Key("form").Integer(numbers_.Integer(code, i, "T", cash.t()));
                out.Key("name").String(Text(cash.nm()));
                out.Key("amount").String(numbers_.Amount(code, i, "SM", cash.sm()));
                break;
            }
            case kind_l:
                out.Key("kind").String("comment");
                out.Key("text").String(Text(receipt_.l_at(i).text()));
                break;
            case kind_h:
                out.Key("kind").String("service_info");
                out.Key("text").String(Text(receipt_.h_at(i).text()));
                break;
            // Any other kind is written as a cancel. Its item_line comes from the receipt's single
            // VD element, not from line.index.
            default:
                out.Key("kind").String("cancel");
                out.Key("item_line")
                    .Integer(numbers_.Integer(code_vd, 0, "NI", receipt_.vd().ni()));
                break;
        }
        out.EndObject();
    }

    // Uses the per-group tax elements when the end element has them. Otherwise it uses the single
    // tax fields on the end element, but only when that element wrote TX. When neither is present,
    // the taxes array stays [].
    void Taxes() {
        sale_end& end = receipt_.e();
        if (end.has_tx()) {
            for (int i = 0; i < end.tx_count(); ++i) {
                tx& group = end.tx_at(i);
                Tax(code_tx, i, group.group(), group.txsm(), group.dtsm(), group.txty(),
                    group.txal());
            }
        } else if (numbers_.Has(code_e, 0, "TX")) {
            Tax(code_e, 0, end.tx(), end.txsm(), end.dtsm(), end.txty(), end.txal());
        }
    }

    // Writes into the receipt's taxes array. `code` and `i` say where the texts were kept, either
    // under a tax element at index i or under the end element at index 0.
    void Tax(int code, int i, const std::string& group, float txsm, float dtsm, float txty,
             float txal) {
        json_.BeginObject();
        json_.Key("tax_group").String(Text(group));
        json_.Key("tax_letter").StringOrNull(Letter(group));
        json_.Key("rate").StringOrNull(Rate(numbers_, code, i, "TXPR"));
        json_.Key("amount").String(numbers_.Amount(code, i, "TXSM", txsm));
        json_.Key("levy_rate").StringOrNull(Rate(numbers_, code, i, "DTPR"));
        json_.Key("levy").String(numbers_.Amount(code, i, "DTSM", dtsm));
        json_.Key("txty").Integer(numbers_.Integer(code, i, "TXTY", txty));
        json_.Key("txal").Integer(numbers_.Integer(code, i, "TXAL", txal));
        json_.EndObject();
    }

    JsonWriter& json_;
    check& receipt_;
    const DocumentNumbers& numbers_;
};

// Writes a Z-report object with four arrays in a fixed order: cash in and out, payments, receipt
// counts and taxes. Each entry's numbers are looked up under its element code and its position in
// the array.
void ZReport(JsonWriter& json, zvit& report, const DocumentNumbers& numbers) {
    json.BeginObject();
    json.Key("number").Integer(numbers.Integer(code_z, 0, "NO", report.no()));
    json.Key("cash_in_out").BeginArray();
    for (int i = 0; i < report.io_count(); ++i) {
        vid_rotate& io = report.io_at(i);
        json.BeginObject();
        json.Key("form").Integer(numbers.Integer(code_io, i, "T", io.t()));
        json.Key("name").String(Text(io.nm()));
        json.Key("cash_in").String(numbers.Amount(code_io, i, "SMI", io.smi()));
        json.Key("cash_out").String(numbers.Amount(code_io, i, "SMO", io.smo()));
        json.Key("cash_in_drawer").String(numbers.Amount(code_io, i, "SMT", io.smt()));
        json.EndObject();
    }
    json.EndArray();
    json.Key("payments").BeginArray();
    for (int i = 0; i < report.m_count(); ++i) {
        vid_pay& pay = report.m_at(i);
        json.BeginObject();
        json.Key("form").Integer(numbers.Integer(code_z_m, i, "T", pay.t()));
        json.Key("name").String(Text(pay.nm()));
        json.Key("sales").String(numbers.Amount(code_z_m, i, "SMI", pay.smi()));
        json.Key("returns").String(numbers.Amount(code_z_m, i, "SMO", pay.smo()));
        json.EndObject();
    }
    json.EndArray();
    json.Key("receipt_counts").BeginArray();
    for (int i = 0; i < report.nc_count(); ++i) {
        count_check& nc = report.nc_at(i);
        json.BeginObject();
        json.Key("sales").Integer(numbers.Integer(code_nc, i, "NI", nc.ni()));
        json.Key("returns").Integer(numbers.Integer(code_nc, i, "NO", nc.no()));
        json.EndObject();
    }
    json.EndArray();
    json.Key("taxes").BeginArray();
    for (int i = 0; i < report.txs_count(); ++i) {
        vid_tax& t = report.txs_at(i);
        json.BeginObject();
        json.Key("tax_group").String(Text(t.tx()));
        json.Key("tax_letter").StringOrNull(Letter(t.tx()));
        // Null when the group's TS does not convert to an ISO timestamp.
        json.Key("since").StringOrNull(IsoTimestamp(t.ts()));
        json.Key("rate").StringOrNull(Rate(numbers, code_txs, i, "TXPR"));
        json.Key("sales").String(numbers.Amount(code_txs, i, "SMI", t.smi()));
        json.Key("returns").String(numbers.Amount(code_txs, i, "SMO", t.smo()));
        json.Key("tax_sales").String(numbers.Amount(code_txs, i, "TXI", t.txi()));
        json.Key("tax_returns").String(numbers.Amount(code_txs, i, "TXO", t.txo()));
        json.Key("levy_rate").StringOrNull(Rate(numbers, code_txs, i, "DTPR"));
        json.Key("levy_sales").String(numbers.Amount(code_txs, i, "DTI", t.dti()));
        json.Key("levy_returns").String(numbers.Amount(code_txs, i, "DTO", t.dto()));
        json.Key("txty").Integer(numbers.Integer(code_txs, i, "TXTY", t.txty()));
        json.Key("txal").Integer(numbers.Integer(code_txs, i, "TXAL", t.txal()));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

}  // namespace

void JsonExport::Document(rq& model, int index, const DocumentNumbers& values, std::string& out) {
    // Each document is a value of the array that holds them all, one level down.
    out += empty_ ? "[\n  " : ",\n  ";
    empty_ = false;
    dat& document = model.dat_at(index);
    // Depth 1 matches the outer array's elements, so keys are indented four spaces and closing
    // braces two.
    JsonWriter json(out, 1);
    json.BeginObject();
    json.Key("di").Integer(values.Integer(code_dat, 0, "DI", document.di()));
    json.Key("fiscal_number").String(Text(document.fn()));
    json.Key("tax_number").String(Text(document.tn()));
    json.Key("serial_number").String(Text(document.zn()));
    // Null when TS does not convert, unlike the CSV export, which falls back to the raw text.
    json.Key("timestamp").StringOrNull(IsoTimestamp(document.ts().text()));
    if (document.is_check()) {
        json.Key("kind").String("receipt");
        // A key with no value yet; the BeginObject inside the next call consumes the key flag, so
        // the opening brace follows on the key's line.
        json.Key("receipt");
        // Only the receipt under cur_check() is written, and under cur_zvit() for a Z-report
        // below.
        ReceiptJson(json, document.check_at(document.cur_check()), values).Write();
    } else {
        json.Key("kind").String("z_report");
        json.Key("z_report");
        ZReport(json, document.zvit_at(document.cur_zvit()), values);
    }
    json.EndObject();
}

// With no documents, Document never wrote the opening bracket, so End writes an empty array;
// otherwise it closes the array on a new line. Begin writes nothing because the opening depends on
// whether a document comes.
void JsonExport::End(std::string& out) { out += empty_ ? "[]\n" : "\n]\n"; }

std::string ExportJson(rq& model, const ExactNumbers& numbers) {
    JsonExport json;
    return ExportAll(json, model, numbers);
}

}  // namespace tavrelo

/*
 * Fuzz entry points that each take raw input bytes, drive one part of the program with them and
 * check properties that must hold for any input. The areas covered are response parsing and
 * rendering, register request framing, tape parsing, number parsing and truncation, fixed
 * formatting and right placement, reply fields, INI reading and writing, and a document retrieval
 * over a socket fed from the input. Small helpers read typed values off the front of the input, so
 * one input supplies several parameters in a fixed order. Any failed check throws BrokenPromise
 * through Expect. Files go under per-process names in the temporary directory. EntryByName maps an
 * entry's name to its function.
 */
#include "fuzz_entries.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "link/exchange.h"
#include "link/stream_socket.h"
#include "model/document.h"
#include "model/vocabulary.h"
#include "platform/ini/ini_file.h"
#include "platform/xml/parse_response.h"
#include "register/request.h"
#include "register/tape.h"
#include "render/format_stamp.h"
#include "render/number_format.h"
#include "render/place_right.h"
#include "render/render_documents.h"
#include "render/scale.h"
#include "render/tax_letter.h"
#include "retrieval/date_values.h"
#include "retrieval/retrieval.h"
#include "retrieval/retrieval_messages.h"

namespace tavrelo::fuzz {
namespace {

// Stops the entry at the first broken property, carrying the description as the exception's text.
void Expect(bool holds, const std::string& what) {
    if (!holds) throw BrokenPromise(what);
}

// Only a view over the caller's bytes, so it is valid only while the input is.
std::string_view Text(Bytes data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Takes the next `n` bytes as a value of type T, zero-filled past the end of the input.
template <class T, std::size_t n = sizeof(T)>
T Take(Bytes& data) {
    unsigned char raw[sizeof(T)] = {};
    // Consumes at most n bytes and advances the input, so successive calls read consecutive
    // fields. With 3 bytes left, a float takes those 3 and its fourth byte stays zero.
    const std::size_t have = data.size() < n ? data.size() : n;
    if (have > 0) std::memcpy(raw, data.data(), have);
    data = data.subspan(have);
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}

// An 80-bit pattern as the x87 unit can produce it: the explicit integer bit agrees with the
// exponent (arithmetic never makes the "unnormal" encodings, which the unit refuses as operands).
long double Extended(Bytes& data) {
    // Sized for the whole long double, so bytes past the 10 that are read stay zero.
    unsigned char raw[sizeof(long double)] = {};
    const std::size_t have = data.size() < 10 ? data.size() : 10;
    if (have > 0) std::memcpy(raw, data.data(), have);
    data = data.subspan(have);
    // In the 80-bit layout, bytes 8 and 9 hold the sign and the 15-bit exponent, and the top bit
    // of byte 7 is the explicit integer bit. It is cleared for zero or denormal exponents and set
    // for every other exponent, including the all-ones one.
    const bool zero_exponent = raw[8] == 0 && (raw[9] & 0x7F) == 0;
    if (zero_exponent) {
        raw[7] &= 0x7F;
    } else {
        raw[7] |= 0x80;
    }
    long double value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}

// Built once per process. The process id in the name keeps fuzz processes that run side by side
// from sharing one log.
const std::filesystem::path& ErrorLog() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tavrelo-fuzz-" + std::to_string(::getpid()) + "-error.log");
    return path;
}

void CheckRequestFrame(const RequestFrame& frame) {
    // The length bound holds even for frames the reader could not understand. Malformed frames
    // skip the framing checks below.
    Expect(frame.bytes.size() <= RequestReader::kMaxFrame, "frame longer than the bound");
    if (std::holds_alternative<MalformedRequest>(frame.request)) return;
    Expect(!frame.bytes.empty() && frame.bytes.front() == '\x01' && frame.bytes.back() == '\x05',
           "answered frame without its start and end bytes");
    // What was understood reads back the same from the client's own spelling of it.
    if (const auto* block = std::get_if<BlockRequest>(&frame.request)) {
        // For type 1, number 5 and block 0 this builds "B;1;5;0;", which must parse back to the
        // same three values.
        const std::string body = "B;" + IntToText(block->type) + ";" + IntToText(block->number) +
                                 ";" + IntToText(block->block) + ";";
        const Request again = ParseRequestBody(body);
        const auto* same = std::get_if<BlockRequest>(&again);
        Expect(same != nullptr && same->type == block->type && same->number == block->number &&
                   same->block == block->block,
               "block request does not read back: " + body);
    }
}

// The rounding error FormatFixed may make: half a unit of the last digit it keeps.
long double RoundingBound(long double magnitude, int precision, int decimals) {
    // Counts the digits before the point. For 123.4 the powers 1, 10 and 100 fit, giving 3. At
    // precision 8 and 2 decimals, kept is min(8-3, 2) = 2 and the bound is 0.005. The cap of 40
    // ends the loop for huge or infinite magnitudes.
    int integer_digits = 0;
    for (long double p = 1; p <= magnitude && integer_digits < 40; p *= 10) ++integer_digits;
    int kept = precision - integer_digits;
    if (kept > decimals) kept = decimals;
    return 0.5L * std::pow(10.0L, -kept);
}

void CheckFixed(long double value, int precision, int decimals) {
    const std::string out = FormatFixed(value, precision, decimals);
    // Sign, point, exponent or the digits of the decimals come on top of the precision.
    Expect(!out.empty() && out.size() <= static_cast<std::size_t>(precision + decimals) + 8,
           "FormatFixed length: " + out);
    for (char c : out) {
        // Besides digits, point, signs and E, only the letters I, N, F and A pass. Non-finite
        // values stop right after this loop.
        Expect((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'I' ||
                   c == 'N' || c == 'F' || c == 'A',
               "FormatFixed character: " + out);
    }
    if (!std::isfinite(value)) return;
    const long double magnitude = std::fabs(value);
    const long double limit = std::pow(10.0L, precision);
    // At precision 8, a magnitude of 1e8 or more cannot be written with 8 integer digits and must
    // use the exponent form.
    if (magnitude >= limit) {
        Expect(out.find('E') != std::string::npos, "large value without exponent: " + out);
        return;
    }
    const long double back = std::strtold(out.c_str(), nullptr);
    if (out.find('E') != std::string::npos) {
        // Only a value that rounds up to 10^precision takes the exponent form here.
        Expect(std::fabs(back) == limit, "exponent form below the limit: " + out);
        return;
    }
    const std::size_t point = out.find('.');
    // Plain output has exactly `decimals` digits after the point and no point when decimals is 0.
    Expect(decimals == 0 ? point == std::string::npos
                         : point != std::string::npos &&
                               out.size() - point - 1 == static_cast<std::size_t>(decimals),
           "FormatFixed decimals: " + out);
    const long double error = std::fabs(back - value);
    // The text is exact; strtold itself rounds to 64 bits, hence the relative slack.
    Expect(
        error <= RoundingBound(magnitude, precision, decimals) * (1 + 1e-9L) + magnitude * 1e-18L,
        "FormatFixed off by more than its rounding: " + out);
    // A value such as -0.001 at 2 decimals must not come out as "-0.00". A minus sign needs a
    // nonzero digit somewhere.
    if (out.front() == '-') {
        Expect(out.find_first_of("123456789") != std::string::npos, "negative zero: " + out);
    }
}

}  // namespace

void ParseAndRender(Bytes data) {
    rq model;
    control state;
    try {
        // ParseError means nothing is rendered. ConversionError leaves a partly filled model that
        // is still rendered below.
        ParseResponse(Text(data), model, state);
    } catch (const ParseError&) {
        return;  // the request flow reports it and renders nothing
    } catch (const ConversionError&) {
        // The model is filled up to the bad value; rendering it must be as safe as any other.
    }
    // Walks every selector from kSelectZvits to kSelectCashInOut inclusive, so those selectors
    // must be consecutive integers.
    for (int selector = kSelectZvits; selector <= kSelectCashInOut; ++selector) {
        // RenderDocuments takes the model by non-const reference, so each selector renders a fresh
        // copy of the same parsed model.
        rq copy = model;
        std::vector<std::string> lines;
        const int failed = RenderDocuments(copy, selector, lines, ErrorLog());
        // Documents that the selector leaves out may give no line; no documents give one line.
        Expect(model.cur() > 0 || lines.size() == 1, "no documents, but not the one line");
        // The failure count must lie between 0 and the document count that model.cur() gives.
        Expect(failed >= 0 && failed <= (model.cur() > 0 ? model.cur() : 0),
               "more failed documents than documents");
    }
    std::error_code ignored;
    // Removes this run's error log so runs do not build it up. An error such as the file being
    // absent is ignored.
    std::filesystem::remove(ErrorLog(), ignored);
}

void RegisterRequests(Bytes data) {
    // The first byte sets the chunk size to 1..64. For example, 130 gives 130 % 64 + 1 = 3, so
    // frames arrive split across several Append calls.
    const std::size_t piece = data.empty() ? 1 : (data[0] % 64) + 1;
    Bytes rest = data.empty() ? data : data.subspan(1);
    RequestReader reader;
    std::size_t frames = 0;
    while (!rest.empty()) {
        const std::size_t n = rest.size() < piece ? rest.size() : piece;
        reader.Append(Text(rest.first(n)));
        rest = rest.subspan(n);
        // Drains every frame that is complete after each append before more bytes arrive.
        while (auto frame = reader.Next()) {
            CheckRequestFrame(*frame);
            ++frames;
        }
    }
    // Each frame is made of at least one byte and each dropped byte is a byte, so together they
    // cannot outnumber the input.
    Expect(frames + reader.dropped() <= data.size(), "more frames and dropped bytes than bytes");
    (void)ParseRequestBody(Text(data));
}

void RegisterTape(Bytes data) {
    Tape tape;
    try {
        // Input that does not parse as a tape has nothing to check.
        tape = Tape::Parse(Text(data));
    } catch (const ParseError&) {
        return;
    }
    std::vector<std::string> texts;
    for (const TapeDocument& doc : tape.documents()) {
        // Each document's text must be a piece of the input, and it must be found again by its DI
        // and, when it has one, by its Z-report number.
        Expect(Text(data).find(doc.text) != std::string_view::npos, "document not cut from input");
        Expect(tape.FindByDi(doc.di) != nullptr, "document not found by its DI");
        if (doc.z_no) Expect(tape.FindByZNo(*doc.z_no) != nullptr, "Z-report not found by NO");
        texts.push_back(doc.text);
    }
    // The collected texts, framed anew, must parse to a tape with the same number of documents.
    const Tape again = Tape::Parse(FrameTape(texts));
    Expect(again.size() == tape.size(), "framed documents do not load back");
}

void Numbers(Bytes data) {
    const std::string_view text = Text(data);
    try {
        // ParseFloat may refuse text with ConversionError, but it never returns infinity or NaN.
        const float value = ParseFloat(text);
        Expect(std::isfinite(value), "ParseFloat gave a non-finite value");
    } catch (const ConversionError&) {
    }
    // Both integer parsers must give values that survive a trip through IntToText and ParseInt.
    for (auto parse : {&ParseInt, &ParseIntSkippingLeadingBlanks}) {
        try {
            const std::int32_t value = parse(text);
            Expect(ParseInt(IntToText(value)) == value, "integer does not read back");
        } catch (const ConversionError&) {
        }
    }
    // Reads the input bytes a second time as a float and then an 80-bit value. The copy leaves
    // `data` untouched.
    Bytes bits = data;
    const float single = Take<float>(bits);
    const long double wide = Extended(bits);
    // Widening the float to long double is exact, so both values test the same truncation rules.
    for (const long double value : {static_cast<long double>(single), wide}) {
        const std::int32_t t = TruncToInt32(value);
        if (std::isnan(value)) {
            Expect(t == 0, "NaN does not truncate to 0");
        } else if (std::fabs(value) < 2147483647.0L) {
            Expect(t == static_cast<std::int32_t>(std::trunc(value)), "wrong truncation");
        } else {
            Expect(t == (value < 0 ? std::numeric_limits<std::int32_t>::min()
                                   : std::numeric_limits<std::int32_t>::max()),
                   "truncation does not saturate");
        }
    }
}

void Formatting(Bytes data) {
    Bytes rest = data;
    // Consumes 4 bytes for the float, 10 for the extended value and 1 shape byte, in that order.
    const float single = Take<float>(rest);
    const long double wide = Extended(rest);
    const auto shape = Take<std::uint8_t>(rest);

    // The tape's own formats, on the stored value and on it scaled as the layouts scale it.
    for (const long double value :
         {static_cast<long double>(single), Hundredths(single), Thousandths(single),
          static_cast<long double>(HundredthsSingle(single)),
          static_cast<long double>(ThousandthsSingle(single)), wide}) {
        CheckFixed(value, 8, 2);
        CheckFixed(value, 7, 2);
        CheckFixed(value, 8, 0);
        CheckFixed(value, 15, 0);
    }
    // The shape byte gives precision 1..18 and decimals 0..precision. For 200, precision is 200 %
    // 18 + 1 = 3 and decimals are (200 / 18) % 4 = 11 % 4 = 3.
    const int precision = shape % 18 + 1;
    CheckFixed(wide, precision, (shape / 18) % (precision + 1));

    // The next 4 bytes are the column. Everything after them is text for the placement, stamp and
    // tax checks.
    const auto column = Take<std::int32_t>(rest);
    const std::string_view text = Text(rest);
    // The shape byte also picks a split between 0 and the text length. The text before the split
    // is the line and the rest is the value.
    const std::size_t split = text.empty() ? 0 : shape % (text.size() + 1);
    const std::string line(text.substr(0, split));
    const std::string value(text.substr(split));
    try {
        const std::string placed = PlaceRight(line, value, column);
        // Lines shorter than 38 characters are expected to come back with 35 blanks appended. A
        // 10-character line is compared as 45 characters.
        const std::string padded = line.size() < 38 ? line + std::string(35, ' ') : line;
        Expect(placed.size() == padded.size(), "PlaceRight changed the line's length");
        if (!value.empty()) {
            // The value must end exactly at the column. Column 40 with the 5-character value
            // "12.50" puts it at positions 35 to 39.
            const std::size_t first = static_cast<std::size_t>(column) - value.size();
            Expect(placed.compare(first, value.size(), value) == 0, "value not at its column");
            Expect(placed.compare(0, first, padded, 0, first) == 0 &&
                       placed.compare(first + value.size(), std::string::npos, padded,
                                      first + value.size()) == 0,
                   "PlaceRight changed characters around the value");
        } else {
            Expect(placed == padded, "an empty value changed the line");
        }
    } catch (const RangeError&) {
    }

    (void)FormatStamp(text, (shape & 1) != 0);
    try {
        (void)TaxLetter(TaxIndex(text));
    } catch (const ConversionError&) {
    }
    (void)TaxLetter(column);
}

namespace {

// Names made of ASCII letters, digits and "_" only, so that a comparison without regard to case
// needs no Cyrillic table and the name cannot contain a line end, "=", "]" or blanks.
bool PlainName(std::string_view name) {
    // Accepts 1 to 32 characters, which also rules out the empty section that keys before any
    // section line get.
    if (name.empty() || name.size() > 32) return false;
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

struct IniName {
    std::string section;
    std::string key;
};

// The section and key names of the text's plain "key=value" lines, at most a few.
std::vector<IniName> IniNames(std::string_view text) {
    std::vector<IniName> names;
    std::string section;
    std::size_t start = 0;
    // Stops after 8 names so that the checks per input stay few.
    while (start < text.size() && names.size() < 8) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Drops the carriage return of CRLF lines so that it does not end up in a key.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A section line as the reader takes it: blanks around it, the name up to the first ']'.
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        std::string_view trimmed = line;
        while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
        while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
        // "[ A ]x" names section "A". Text after the first "]" is ignored and blanks inside the
        // brackets are trimmed.
        if (trimmed.size() >= 2 && trimmed.front() == '[' &&
            trimmed.find(']') != std::string_view::npos) {
            std::string_view name = trimmed.substr(1, trimmed.find(']') - 1);
            while (!name.empty() && blank(name.front())) name.remove_prefix(1);
            while (!name.empty() && blank(name.back())) name.remove_suffix(1);
            section = std::string(name);
            continue;
        }
        // Any other line with "=" is taken as a key line. The key is not trimmed, so "key =v"
        // yields "key ", which PlainName rejects.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        if (PlainName(section) && PlainName(key)) names.push_back({section, std::string(key)});
    }
    return names;
}

// The per-process folder is created on the first call. Later calls with the same file name return
// the same stored path.
const std::filesystem::path& FuzzFile(const std::string& name) {
    static std::filesystem::path folder;
    if (folder.empty()) {
        folder =
            std::filesystem::temp_directory_path() / ("tavrelo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    static std::vector<std::filesystem::path> paths;
    for (const auto& path : paths) {
        if (path.filename() == name) return path;
    }
    paths.push_back(folder / name);
    return paths.back();
}

// A register reduced to the fuzz input: the replies are handed out in order, a read takes at
// most what is left of the current reply (the rest is read by the next exchange, as from a
// stream), and when the input is used up nothing is readable any more.
class ScriptedSocket : public StreamSocket {
  public:
    explicit ScriptedSocket(std::vector<std::string> replies) : replies_(std::move(replies)) {}

    void Connect(const std::string&, std::uint16_t) override { active_ = true; }
    void Close() override { active_ = false; }
    bool IsActive() const override { return active_; }
    // Accepts only frames that start with byte 1 and end with byte 5, and counts each request
    // written.
    void WriteAll(std::string_view bytes, int) override {
        Expect(!bytes.empty() && bytes.front() == '\x01' && bytes.back() == '\x05',
               "request frame without its start and end bytes");
        ++requests_;
    }
    // Readable while replies remain. Once all are read, every wait reports nothing, so the
    // exchange waits out its tries.
    bool WaitReadable(int) override { return next_ < replies_.size(); }
    std::size_t ReadSome(char* buffer, std::size_t max, int) override {
        // Reading after the input is used up is treated as a lost connection.
        if (next_ >= replies_.size()) throw ConnectionLost("nothing to read");
        std::string& reply = replies_[next_];
        // A 1600-byte reply read with max 1500 gives 1500 bytes now and the remaining 100 on the
        // next read.
        const std::size_t n = std::min(max, reply.size());
        std::memcpy(buffer, reply.data(), n);
        reply.erase(0, n);
        if (reply.empty()) ++next_;
        return n;
    }
    long requests() const { return requests_; }

  private:
    std::vector<std::string> replies_;
    std::size_t next_ = 0;
    long requests_ = 0;
    // Starts active, so an exchange can run on it without Connect being called.
    bool active_ = true;
};

// Keeps only the messages, which the retrieval check compares. Progress callbacks are ignored.
struct QuietObserver : RetrievalObserver {
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void RetrievalStarted() override {}
    void DocumentStarting(int) override {}
    void ProgressChanged(const std::string&) override {}
    std::vector<std::string> messages;
};

}  // namespace

void RangeReplyField(Bytes data) {
    const std::string_view payload = Text(data);
    // ReplyField has values for fields 1 and 2 only. Any other index gives -1.
    Expect(ReplyField(payload, 0) == -1 && ReplyField(payload, 3) == -1,
           "a field other than 1 and 2 has a value");
    for (const int field : {1, 2}) {
        try {
            const int value = ReplyField(payload, field);
            // The field reads as the number text it is cut from.
            const std::size_t first_end = payload.find(';');
            // Field 1 is the text before the first ";" and field 2 the text after it, each up to
            // the next ";" or the end.
            const std::size_t start = field == 1 ? 0 : first_end + 1;
            const std::size_t end = payload.find(';', start);
            Expect(ParseInt(payload.substr(start, end - start)) == value,
                   "field value differs from its text");
        } catch (const ConversionError&) {
        }
    }
}

void IniValues(Bytes data) {
    const std::string text(Text(data));
    const std::filesystem::path& path = FuzzFile("Tavrelo.ini");
    // The input also becomes the INI file on disk, so file reads can be compared with the text
    // functions.
    WriteFileAtomically(path, text);
    std::vector<IniName> names = IniNames(text);
    for (const IniName& name : names) {
        // Each plain key=value line must be found in the text, and reading the file must give the
        // same value.
        const std::optional<std::string> found = FindIniValue(text, name.section, name.key);
        Expect(found.has_value(), "a plain key=value line is not found");
        Expect(ReadIniString(path, name.section, name.key, "\x01") == *found,
               "the file reads other than its text");
    }
    // Adds a section and key that the input may lack, so setting a new entry is also tested.
    names.push_back({"Fuzz", "Key"});
    // The value is derived from the input size, so a 12-byte input sets "v12".
    const std::string value = 'v' + std::to_string(text.size());
    for (const IniName& name : names) {
        // Setting the value in the text and writing it to the file must produce the same bytes,
        // and both must read back the value.
        const std::string changed = SetIniValue(text, name.section, name.key, value);
        Expect(FindIniValue(changed, name.section, name.key) == value, "a set value is not read");
        WriteIniString(path, name.section, name.key, value);
        Expect(ReadFile(path) == changed, "the written file differs from the set text");
        Expect(ReadIniString(path, name.section, name.key, "") == value,
               "a written value is not read back");
        // Restores the original file so that each name's write starts from the input text.
        WriteFileAtomically(path, text);
    }
}

void RetrievalReplies(Bytes data) {
    // The first two bytes choose 1..3 documents and a type code of 0 or 1.
    const int documents = 1 + Take<std::uint8_t>(data) % 3;
    const int type_code = Take<std::uint8_t>(data) % 2;
    std::vector<std::string> replies;
    std::size_t reads = 0;
    while (!data.empty()) {
        // Each reply is prefixed by a 2-byte length taken modulo 1700 and cut to the bytes left. A
        // length of 1600 gives one reply that takes two reads at the read limit.
        const std::size_t length = Take<std::uint16_t>(data) % 1700;
        const std::size_t n = std::min(length, data.size());
        replies.emplace_back(reinterpret_cast<const char*>(data.data()), n);
        // A reply longer than the read limit is read by as many exchanges as it fills.
        reads += n == 0 ? 1 : (n + ReplyBuffer::kReadLimit - 1) / ReplyBuffer::kReadLimit;
        data = data.subspan(n);
    }
    ScriptedSocket socket(std::move(replies));
    // One-millisecond timings keep the waits for missing replies short.
    Exchange exchange(socket, {1, 1, 1});
    QuietObserver observer;
    const std::filesystem::path& temp_xml = FuzzFile("temp.xml");
    const std::string previous = "previous retrieval\r\n";
    // temp.xml starts with known content, so any rewrite by a failed or throwing retrieval shows.
    WriteFileAtomically(temp_xml, previous);
    Retrieval retrieval(exchange, observer, temp_xml);
    bool complete = false;
    try {
        // Requests numbers 7 through 6 + documents, so 3 documents ask for 7, 8 and 9.
        complete = retrieval.RetrieveByNumbers(7, 6 + documents, type_code);
    } catch (const RangeError&) {
        Expect(ReadFile(temp_xml) == previous, "temp.xml changed by a retrieval that threw");
        return;
    }
    Expect(complete == retrieval.complete(), "complete() differs from the result");
    // Every exchange but the failed ones takes at least one read, and two failures end it.
    Expect(socket.requests() <= static_cast<long>(reads) + 2,
           "more requests than the replies can answer");
    const std::vector<std::string>& lines = retrieval.lines();
    // lines[1] must be the RQ opening element for complete and incomplete retrievals alike.
    Expect(lines.size() >= 2 && lines[1] == R"(<RQ V="1">)", "the lines do not start the RQ");
    Expect(retrieval.xml() == JoinLines(lines, "\r\n"), "xml() differs from the lines");
    if (complete) {
        Expect(lines.back() == "</RQ>", "a complete retrieval without its closing line");
        // A complete retrieval has at most 3 lines besides one per document.
        Expect(lines.size() <= static_cast<std::size_t>(3 + documents), "too many lines");
        Expect(ReadFile(temp_xml) == JoinLines(lines, "\r\n"), "temp.xml differs from the lines");
        Expect(observer.messages.empty(), "a complete retrieval showed a message");
    } else {
        Expect(ReadFile(temp_xml) == previous, "temp.xml changed by a failed retrieval");
        Expect(observer.messages == std::vector<std::string>{RegisterErrorMessage()},
               "a failed retrieval without the register error message");
    }
}

// Returns nullptr for any name not listed.
Entry EntryByName(std::string_view name) {
    if (name == "parse_render") return &ParseAndRender;
    if (name == "register_request") return &RegisterRequests;
    if (name == "register_tape") return &RegisterTape;
    if (name == "numbers") return &Numbers;
    if (name == "formatting") return &Formatting;
    if (name == "reply_field") return &RangeReplyField;
    if (name == "ini_values") return &IniValues;
    if (name == "retrieval_replies") return &RetrievalReplies;
    return nullptr;
}

}  // namespace tavrelo::fuzz

/*
 * Handles the output side of rendering a tape. It declares the type, output, encoding and timings
 * options, and encodes lines in UTF-8 or CP1251 with LF or CR LF endings. RenderResponse parses
 * and renders an XML response into encoded pieces of about a megabyte, then writes them atomically
 * to --output or in turn to standard output. Parse failures become exit statuses through
 * ReportTapeFailures, and --timings adds phase times and peak memory on standard error.
 */
#include "cli/tape_output.h"

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "cli/tape_file_command.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "common/errors.h"
#include "model/document.h"
#include "model/vocabulary.h"
#include "platform/xml/parse_response.h"
#include "render/render_documents.h"
#include "tape/tape_render.h"

namespace tavrelo::cli {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// The high-water mark of the resident set as the kernel accounts it, in kB.
long PeakResidentKilobytes() {
    // On Linux the VmHWM line of /proc/self/status holds the peak in kB; strtol skips the spaces
    // after the label.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    // When that line cannot be read, the fallback is getrusage, whose ru_maxrss Linux also gives
    // in kB; -1 means both failed.
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : -1;
}

// The phases of one RenderResponse, for --timings.
struct PhaseTimes {
    Clock::duration walk{};
    // Includes the walk; PrintTimings shows parse as the difference of the two.
    Clock::duration parse_and_walk{};
    Clock::duration render{};
    Clock::duration write{};
};

void PrintTimings(std::FILE* err, const PhaseTimes& times) {
    // snprintf truncates rather than overflows should the line ever exceed the buffer.
    char text[256];
    std::snprintf(text, sizeof text,
                  "tavrelo-cli: timings parse=%.6f walk=%.6f render=%.6f write=%.6f seconds, "
                  "peak_rss=%ld kB\n",
                  Seconds(times.parse_and_walk - times.walk), Seconds(times.walk),
                  Seconds(times.render), Seconds(times.write), PeakResidentKilobytes());
    Print(err, text);
}

}  // namespace

CLI::Option* AddTypeOption(CLI::App& command, int& selector) {
    // Names and digits map to the same selectors; the IsMember check admits only these keys, so
    // at() finds each of them.
    static const std::map<std::string, int> kTypes = {
        {"z", kSelectZvits},        {"check", kSelectChecks}, {"all", kSelectAll},
        {"cash", kSelectCashInOut}, {"0", kSelectZvits},      {"1", kSelectChecks},
        {"2", kSelectAll},          {"3", kSelectCashInOut},
    };
    return command
        .add_option_function<std::string>(
            "--type", [&selector](const std::string& type) { selector = kTypes.at(type); },
            "Documents to show: z (Z-reports), check (receipts), all (both; the default) or "
            "cash (cash in/out receipts); 0 to 3 in the same order")
        ->check(CLI::IsMember({"z", "check", "all", "cash", "0", "1", "2", "3"}))
        ->type_name("z|check|all|cash");
}

void AddOutputOptions(CLI::App& command, OutputOptions& options) {
    AddTypeOption(command, options.selector);
    command
        .add_option_function<std::string>(
            "--output", [&options](const std::string& path) { options.path = path; },
            "Write to this file as the desktop saves it (CP1251, CR LF) instead of to standard "
            "output (UTF-8, LF)")
        ->type_name("PATH");
    command
        .add_option_function<std::string>(
            "--encoding",
            [&options](const std::string& name) {
                // The check admits only two names, so anything other than "utf-8" here is
                // "cp1251".
                options.encoding = name == "utf-8" ? TextEncoding::kUtf8 : TextEncoding::kCp1251;
            },
            "Encoding of the output, overriding the default of either destination")
        ->check(CLI::IsMember({"utf-8", "cp1251"}))
        ->type_name("utf-8|cp1251");
    command.add_flag("--timings", options.timings,
                     "Print the time spent parsing, walking, rendering and writing (fetch: also "
                     "connecting, exchanging and writing the XML file), and the peak memory, on "
                     "standard error");
}

void AppendEncodedLines(std::string& out, const std::vector<std::string>& lines,
                        const OutputOptions& options) {
    // The default encoding follows the destination (a file gets CP1251, standard output UTF-8) and
    // --encoding overrides it. The line ending follows the destination only, so --output with
    // --encoding utf-8 still ends lines with CR LF.
    const TextEncoding encoding =
        options.encoding.value_or(options.path ? TextEncoding::kCp1251 : TextEncoding::kUtf8);
    const std::string_view terminator = options.path ? "\r\n" : "\n";
    for (const auto& line : lines) {
        if (encoding == TextEncoding::kUtf8) {
            // The lines are held in CP1251; only UTF-8 output needs a conversion.
            AppendUtf8FromCp1251(out, line);
        } else {
            out += line;
        }
        out += terminator;
    }
}

std::string EncodeLines(const std::vector<std::string>& lines, const OutputOptions& options) {
    std::string out;
    AppendEncodedLines(out, lines, options);
    return out;
}

// Two fixed lines of text come first, then the reason, all in UTF-8 on `err`.
void ReportResponseFailure(std::string_view reason_utf8, std::FILE* err) {
    std::string text =
        "tavrelo-cli: Непредвиденный сбой в структуре получаемой информации!\n"
        "tavrelo-cli: Попробуйте выбрать другой диапазон номеров или дат!\n"
        "tavrelo-cli: ";
    text.append(reason_utf8).append("\n");
    Print(err, text);
}

namespace {

// Encodes each document's lines as they come. The text is kept in pieces of about a megabyte, as
// one string growing by doubling would need up to twice its size at times.
class EncodedPieces final : public TapeLineSink {
  public:
    explicit EncodedPieces(const OutputOptions& options) : options_(options) {}

    // A new piece begins once the last one reaches 1 MiB. A document's lines always go into one
    // piece, so a piece can grow past kPieceSize, which the extra sixteenth reserved (64 KiB)
    // absorbs without a reallocation.
    void Take(std::vector<std::string>& lines) override {
        if (pieces_.empty() || pieces_.back().size() >= kPieceSize) {
            pieces_.emplace_back().reserve(kPieceSize + kPieceSize / 16);
        }
        AppendEncodedLines(pieces_.back(), lines, options_);
    }

    const std::vector<std::string>& pieces() const { return pieces_; }

  private:
    static constexpr std::size_t kPieceSize = 1 << 20;

    // Held by reference: the options must outlive this object, as RenderResponse's own options do.
    const OutputOptions& options_;
    std::vector<std::string> pieces_;
};

}  // namespace

int RenderResponse(std::string_view xml, const OutputOptions& options, std::FILE* out,
                   std::FILE* err) {
    // Nothing here needs the documents once their text is encoded, nor all the text at once
    // before it is written.
    rq model;
    control state;
    EncodedPieces encoded(options);
    TapeTimes tape_times;
    TapeRenderOptions render;
    render.selector = options.selector;
    render.error_log = options.error_log;
    render.keep_documents = false;
    if (options.timings) render.times = &tape_times;
    auto start = Clock::now();
    // The number of documents whose rendering stopped at an error; they are reported after the
    // output.
    int failed = 0;
    // A parse failure returns before anything is written, so neither the file nor standard output
    // receives part of a result.
    if (const int status = ReportTapeFailures(
            [&] { failed = RenderTape(XmlResponseReader(), xml, model, state, render, encoded); },
            err);
        status != kExitOk) {
        return status;
    }
    PhaseTimes times;
    times.walk = tape_times.walk;
    times.render = tape_times.render;
    // Render and sink time are taken out of the elapsed time. For example, 1.0 s in all with
    // render 0.3 and sink 0.1 gives 0.6 s; with a walk of 0.2 s, parse is printed as 0.4.
    times.parse_and_walk = Clock::now() - start - tape_times.render - tape_times.sink;

    start = Clock::now();
    if (options.path) {
        try {
            // The file is written from the pieces in one atomic step; any file error gives
            // kExitOutput.
            WriteFileAtomically(*options.path, encoded.pieces());
        } catch (const FileError& error) {
            Print(err, std::string("tavrelo-cli: ") + error.what() + "\n");
            return kExitOutput;
        }
    } else {
        // The pieces go out in order and the first failed write stops the rest, leaving the
        // earlier pieces already on standard output.
        for (const std::string& piece : encoded.pieces()) {
            if (const int status = WriteToStandardOutput(piece, out, err); status != kExitOk) {
                return status;
            }
        }
    }
    // The sink time spent encoding during the walk is counted as part of the writing.
    times.write = tape_times.sink + (Clock::now() - start);
    if (options.timings) PrintTimings(err, times);
    // Render errors only add this message; the exit status stays kExitOk.
    if (failed > 0) {
        Print(err, "tavrelo-cli: " + std::to_string(failed) +
                       " document(s) stopped at a render error; the last message is in " +
                       options.error_log.string() + "\n");
    }
    return kExitOk;
}

}  // namespace tavrelo::cli

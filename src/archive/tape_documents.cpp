/*
 * Cuts a windows-1251 control-tape response into the documents to archive, and builds a response
 * around stored documents. SplitTapeDocuments checks the declared encoding with DeclaredEncoding
 * and SameLetters. It then has RootChildren scan the text once for the elements directly below the
 * root and pairs them as DAT then MAC. The views it returns point into the response itself, so
 * they stay valid only while that text does. ResponseText goes the other way: it frames stored
 * documents with a fixed declaration and root, one CR LF-ended line each.
 */
#include "archive/tape_documents.h"

#include <cstddef>
#include <string>

#include "common/cp1251.h"

namespace tavrelo::archive {
namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="windows-1251"?>)";
constexpr std::string_view kRootStart = R"(<RQ V="1">)";
constexpr std::string_view kRootEnd = "</RQ>";
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Case is ignored only for the ASCII letters A–Z; every other byte, windows-1251 letters included,
// must match exactly, and texts of different lengths never match.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The encoding the XML declaration names, or nothing when there is no declaration or no name.
std::string_view DeclaredEncoding(std::string_view text) {
    // A declaration counts only at the very first byte, followed by a space. When "?>" is absent,
    // `end` is npos and the whole text is searched.
    if (text.substr(0, 6) != "<?xml ") return {};
    const std::size_t end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const std::size_t name = declaration.find("encoding");
    if (name == std::string_view::npos) return {};
    // 8 is the length of "encoding". After it come optional blanks, "=", optional blanks and an
    // opening quote of either kind; the value runs to the next quote of the same kind, so encoding
    // = 'cp1251' yields cp1251.
    std::size_t at = name + 8;
    while (at < declaration.size() && IsBlank(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != '=') return {};
    ++at;
    while (at < declaration.size() && IsBlank(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return {};
    const std::size_t close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return {};
    return declaration.substr(at + 1, close - at - 1);
}

// An element directly below the root: its name and the bytes it spans.
struct RootChild {
    std::string_view name;
    std::size_t start = 0;
    std::size_t end = std::string_view::npos;
};

// Finds the elements directly below the root of well-formed XML. Only the syntax that decides
// where an element begins and ends is read: markup inside comments, CDATA sections, processing
// instructions and quoted attribute values (which may hold ">") is stepped over.
class RootChildren {
  public:
    // RootChild names are views into this text, so it must outlive the vector that Find returns.
    explicit RootChildren(std::string_view text) : text_(text) {}

    // depth_ counts open elements: the root's start tag makes it 1, so a start tag met at depth 1
    // belongs to a child of the root. A closing tag that brings the depth back to 1 sets the last
    // child's end just past its '>'. Text between tags is skipped by jumping to the next '<',
    // which in well-formed text always begins markup.
    std::vector<RootChild> Find() {
        std::size_t pos = 0;
        while ((pos = text_.find('<', pos)) != std::string_view::npos) {
            const std::string_view rest = text_.substr(pos);
            if (rest.starts_with("<?")) {
                pos = After(pos, "?>");
            } else if (rest.starts_with("<!--")) {
                pos = After(pos, "-->");
            } else if (rest.starts_with("<![CDATA[")) {
                pos = After(pos, "]]>");
            } else if (rest.starts_with("<!")) {
                throw TapeShapeError(
                    "the response holds a document type declaration; a control tape has none");
            } else if (rest.starts_with("</")) {
                pos = After(pos, ">");
                if (--depth_ == 1) children_.back().end = pos;
            } else {
                pos = StartTag(pos);
            }
        }
        return std::move(children_);
    }

  private:
    std::size_t After(std::size_t from, std::string_view end) const {
        const std::size_t at = text_.find(end, from);
        if (at == std::string_view::npos) throw TapeShapeError("the response ends inside markup");
        return at + end.size();
    }

    // The name runs from after '<' to the first blank, '/' or '>'. The scan for the closing '>'
    // tracks one open quote at a time, so a '>' inside an attribute value does not end the tag. A
    // '/' just before '>' marks an empty element, which ends where it begins and does not raise
    // the depth.
    std::size_t StartTag(std::size_t start) {
        std::size_t at = start + 1;
        while (at < text_.size() && !IsBlank(text_[at]) && text_[at] != '/' && text_[at] != '>') {
            ++at;
        }
        const std::string_view name = text_.substr(start + 1, at - start - 1);
        char quote = 0;
        for (; at < text_.size(); ++at) {
            const char c = text_[at];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (at >= text_.size()) throw TapeShapeError("the response ends inside markup");
        const bool empty = text_[at - 1] == '/';
        const std::size_t end = at + 1;
        if (depth_ == 1) children_.push_back({name, start, empty ? end : std::string_view::npos});
        if (!empty) ++depth_;
        return end;
    }

    std::string_view text_;
    int depth_ = 0;
    std::vector<RootChild> children_;
};

// Element names come from the windows-1251 response, so they are converted before going into a
// message, as the encoding name is.
std::string Quoted(std::string_view cp1251_name) { return "<" + Cp1251ToUtf8(cp1251_name) + ">"; }

}  // namespace

std::vector<std::string_view> SplitTapeDocuments(std::string_view response) {
    const std::string_view encoding = DeclaredEncoding(response);
    if (!SameLetters(encoding, "windows-1251") && !SameLetters(encoding, "cp1251")) {
        throw TapeShapeError(encoding.empty()
                                 ? "the response does not declare its encoding as windows-1251"
                                 : "the response is in " + Cp1251ToUtf8(encoding) +
                                       ", not in windows-1251");
    }
    // Children come out in text order, and document k is made of children 2k and 2k+1. For a DAT
    // starting at byte 10 whose MAC ends at 80, the view is response.substr(10, 70). A trailing
    // DAT with no MAC, or anything else in a DAT's place, throws and names the document by its
    // 1-based count.
    const std::vector<RootChild> children = RootChildren(response).Find();
    std::vector<std::string_view> documents;
    documents.reserve(children.size() / 2);
    for (std::size_t i = 0; i < children.size(); i += 2) {
        const RootChild& dat = children[i];
        if (dat.name != "DAT") {
            throw TapeShapeError("the response holds " + Quoted(dat.name) + " where document " +
                                 std::to_string(documents.size() + 1) + " should begin with <DAT>");
        }
        if (i + 1 >= children.size() || children[i + 1].name != "MAC") {
            throw TapeShapeError("document " + std::to_string(documents.size() + 1) +
                                 " of the response is not closed by its <MAC>");
        }
        const RootChild& mac = children[i + 1];
        documents.push_back(response.substr(dat.start, mac.end - dat.start));
    }
    return documents;
}

std::string ResponseText(const std::vector<std::string>& documents) {
    // The 3 * 2 counts the CR LF after the declaration, after <RQ V="1"> and after </RQ>. Each
    // document adds its size plus one CR LF, so the text is allocated once. With no documents the
    // result is just those three lines.
    std::size_t size = kDeclaration.size() + kRootStart.size() + kRootEnd.size() + 3 * 2;
    for (const std::string& document : documents) size += document.size() + kLineEnd.size();
    std::string text;
    text.reserve(size);
    text.append(kDeclaration).append(kLineEnd).append(kRootStart).append(kLineEnd);
    for (const std::string& document : documents) text.append(document).append(kLineEnd);
    text.append(kRootEnd).append(kLineEnd);
    return text;
}

}  // namespace tavrelo::archive

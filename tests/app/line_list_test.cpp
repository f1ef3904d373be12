/*
 * Tests for the line list box and the tape font. The box keeps each line as Windows-1251 bytes and
 * converts it only for display. It handles a million rows at a fixed row height, and its
 * horizontal scroll range follows the widest line, measured without trailing blanks. The tape font
 * must be fixed-pitch, chosen by a preference order, readable, and never clipped by the row.
 * InkRows and CutInTapeRow render a line into a grayscale image and compare its ink row by row.
 * Every test calls EnsureApplication before it builds a widget.
 */
#include "app/line_list.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <cstdlib>
#include <vector>

#include "platform/qt/qt_text.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::EnsureApplication;
using testing::U;

TEST(LineListTest, ShowsWindows1251LinesConvertedForDisplayOnly) {
    EnsureApplication();
    // The number given to the constructor is the row height, which sizeHintForRow reports back
    // below.
    LineListBox box(14, nullptr);
    box.Items().Append(Utf8ToCp1251("  Хліб житній   "));
    box.Items().Append("plain");
    EXPECT_EQ(box.model()->rowCount(), 2);
    // The model hands the view UTF-8 text, while Items still holds the original bytes, leading and
    // trailing blanks included.
    EXPECT_EQ(box.model()->data(box.model()->index(0, 0)).toString(), U("  Хліб житній   "));
    EXPECT_EQ(box.Items().lines()[0], Utf8ToCp1251("  Хліб житній   "));
    EXPECT_EQ(box.sizeHintForRow(0), 14);
    box.Items().Clear();
    EXPECT_EQ(box.model()->rowCount(), 0);
}

TEST(LineListTest, AMillionLinesFillAndScrollToTheEnd) {
    EnsureApplication();
    LineListBox box(14, nullptr);
    box.resize(473, 569);
    box.show();
    std::vector<std::string> lines(1'000'000);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = "  line " + std::to_string(i);
    box.Items().SetLines(std::move(lines));
    // Events are processed before and after scrolling, so the view has laid out the million rows
    // before the last one is measured.
    QCoreApplication::processEvents();
    box.scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex last = box.model()->index(999'999, 0);
    const QRect shown = box.visualRect(last);
    // The last row must lie wholly inside the viewport at its 14-pixel height and must be hit at
    // its centre.
    EXPECT_TRUE(box.viewport()->rect().contains(shown));
    EXPECT_EQ(shown.height(), 14);
    EXPECT_EQ(box.indexAt(shown.center()), last);
    EXPECT_EQ(last.data().toString(), U("  line 999999"));
    box.hide();
}

TEST(LineListTest, EveryLineScrollsToItsEndButTrailingBlanksDoNotWiden) {
    EnsureApplication();
    LineListBox box(14, nullptr);
    box.resize(200, 100);
    box.show();
    // Reach is how far the content can be scrolled across: the scroll bar's maximum plus the
    // viewport width, taken after ten rounds of events so the new width has settled.
    const auto reach = [&box] {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        return box.horizontalScrollBar()->maximum() + box.viewport()->width();
    };
    const auto advance = [&box](const std::string& line) {
        return QFontMetrics(box.font()).horizontalAdvance(QString::fromStdString(line));
    };
    // Padded is "  short" followed by 200 blanks, so its full advance far exceeds that of the 60
    // w's. Reach covering wide but staying below padded shows that trailing blanks are left out of
    // the measure.
    const std::string padded = "  short" + std::string(200, ' ');
    const std::string wide = "  " + std::string(60, 'w');
    box.ShowText({padded, wide, "x"});
    EXPECT_GE(reach(), advance(wide));
    EXPECT_LT(reach(), advance(padded));
    const std::string wider = wide + std::string(40, 'm');
    box.Items().Append(wider);
    EXPECT_GE(reach(), advance(wider));
    // Replacing the text with padded alone shrinks the reach below wide, so the width is
    // recomputed for new text and not only grown.
    box.ShowText({padded});
    EXPECT_LT(reach(), advance(wide));
    box.hide();
}

TEST(LineListTest, TapeFontIsFixedPitch) {
    EnsureApplication();
    EXPECT_TRUE(QFontInfo(TapeFont()).fixedPitch());
}

TEST(LineListTest, TapeFontFamilyIsTheFirstPreferredFixedPitchOneElseAnyFixedPitchOne) {
    struct Case {
        const char* name;
        QStringList installed;
        QStringList fixed;
        QString chosen;
    };
    // The expected choices follow a preference order: Courier New, then Liberation Mono, then
    // DejaVu Sans Mono. A family that is not fixed-pitch is skipped, and names compare without
    // case. A name with a foundry suffix counts, and the first such name wins. Failing all of
    // these, the first fixed-pitch family is taken, and with none the result is empty.
    const Case cases[] = {
        {"Courier New first",
         {"DejaVu Sans Mono", "Liberation Mono", "Courier New"},
         {"DejaVu Sans Mono", "Liberation Mono", "Courier New"},
         "Courier New"},
        {"then Liberation Mono",
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"},
         {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"},
         "Liberation Mono"},
        {"then DejaVu Sans Mono",
         {"Noto Sans Mono", "DejaVu Sans Mono"},
         {"Noto Sans Mono", "DejaVu Sans Mono"},
         "DejaVu Sans Mono"},
        {"a preferred family that is not fixed-pitch is passed over",
         {"Courier New", "Liberation Mono"},
         {"Liberation Mono"},
         "Liberation Mono"},
        {"names compare without case", {"courier new"}, {"courier new"}, "courier new"},
        {"a family from several foundries",
         {"Liberation Mono [1ASC]", "Liberation Mono [GOOG]"},
         {"Liberation Mono [1ASC]", "Liberation Mono [GOOG]"},
         "Liberation Mono [1ASC]"},
        {"otherwise the first fixed-pitch family",
         {"Noto Sans Mono", "Unifont", "Hack"},
         {"Unifont", "Hack"},
         "Unifont"},
        {"none at all", {"Noto Sans Mono", "DejaVu Sans"}, {}, ""},
    };
    for (const Case& c : cases) {
        // The predicate answers from the case's own fixed list, so the choice is tested without
        // querying the fonts actually installed.
        const QString chosen = TapeFontFamily(
            c.installed, [&c](const QString& family) { return c.fixed.contains(family); });
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

// The ink of each pixel row of a list box's first line, in `font`, with rows of `row_height`
// pixels; the rows holding no ink are left out.
std::vector<long> InkRows(const QString& text, const QFont& font, int row_height) {
    LineListBox box(row_height, nullptr);
    box.setFont(font);
    // The width is the text's advance plus 100 pixels, so the line is never cut horizontally; four
    // rows of height hold the first line comfortably.
    box.resize(QFontMetrics(font).horizontalAdvance(text) + 100, 4 * row_height);
    // Items take Windows-1251 bytes, so the text is converted before it is appended.
    box.Items().Append(ToCp1251(text));
    const QRect row = box.visualRect(box.model()->index(0, 0));
    EXPECT_EQ(row.height(), row_height);
    const QImage image =
        box.viewport()->grab(row).toImage().convertToFormat(QImage::Format_Grayscale8);
    // A pixel's ink is its grey distance from the Base colour. A row of pure background sums to 0
    // and is dropped, so the vector starts at the first inked row, wherever the line sits.
    const int background = qGray(box.palette().color(QPalette::Base).rgb());
    std::vector<long> ink;
    for (int y = 0; y < image.height(); ++y) {
        long sum = 0;
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) sum += std::abs(line[x] - background);
        if (sum > 0) ink.push_back(sum);
    }
    return ink;
}

// Whether `text` in `font` loses ink in a row of the tape's height: drawn in a row three times
// as high, where nothing can be cut, it leaves the same ink row for row, only placed lower.
bool CutInTapeRow(const QString& text, const QFont& font) {
    // Drawn three rows high, nothing can be clipped. Because blank rows are dropped, the same
    // glyphs drawn lower still compare equal, and any difference means the short row lost or
    // changed pixels.
    const std::vector<long> uncut = InkRows(text, font, 3 * kTapeRowHeight);
    EXPECT_FALSE(uncut.empty());
    return InkRows(text, font, kTapeRowHeight) != uncut;
}

TEST(LineListTest, NoGlyphOfTheTapeFontIsCutByTheRow) {
    EnsureApplication();
    const QFont font = TapeFont();
    const std::string family = QFontInfo(font).family().toStdString();
    const QFontMetricsF metrics(font);
    // Ascent plus descent fitting the row is necessary but not enough. The drawn samples also
    // check Cyrillic letters with marks above, descenders, and the whole Windows-1251 repertoire.
    EXPECT_LE(metrics.ascent() + metrics.descent(), kTapeRowHeight) << family;
    EXPECT_FALSE(CutInTapeRow(U("  Щщурgpy"), font)) << family;
    EXPECT_FALSE(CutInTapeRow(U("  ЙЇЁ ФІСКАЛЬНИЙ ЧЕК |_"), font)) << family;
    EXPECT_FALSE(CutInTapeRow(Cp1251Repertoire(), font)) << family;
}

// Fitting the row must not shrink the tape out of reading: the preferred families fit it at
// 11 pixels (Courier New's 10 points are 13).
TEST(LineListTest, TapeFontInAPreferredFamilyIsReadable) {
    EnsureApplication();
    const QFont font = TapeFont();
    const QString family = QFontInfo(font).family();
    // Only the three preferred families are held to the 11-pixel minimum; with any fallback family
    // the test is skipped rather than failed.
    if (!QStringList{"Courier New", "Liberation Mono", "DejaVu Sans Mono"}.contains(family)) {
        GTEST_SKIP() << "no preferred family installed; the tape is in " << family.toStdString();
    }
    EXPECT_GE(font.pixelSize(), 11) << family.toStdString();
}

}  // namespace
}  // namespace tavrelo

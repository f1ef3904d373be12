#pragma once

#include <QFont>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

class QPaintDevice;
class QPrinter;

namespace tavrelo {

// Printing tape text: a fixed-pitch font, 40 columns to the width of the paper tape.
inline constexpr int kPrintColumns = 40;

// The printed lines of display lines (Windows-1251): each line on one printed line, its trailing
// blanks dropped (the tape's padding; the display and saved text keep them).
std::vector<QString> PrintedLines(const std::vector<std::string>& lines);

// The font the printed lines are drawn in on `device`: fixed pitch, 10 points, made smaller when
// 40 columns would not fit `page_width`, and smaller still when the widest of `printed` runs past
// the 40th column, so that it fits the width 40 columns take.
QFont TapePrintFont(const std::vector<QString>& printed, qreal page_width, QPaintDevice& device);

// Draws the lines on the printer's pages in TapePrintFont, as many lines to a page as fit.
// Returns the number of pages;
// FileError when the printer cannot be painted on (a PDF file that cannot be written).
int PaintTape(QPrinter& printer, const std::vector<std::string>& lines);

// The same pages written as a PDF file.
int WriteTapePdf(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace tavrelo

/*
 * Turns display lines into printed pages. PrintedLines converts each line and drops its trailing
 * blanks, TapePrintFont sizes a fixed-pitch font to fit, and PaintTape draws the lines from the
 * top down, starting a page when the current one is full. WriteTapePdf runs the same painting into
 * a high-resolution PDF printer.
 */
#include "app/tape_print.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "app/line_list.h"
#include "common/errors.h"
#include "platform/qt/qt_text.h"

namespace tavrelo {

namespace {

constexpr qreal kPointSize = 10;

}  // namespace

std::vector<QString> PrintedLines(const std::vector<std::string>& lines) {
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) {
        QString text = ToQString(line);
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char(' ')) --end;
        text.truncate(end);
        out.push_back(std::move(text));
    }
    return out;
}

QFont TapePrintFont(const std::vector<QString>& printed, qreal page_width, QPaintDevice& device) {
    QFont font = TapeFont();
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(kPointSize);
    const QFontMetricsF metrics(font, &device);
    // The width of 40 zeros stands for 40 columns; widest never drops below it.
    const qreal columns = metrics.horizontalAdvance(QString(kPrintColumns, QLatin1Char('0')));
    qreal widest = columns;
    for (const QString& text : printed) widest = std::max(widest, metrics.horizontalAdvance(text));
    const qreal room = std::min(columns, page_width);
    if (widest > room) font.setPointSizeF(kPointSize * room / widest);
    return font;
}

int PaintTape(QPrinter& printer, const std::vector<std::string>& lines) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw FileError("Cannot print to " + printer.outputFileName().toStdString());
    }
    const QRectF page(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const std::vector<QString> printed = PrintedLines(lines);
    const QFont font = TapePrintFont(printed, page.width(), printer);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const qreal height = std::max<qreal>(metrics.lineSpacing(), 1);
    // At least one line per page, even when a line is taller than the page.
    const int per_page = std::max(1, static_cast<int>(std::floor(page.height() / height)));

    int pages = 1;
    int on_page = 0;
    for (const QString& text : printed) {
        // The page break comes before drawing, so no empty page follows the last line; an empty
        // input still returns one page.
        if (on_page == per_page) {
            printer.newPage();
            ++pages;
            on_page = 0;
        }
        // The y is the baseline: the line's top plus the ascent.
        painter.drawText(QPointF(0, on_page * height + metrics.ascent()), text);
        ++on_page;
    }
    painter.end();
    return pages;
}

int WriteTapePdf(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path.string()));
    return PaintTape(printer, lines);
}

}  // namespace tavrelo

/*
 * Shows Windows-1251 lines in a resizable window built around a LineListBox with the tape font and
 * its find, copy and print functions, plus buttons to copy, save and close. SetLines passes the
 * lines to the box, which shows them from the first line. ShowOverParent centres the window over
 * its parent only when it is not already showing. The copy and save handlers run inside RunHandler
 * with the window's UiServices, which also asks for the file name and shows the failure message.
 */
#include "app/lines_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "app/window_geometry.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "platform/qt/qt_text.h"

namespace tavrelo {

LinesWindow::LinesWindow(UiServices& ui, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(ui) {
    setWindowTitle(title);
    setFont(LegacyFont());
    // Fourteen pixels is kTapeRowHeight, the row height TapeFont() sizes its font for by default.
    ListBox1 = new LineListBox(14, this);
    ListBox1->setFont(TapeFont());
    ListBox1->EnableTextFunctions(ui);
    CopyButton = new QPushButton(Ui("Копировать"), this);
    SaveButton = new QPushButton(Ui("Сохранить..."), this);
    Button1 = new QPushButton(Ui("Закрыть"), this);
    connect(CopyButton, &QPushButton::clicked, this,
            [this] { RunHandler(ui_, [this] { CopyLines(); }); });
    connect(SaveButton, &QPushButton::clicked, this,
            [this] { RunHandler(ui_, [this] { SaveText(); }); });
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    buttons->addWidget(CopyButton);
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    setMinimumSize(360, 180);
    resize(820, 420);
}

void LinesWindow::SetLines(std::vector<std::string> lines) { ListBox1->ShowText(std::move(lines)); }

void LinesWindow::ShowOverParent() {
    // Centring only a hidden window leaves a window the operator has moved where he put it on
    // later calls.
    if (!isVisible() && parentWidget() != nullptr) {
        // Made on the window system first, so that its frame counts.
        create();
        CenterOver(*this, *parentWidget());
    }
    show();
    raise();
    activateWindow();
}

void LinesWindow::CopyLines() {
    QString text;
    // LinesToPrint gives the selected lines when two or more are selected, otherwise all of them;
    // here each ends with '\n', unlike the CR LF of the saved file.
    for (const std::string& line : ListBox1->LinesToPrint()) text += ToQString(line) + '\n';
    QGuiApplication::clipboard()->setText(text);
}

void LinesWindow::SaveText() {
    const std::optional<std::filesystem::path> path = ui_.ChooseSaveFile("*.txt", "*.txt", "txt");
    if (!path) return;
    const std::filesystem::path target = WithDefaultSuffix(*path, "txt");
    try {
        WriteFileAtomically(target, JoinLines(ListBox1->Items().lines(), "\r\n"));
    } catch (const FileError&) {
        // The path's UTF-8 bytes are turned into Windows-1251 so that they join the Cp text of the
        // message.
        const std::u8string name = target.u8string();
        ui_.ShowMessage(Cp("Не удалось записать файл ") +
                        Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(name.data()),
                                                      name.size())) +
                        "!");
    }
}

}  // namespace tavrelo

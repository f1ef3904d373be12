/*
 * Provides the UiServices dialogs through Qt Widgets. Each dialog is built on the stack, shown
 * modally with exec over the active window, and read only when it is accepted; a cancel gives
 * nothing, false or an empty list. Texts come in through ToQString, and typed answers go back out
 * through ToCp1251.
 */
#include "platform/qt/qt_ui_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QThread>

#include "platform/qt/qt_text.h"

namespace tavrelo {

void QtUiServices::ShowMessage(std::string_view text) {
    // The title is the application's name and the box has no icon; exec returns only once the box
    // is closed.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// Runs the events already pending, repaints included, without waiting for more.
void QtUiServices::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtUiServices::Block(std::chrono::milliseconds duration) {
    // Sleeps the calling thread, and no events are handled meanwhile.
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

std::optional<std::filesystem::path> QtUiServices::ChooseSaveFile(std::string_view filter,
                                                                  std::string_view initial_name,
                                                                  std::string_view default_suffix) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is replaced without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(ToQString(filter));
    dialog.setDefaultSuffix(ToQString(default_suffix));
    dialog.selectFile(ToQString(initial_name));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // The chosen name becomes a path from its UTF-8 form and goes to WithDefaultSuffix with the
    // same suffix the dialog was given.
    return WithDefaultSuffix(std::filesystem::path(files.front().toStdString()),
                             std::string(default_suffix));
}

std::optional<std::filesystem::path> QtUiServices::ChooseOpenFile(std::string_view filter) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The catch-all "*" filter lets a file without the expected extension be picked.
    dialog.setNameFilters({ToQString(filter), QStringLiteral("*")});
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    // Built from UTF-16, unlike ChooseSaveFile, which builds its path from the UTF-8 form.
    return std::filesystem::path(files.front().toStdU16String());
}

namespace {

// The cancelling button's text, whether Qt's own translation is installed or not.
const QString& CancelText() {
    static const QString text = QString::fromUtf8("Отмена");
    return text;
}

}  // namespace

std::optional<std::string> QtUiServices::AskText(std::string_view title, std::string_view prompt,
                                                 std::string_view initial,
                                                 std::string_view accept) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(title));
    dialog.setLabelText(ToQString(prompt));
    dialog.setTextValue(ToQString(initial));
    dialog.setOkButtonText(ToQString(accept));
    dialog.setCancelButtonText(CancelText());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ToCp1251(dialog.textValue());
}

std::optional<UiServices::ChoiceAndText> QtUiServices::AskChoiceAndText(
    std::string_view title, std::string_view prompt, const std::vector<std::string>& items,
    std::string_view accept) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(title));
    auto* layout = new QFormLayout(&dialog);
    auto* choice = new QComboBox(&dialog);
    for (const std::string& item : items) choice->addItem(ToQString(item));
    auto* edit = new QLineEdit(&dialog);
    // The choice and the text field share one row, with the prompt below them.
    layout->addRow(choice, edit);
    layout->addRow(new QLabel(ToQString(prompt), &dialog));
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(ToQString(accept), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(CancelText(), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // Focus goes to the text field, so typing starts there.
    edit->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // currentIndex is -1 when `items` is empty.
    return ChoiceAndText{choice->currentIndex(), ToCp1251(edit->text())};
}

bool QtUiServices::Print(const std::function<void(QPrinter&)>& paint) {
    // paint runs only after the dialog is accepted, on the printer that the dialog set up.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    paint(printer);
    return true;
}

void QtUiServices::PrintPreview(const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    // Qt may ask for pages several times as the preview changes. The reference to paint stays
    // valid because exec returns before this function does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(*target); });
    dialog.exec();
}

std::vector<std::filesystem::path> QtUiServices::ChooseOpenFiles(std::string_view filter) {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({ToQString(filter), QStringLiteral("*")});
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::filesystem::path> paths;
    for (const QString& file : dialog.selectedFiles()) {
        // On cancel the list is empty, the same as when no file is chosen.
        paths.emplace_back(file.toStdU16String());
    }
    return paths;
}

}  // namespace tavrelo

/*
 * Shows a tape file read from disk, without the register. The window builds a TapeDisplay, places
 * its list and buttons at fixed positions, and adds the type selector and a close button. OpenFile
 * loads and renders the file into the display, the selector redraws it for another document type,
 * and the check button passes the file name as the check window's subject.
 */
#include "app/viewer_window.h"

#include "app/shown_tape.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "app/window_geometry.h"
#include "common/errors.h"
#include "platform/qt/qt_text.h"
#include "platform/xml/parse_response.h"
#include "tape/load_tape.h"
#include "tape/tape_render.h"

namespace tavrelo {

ViewerWindow::ViewerWindow(UiServices& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(ui), tape_(std::make_unique<TapeDisplay>(ui, *this)) {
    setWindowTitle(Ui("Просмотр файла ленты"));
    setFont(LegacyFont());
    setFixedSize(833, 638);

    ListBox2 = tape_->ListBox;
    ListBox2->setGeometry(0, 0, 473, 638);

    Label1 = new QLabel(Ui("Тип документа"), this);
    Label1->setGeometry(504, 16, 150, 16);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({Ui("Z-отчет"), Ui("Чек"), Ui("Чек+Z-отчет"), Ui("Внес./Изъят.")});
    ComboBox1->setCurrentIndex(kSelectAll);
    ComboBox1->setGeometry(504, 34, 145, 21);
    Label2 = new QLabel(this);
    Label2->setGeometry(504, 66, 313, 48);
    Label2->setWordWrap(true);

    const auto place = [](QPushButton* button, int x, int y, int w) {
        button->setGeometry(x, y, w, 25);
        return button;
    };
    SaveButton = place(tape_->SaveButton, 504, 130, 313);
    SaveXmlButton = place(tape_->SaveXmlButton, 504, 162, 313);
    JsonButton = place(tape_->JsonButton, 504, 210, 313);
    CsvButton = place(tape_->CsvButton, 504, 242, 313);
    AuditButton = place(tape_->AuditButton, 504, 290, 313);
    PrintButton = place(tape_->PrintButton, 504, 338, 313);
    PreviewButton = place(tape_->PreviewButton, 504, 370, 313);
    CloseButton = place(new QPushButton(Ui("Закрыть"), this), 665, 596, 152);

    // Connected after the initial index is set, so building the window renders nothing.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { Handle(&ViewerWindow::ComboBox1Change); });
    // TapeDisplay leaves this button unconnected; Audit itself returns while nothing is shown.
    connect(AuditButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::Audit); });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // The display and its buttons are made first; the keyboard goes through the window from the
    // top down all the same.
    QWidget* order[] = {ListBox2,  ComboBox1,   SaveButton,  SaveXmlButton, JsonButton,
                        CsvButton, AuditButton, PrintButton, PreviewButton, CloseButton};
    // Each widget is chained to the next, giving the tab order of the array.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    CenterOnScreen(*this);
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::Handle(void (ViewerWindow::*handler)()) {
    RunHandler(ui_, [this, handler] { (this->*handler)(); });
}

bool ViewerWindow::OpenFile(const std::filesystem::path& path) {
    LoadedTape tape;
    ShownTape display;
    TapeRenderOptions options;
    // The file is rendered for the type selected now.
    options.selector = ComboBox1->currentIndex();
    TapeRender render(options, display);
    try {
        LoadTape(XmlResponseReader(), path, /*keep_documents=*/true, render, tape);
    } catch (const FileError&) {
        ui_.ShowMessage(Cp("Не удалось прочитать файл ") + PathText(path) + "!");
        return false;
    } catch (const Error&) {
        ui_.ShowMessage(Cp("Непредвиденный сбой в структуре получаемой информации!\n") +
                        Cp("Файл ") + PathText(path) +
                        Cp(" не является контрольной лентой в формате XML."));
        return false;
    }
    // The window's state changes only after the load has succeeded, so a failed open keeps the
    // previous tape.
    file_ = path;
    Label2->setText(ToQString(PathText(path)));
    setWindowTitle(Ui("Просмотр файла ленты") + QStringLiteral(" - ") +
                   ToQString(PathText(path.filename())));
    tape_->Show(std::move(tape), std::move(display));
    return true;
}

void ViewerWindow::ComboBox1Change() {
    // file_ is empty until the first successful open.
    if (!file_.empty()) tape_->Render(ComboBox1->currentIndex());
}

void ViewerWindow::SaveText() { tape_->SaveText(); }

void ViewerWindow::SaveXml() { tape_->SaveXml(); }

void ViewerWindow::SaveJson() { tape_->SaveJson(); }

void ViewerWindow::SaveCsv() { tape_->SaveCsv(); }

// The check window's title shows the file's name without its folder.
void ViewerWindow::Audit() { tape_->Audit(ToQString(PathText(file_.filename()))); }

}  // namespace tavrelo

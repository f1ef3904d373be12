#include "app/viewer_window.h"

#include "app/shown_tape.h"
#include "app/tape_search.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "app/window_geometry.h"
#include "audit/tape_audit.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "export/csv_export.h"
#include "export/json_export.h"
#include "model/vocabulary.h"
#include "platform/qt/qt_text.h"
#include "platform/xml/parse_response.h"
#include "tape/load_tape.h"
#include "tape/tape_render.h"

namespace tavrelo {
namespace {

QPushButton* MakeButton(const char* text, QWidget* parent, int x, int y, int w) {
    auto* button = new QPushButton(Ui(text), parent);
    button->setGeometry(x, y, w, 25);
    return button;
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace

ViewerWindow::ViewerWindow(UiServices& ui, QWidget* parent) : QWidget(parent, Qt::Window), ui_(ui) {
    setWindowTitle(Ui("Просмотр файла ленты"));
    setFont(LegacyFont());
    setFixedSize(833, 638);

    ListBox2 = new LineListBox(14, this);
    ListBox2->setGeometry(0, 0, 473, 638);
    ListBox2->setFont(TapeFont());
    ListBox2->EnableTextFunctions(ui_);
    ListBox2->DocumentLocator = [this](long long di) {
        return FindDocumentRow(ShownDocumentNumbers(model_), ListBox2->Items().lines(), di);
    };

    Label1 = new QLabel(Ui("Тип документа"), this);
    Label1->setGeometry(504, 16, 150, 16);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({Ui("Z-отчет"), Ui("Чек"), Ui("Чек+Z-отчет"), Ui("Внес./Изъят.")});
    ComboBox1->setCurrentIndex(kSelectAll);
    ComboBox1->setGeometry(504, 34, 145, 21);
    Label2 = new QLabel(this);
    Label2->setGeometry(504, 66, 313, 48);
    Label2->setWordWrap(true);

    SaveButton = MakeButton("Сохранить", this, 504, 130, 313);
    SaveXmlButton = MakeButton("Сохранить XML...", this, 504, 162, 313);
    JsonButton = MakeButton("Экспорт в JSON...", this, 504, 210, 313);
    CsvButton = MakeButton("Экспорт в CSV...", this, 504, 242, 313);
    AuditButton = MakeButton("Проверка ленты", this, 504, 290, 313);
    PrintButton = MakeButton("Печать...", this, 504, 338, 313);
    PreviewButton = MakeButton("Просмотр печати...", this, 504, 370, 313);
    CloseButton = MakeButton("Закрыть", this, 665, 596, 152);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { Handle(&ViewerWindow::ComboBox1Change); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::SaveText); });
    connect(SaveXmlButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::SaveXml); });
    connect(JsonButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::SaveJson); });
    connect(CsvButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::SaveCsv); });
    connect(AuditButton, &QPushButton::clicked, this, [this] { Handle(&ViewerWindow::Audit); });
    connect(PrintButton, &QPushButton::clicked, ListBox2->PrintAction, &QAction::trigger);
    connect(PreviewButton, &QPushButton::clicked, ListBox2->PreviewAction, &QAction::trigger);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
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
    file_ = path;
    xml_ = std::move(tape.xml);
    model_ = std::move(tape.model);
    numbers_ = std::move(tape.numbers);
    Label2->setText(ToQString(PathText(path)));
    setWindowTitle(Ui("Просмотр файла ленты") + QStringLiteral(" - ") +
                   ToQString(PathText(path.filename())));
    ListBox2->ShowText(std::move(display.lines), std::move(display.documents));
    // The findings of the previous tape would read as this one's.
    if (audit_) audit_->hide();
    return true;
}

void ViewerWindow::Render() {
    // From the file's text again, as when it was opened: the display learns where each document
    // stands.
    rq model;
    control state;
    TapeRenderOptions options;
    options.selector = ComboBox1->currentIndex();
    ShownTape display;
    RenderTape(XmlResponseReader(), xml_, model, state, options, display);
    model_ = std::move(model);
    ListBox2->ShowText(std::move(display.lines), std::move(display.documents));
}

void ViewerWindow::ComboBox1Change() {
    if (!file_.empty()) Render();
}

void ViewerWindow::SaveAs(const char* suffix, const std::string& bytes) {
    const std::string pattern = std::string("*.") + suffix;
    const std::optional<std::filesystem::path> path = ui_.ChooseSaveFile(pattern, pattern, suffix);
    if (!path) return;
    const std::filesystem::path target = WithDefaultSuffix(*path, suffix);
    try {
        WriteFileAtomically(target, bytes);
    } catch (const FileError&) {
        ui_.ShowMessage(Cp("Не удалось записать файл ") + PathText(target) + "!");
    }
}

void ViewerWindow::SaveText() { SaveAs("txt", JoinLines(ListBox2->Items().lines(), "\r\n")); }

void ViewerWindow::SaveXml() { SaveAs("xml", xml_); }

void ViewerWindow::SaveJson() { SaveAs("json", ExportJson(model_, numbers_)); }

void ViewerWindow::SaveCsv() { SaveAs("csv", ExportCsv(model_, numbers_)); }

void ViewerWindow::Audit() {
    if (!audit_) audit_ = std::make_unique<LinesWindow>(ui_, Ui("Проверка ленты"), this);
    audit_->setWindowTitle(Ui("Проверка ленты") + QStringLiteral(" - ") +
                           ToQString(PathText(file_.filename())));
    audit_->SetLines(AuditReportLines(AuditTape(model_, numbers_)));
    audit_->ShowOverParent();
}

}  // namespace tavrelo

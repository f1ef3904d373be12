/*
 * Builds a tape list and its action buttons inside a host window, and keeps the shown response's
 * XML, documents and exact number texts together, so that every save, export and check works from
 * one tape. Show parses and renders a response, or takes one already rendered; Render redraws the
 * stored XML for another type; Clear empties all state. The button handlers act only while shown_
 * is set.
 */
#include "app/tape_display.h"

#include "app/tape_search.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "audit/tape_audit.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "export/csv_export.h"
#include "export/json_export.h"
#include "platform/xml/parse_response.h"
#include "tape/tape_render.h"

namespace tavrelo {

TapeDisplay::TapeDisplay(UiServices& ui, QWidget& window) : ui_(ui), window_(window) {
    ListBox = new LineListBox(14, &window);
    ListBox->setFont(TapeFont());
    ListBox->EnableTextFunctions(ui_);
    // Built from model_ at each call, so a jump uses the documents held now; the rows come from
    // the list's current lines.
    ListBox->DocumentLocator = [this](long long di) {
        return FindDocumentRow(ShownDocumentNumbers(model_), ListBox->Items().lines(), di);
    };
    // A null handler leaves the button unconnected: this constructor wires print and preview
    // itself, and the audit button is left to the host window.
    const auto button = [&](const char* text, void (TapeDisplay::*handler)()) {
        auto* made = new QPushButton(Ui(text), &window);
        if (handler != nullptr) {
            QObject::connect(made, &QPushButton::clicked, made, [this, handler] {
                // Errors escaping a handler go through RunHandler; the shown_ check keeps the
                // buttons inert until a response is shown.
                RunHandler(ui_, [this, handler] {
                    if (shown_) (this->*handler)();
                });
            });
        }
        return made;
    };
    SaveButton = button("Сохранить", &TapeDisplay::SaveText);
    SaveXmlButton = button("Сохранить XML...", &TapeDisplay::SaveXml);
    JsonButton = button("Экспорт в JSON...", &TapeDisplay::SaveJson);
    CsvButton = button("Экспорт в CSV...", &TapeDisplay::SaveCsv);
    AuditButton = button("Проверка ленты", nullptr);
    PrintButton = button("Печать...", nullptr);
    PreviewButton = button("Просмотр печати...", nullptr);
    // These forward to the list's own print actions, so they do not pass the shown_ check.
    QObject::connect(PrintButton, &QPushButton::clicked, ListBox->PrintAction, &QAction::trigger);
    QObject::connect(PreviewButton, &QPushButton::clicked, ListBox->PreviewAction,
                     &QAction::trigger);
}

TapeDisplay::~TapeDisplay() = default;

// RenderTape fills numbers through options.numbers; when it throws, no member has been assigned
// yet, so the display stays as it was.
void TapeDisplay::Show(std::string xml, int selector) {
    rq model;
    control state;
    ExactNumbers numbers;
    TapeRenderOptions options;
    options.selector = selector;
    options.numbers = &numbers;
    ShownTape display;
    RenderTape(XmlResponseReader(), xml, model, state, options, display);
    Show(LoadedTape{std::move(xml), std::move(model), std::move(numbers)}, std::move(display));
}

void TapeDisplay::Show(LoadedTape tape, ShownTape display) {
    xml_ = std::move(tape.xml);
    model_ = std::move(tape.model);
    numbers_ = std::move(tape.numbers);
    shown_ = true;
    ListBox->ShowText(std::move(display.lines), std::move(display.documents));
    // The findings of the previous tape would read as this one's.
    if (audit_) audit_->hide();
}

// Only the model and the lines change; the XML and the exact numbers from the last Show are kept,
// since no numbers pointer is given.
void TapeDisplay::Render(int selector) {
    if (!shown_) return;
    // From the response's text again, as when it was shown: the display learns where each
    // document stands.
    rq model;
    control state;
    TapeRenderOptions options;
    options.selector = selector;
    ShownTape display;
    RenderTape(XmlResponseReader(), xml_, model, state, options, display);
    model_ = std::move(model);
    ListBox->ShowText(std::move(display.lines), std::move(display.documents));
}

void TapeDisplay::Clear() {
    xml_.clear();
    model_ = rq();
    numbers_ = ExactNumbers();
    shown_ = false;
    ListBox->ShowText({});
    if (audit_) audit_->hide();
}

// The pattern serves as both filter and file name, as "*.csv"; a cancelled dialog writes nothing,
// and only a file error is reported here.
void TapeDisplay::SaveAs(const char* suffix, const std::string& bytes) {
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

// The lines are saved as the list holds them, trailing blanks included, joined with CR LF.
void TapeDisplay::SaveText() { SaveAs("txt", JoinLines(ListBox->Items().lines(), "\r\n")); }

void TapeDisplay::SaveXml() { SaveAs("xml", xml_); }

void TapeDisplay::SaveJson() { SaveAs("json", ExportJson(model_, numbers_)); }

void TapeDisplay::SaveCsv() { SaveAs("csv", ExportCsv(model_, numbers_)); }

void TapeDisplay::Audit(const QString& subject) {
    if (!shown_) return;
    // Made on the first check and reused afterwards; Show and Clear hide it.
    if (!audit_) audit_ = std::make_unique<LinesWindow>(ui_, Ui("Проверка ленты"), &window_);
    audit_->setWindowTitle(Ui("Проверка ленты") + QStringLiteral(" - ") + subject);
    audit_->SetLines(AuditReportLines(AuditTape(model_, numbers_)));
    audit_->ShowOverParent();
}

}  // namespace tavrelo

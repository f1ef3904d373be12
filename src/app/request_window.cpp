/*
 * Builds the request window and runs retrievals from it. One group requests by numbers and one by
 * dates. A hidden list box keeps the XML lines of the last retrieval, and a visible one shows the
 * rendered tape. Every button goes through Handle, which counts running handlers so that a close
 * asked for during one waits until it returns. RunRequest hides the window, shows the progress
 * window, runs one Retrieval step and renders its XML into ListBox2. ShowModal runs a local loop
 * that closeEvent ends, so closing only hides the window and keeps its retrieval.
 */
#include "app/request_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

#include "app/decimal_separator.h"
#include "app/paint_now.h"
#include "app/progress_window.h"
#include "app/shown_tape.h"
#include "app/tape_search.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "app/window_geometry.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/qt/qt_text.h"
#include "platform/xml/parse_response.h"
#include "retrieval/date_values.h"
#include "tape/tape_render.h"

namespace tavrelo {
namespace {

QLabel* MakeLabel(const char* text, QWidget* parent, int x, int y) {
    auto* label = new QLabel(Ui(text), parent);
    label->setGeometry(x, y, 150, 16);
    return label;
}

QLineEdit* MakeEdit(const QString& text, QWidget* parent, int x, int y, int w) {
    auto* edit = new QLineEdit(text, parent);
    edit->setGeometry(x, y, w, 21);
    return edit;
}

// The part of the mask after ';' sets the character shown in unfilled positions; MaskedText turns
// these back into spaces.
QLineEdit* MakeMaskedEdit(const char* mask, const char* hint, QWidget* parent, int x, int y,
                          int w) {
    auto* edit = MakeEdit({}, parent, x, y, w);
    edit->setInputMask(QString::fromLatin1(mask));
    edit->setToolTip(Ui(hint));
    return edit;
}

QPushButton* MakeButton(const char* text, QWidget* parent, int x, int y, int w) {
    auto* button = new QPushButton(Ui(text), parent);
    button->setGeometry(x, y, w, 25);
    return button;
}

void ReportWriteFailure(UiServices& ui, const std::filesystem::path& target) {
    // The name is taken as UTF-8 and converted to Windows-1251, the encoding the message text is
    // built in.
    const std::u8string name = target.u8string();
    ui.ShowMessage(
        Cp("Не удалось записать файл ") +
        Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())) +
        "!");
}

}  // namespace

// The retrieval's part for the windows: messages in boxes, the progress window, and a pump
// before every document so the program stays responsive.
class TForm53::Observer final : public RetrievalObserver {
  public:
    explicit Observer(TForm53& form) : form_(form) {}

    void ShowMessage(const std::string& text) override { form_.ui_.ShowMessage(text); }
    void RetrievalStarted() override {
        progress().show();
        progress().Repaint();
    }
    void DocumentStarting(int) override {
        progress().Repaint();
        form_.ui_.ProcessMessages();
    }
    void ProgressChanged(const std::string& text) override {
        progress().Label2->setText(ToQString(text));
        progress().Repaint();
    }

  private:
    // Dereferences progress_, so the progress window must be set before any retrieval reports
    // through this observer.
    TForm4& progress() { return *form_.progress_; }
    TForm53& form_;
};

TForm53::TForm53(UiServices& ui, Exchange& exchange, const std::filesystem::path& start_folder,
                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      ui_(ui),
      exchange_(exchange),
      start_folder_(start_folder),
      observer_(std::make_unique<Observer>(*this)) {
    setWindowTitle(Ui("Форма запроса и отображения данных"));
    setFont(LegacyFont());
    setFixedSize(833, 638);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // ListBox1 holds the XML lines of the last retrieval; it stays hidden behind ListBox2.
    ListBox1 = new LineListBox(14, this);
    ListBox1->setGeometry(0, 0, 473, 569);
    ListBox1->setVisible(false);
    ListBox2 = new LineListBox(14, this);
    ListBox2->setGeometry(0, 0, 473, 569);
    ListBox2->setFont(TapeFont());
    ListBox2->EnableTextFunctions(ui_);
    // Maps a document number to its row in the shown lines, using the numbers recorded at the last
    // render in shown_numbers_.
    ListBox2->DocumentLocator = [this](long long di) {
        return FindDocumentRow(shown_numbers_, ListBox2->Items().lines(), di);
    };
    // A separator goes into ListBox2's actions ahead of the Save XML action.
    auto* separator = new QAction(ListBox2);
    separator->setSeparator(true);
    ListBox2->addAction(separator);
    SaveXmlAction = new QAction(Ui("Сохранить XML..."), ListBox2);
    ListBox2->addAction(SaveXmlAction);
    connect(SaveXmlAction, &QAction::triggered, this, [this] { Handle(&TForm53::SaveXmlClick); });

    GroupBox1 = new QGroupBox(Ui("по номерам"), this);
    GroupBox1->setGeometry(488, 8, 337, 233);
    Label1 = MakeLabel("Тип документа", GroupBox1, 16, 24);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({Ui("Z-отчет"), Ui("Чек"), Ui("Чек+Z-отчет"), Ui("Внес./Изъят.")});
    ComboBox1->setGeometry(16, 42, 145, 21);
    Label4 = MakeLabel("Пароль", GroupBox1, 176, 24);
    Edit3 = MakeEdit(QStringLiteral("582039"), GroupBox1, 176, 42, 145);
    Label2 = MakeLabel("Начальный номер", GroupBox1, 16, 80);
    Edit1 = MakeEdit(QStringLiteral("1"), GroupBox1, 16, 98, 145);
    Label3 = MakeLabel("Конечный номер", GroupBox1, 176, 80);
    Edit2 = MakeEdit(QStringLiteral("1"), GroupBox1, 176, 98, 145);
    Button1 = MakeButton("Получить", GroupBox1, 121, 188, 95);

    GroupBox2 = new QGroupBox(Ui("по датам"), this);
    GroupBox2->setGeometry(488, 252, 337, 233);
    Label5 = MakeLabel("Начальная дата", GroupBox2, 16, 24);
    Edit4 = MakeMaskedEdit("99.99.99;_", "дд.мм.гг", GroupBox2, 16, 42, 145);
    Label7 = MakeLabel("Время", GroupBox2, 176, 24);
    Edit6 = MakeMaskedEdit("99:99;_", "чч:мм", GroupBox2, 176, 42, 80);
    Edit6->setText(QStringLiteral("00:00"));
    Label6 = MakeLabel("Конечная дата", GroupBox2, 16, 80);
    Edit5 = MakeMaskedEdit("99.99.99;_", "дд.мм.гг", GroupBox2, 16, 98, 145);
    Edit7 = MakeMaskedEdit("99:99;_", "чч:мм", GroupBox2, 176, 98, 80);
    Button4 = MakeButton("Получить", GroupBox2, 16, 188, 145);
    Button5 = MakeButton("Вернуть номера", GroupBox2, 176, 188, 145);

    Button3 = MakeButton("Сохранить", this, 488, 540, 160);
    Button2 = MakeButton("Закрыть", this, 665, 540, 160);

    connect(Button1, &QPushButton::clicked, this, [this] { Handle(&TForm53::Button1Click); });
    connect(Button4, &QPushButton::clicked, this, [this] { Handle(&TForm53::Button4Click); });
    connect(Button5, &QPushButton::clicked, this, [this] { Handle(&TForm53::Button5Click); });
    connect(Button3, &QPushButton::clicked, this, [this] { Handle(&TForm53::Button3Click); });
    connect(Button2, &QPushButton::clicked, this, [this] { Handle(&TForm53::Button2Click); });

    // eventFilter catches Enter in these edits and turns it into a click on the matching Get
    // button.
    for (QLineEdit* edit : {Edit1, Edit2, Edit4, Edit5, Edit6, Edit7})
        edit->installEventFilter(this);

    // FormCreate runs through RunHandler directly, not through Handle, so running_ does not count
    // it.
    RunHandler(ui_, [this] { FormCreate(); });
    // Connected after the creation's own selection, which is no operator's change.
    connect(ComboBox1, &QComboBox::editTextChanged, this,
            [this] { Handle(&TForm53::ComboBox1Change); });
    CenterOnScreen(*this);
}

TForm53::~TForm53() = default;

// running_ counts nested handlers, and RequestClose defers a close while any of them runs. The
// close is carried out here once the outermost handler returns. Example: Button1Click runs, events
// processed inside it start another Handle; running_ goes 1, 2, 1, 0, and close() happens only at
// 0.
void TForm53::Handle(void (TForm53::*handler)()) {
    ++running_;
    RunHandler(ui_, [this, handler] { (this->*handler)(); });
    --running_;
    if (running_ == 0 && close_requested_) {
        close_requested_ = false;
        close();
    }
}

// The combo box is editable, so its text can differ from the selected item; only an exact match
// counts. Example: index 1 with its text edited to "Че" gives -1.
int TForm53::ItemIndex() const {
    const int index = ComboBox1->currentIndex();
    if (index < 0 || ComboBox1->currentText() != ComboBox1->itemText(index)) return -1;
    return index;
}

// displayText shows unfilled mask positions as '_'. They become spaces, so "01.0_.24" reaches the
// retrieval as "01.0 .24", in Windows-1251.
std::string TForm53::MaskedText(const QLineEdit& edit) {
    QString text = edit.displayText();
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return ToCp1251(text);
}

void TForm53::ShowModal(QWidget* owner) {
    // The window hides itself while a request runs, and Qt blocks other windows only for a
    // visible modal window; so the owner is disabled for the whole modal call.
    const bool owner_was_enabled = owner && owner->isEnabled();
    if (owner) owner->setEnabled(false);
    // DialogExec runs the loop the way a dialog's own modal loop does; it ends only when
    // closeEvent calls exit.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modal_loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modal_loop_ = nullptr;
    hide();
    // The owner gets back its earlier enabled state, so an owner that was already disabled stays
    // disabled.
    if (owner) owner->setEnabled(owner_was_enabled);
}

void TForm53::RequestClose() {
    // A handler is still on the stack; Handle closes the window once the last one returns.
    if (running_ > 0) {
        close_requested_ = true;
    } else {
        close();
    }
}

bool TForm53::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter key presses are taken over; every other event goes to the base class.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
    // The button itself is clicked, so its handler runs with its checks; a masked edit that is
    // not filled would not even report Enter on its own.
    if (watched == Edit1 || watched == Edit2) {
        Button1->click();
        return true;
    }
    if (watched == Edit4 || watched == Edit5 || watched == Edit6 || watched == Edit7) {
        Button4->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The window is only hidden, and ShowModal's loop ends if one runs. The window and its retrieval
// are kept for the next ShowModal.
void TForm53::closeEvent(QCloseEvent* event) {
    event->accept();
    hide();
    if (modal_loop_) modal_loop_->exit();
}

void TForm53::FormCreate() {
    // Item 2 is the third entry of the list. The date and time edits start with defaults derived
    // from the current local time.
    ComboBox1->setCurrentIndex(2);
    SetDecimalSeparatorPoint();
    const DateTimeEdits defaults = DefaultDateTimeEdits(CurrentLocalDateTime());
    Edit5->setText(ToQString(defaults.end_date));
    Edit7->setText(ToQString(defaults.end_time));
    Edit4->setText(ToQString(defaults.start_date));
    Edit6->setText(ToQString(defaults.start_time));
}

Retrieval& TForm53::retrieval() {
    // Made at the first request: by then the main window has fixed the start folder.
    if (!retrieval_) {
        // The retrieval gets "temp.xml" in the start folder as its file.
        retrieval_ = std::make_unique<Retrieval>(exchange_, *observer_, start_folder_ / "temp.xml");
    }
    return *retrieval_;
}

// Runs one retrieval step with this window hidden and the progress window shown. Any exception
// from the step or the rendering ends the request with two error lines appended to ListBox2
// instead of going further. by_dates decides whether a failed check shows the date-order error
// line.
void TForm53::RunRequest(const std::function<RetrievalStep(Retrieval&)>& step, bool by_dates) {
    TForm4& progress = *progress_;
    bool retrieved = false;
    try {
        model_.clear();
        control_.clear();
        hide();
        progress.setWindowTitle(Ui("ВНИМАНИЕ!!!!"));
        progress.Label1->setText(Ui("ИДЁТ ЗАГРУЗКА ДАННЫХ...."));
        // Painted before the first request blocks the program for as long as the register
        // takes to answer.
        ShowPainted(progress);

        RetrievalStep result;
        try {
            result = step(retrieval());
        } catch (...) {
            TakeXmlLines();
            throw;
        }
        TakeXmlLines();
        if (result == RetrievalStep::kRan) {
            TapeRenderOptions options;
            // ItemIndex, which is -1 when the combo box text was edited, becomes the render's
            // selector.
            options.selector = ItemIndex();
            ShownTape display;
            RenderTape(XmlResponseReader(), retrieval().xml(), model_, control_, options, display);
            // These numbers are what DocumentLocator searches when the operator looks for a
            // document.
            shown_numbers_ = ShownDocumentNumbers(model_);
            ListBox2->ShowText(std::move(display.lines), std::move(display.documents));
            retrieved = retrieval().complete();
        } else if (result == RetrievalStep::kCheckFailed && by_dates) {
            shown_numbers_.clear();
            ListBox2->ShowText({DateCheckErrorLine()});
        }
        EndRequest();
    } catch (...) {
        // EndRequest runs on both paths, so the window comes back even after a failure. The error
        // lines are appended below whatever ListBox2 shows at that point.
        EndRequest();
        ListBox2->Items().Append(Cp("Непредвиденный сбой в структуре получаемой информации!"));
        ListBox2->Items().Append(Cp("Попробуйте выбрать другой диапазон номеров или дат!"));
        return;
    }
    // OnRetrieved is called outside the try, after the window is back, and only for a retrieval
    // that completed; an exception it throws is not caught here.
    if (retrieved && OnRetrieved) OnRetrieved(retrieval().xml());
}

void TForm53::TakeXmlLines() {
    // A retrieval leaves at least its two opening lines; after a failed check there are none to
    // take, and ListBox1 keeps those of the last retrieval.
    if (!retrieval().lines().empty()) ListBox1->Items().SetLines(retrieval().TakeLines());
}

void TForm53::EndRequest() {
    TForm4& progress = *progress_;
    // Clearing the status label keeps the next request from starting with the old progress text.
    progress.Label2->clear();
    progress.hide();
    show();
}

std::string TForm53::DateCheckErrorLine() {
    return Cp("РРО вернул ошибку:  конечная дата меньше начальной !");
}

void TForm53::Button1Click() {
    RunRequest(
        [this](Retrieval& r) {
            // The number texts go unchecked; the checks are left to CheckNumbersAndRetrieve,
            // together with the selected item.
            return r.CheckNumbersAndRetrieve(ToCp1251(Edit1->text()), ToCp1251(Edit2->text()),
                                             ItemIndex());
        },
        false);
}

void TForm53::Button4Click() {
    RunRequest(
        [this](Retrieval& r) {
            return r.RetrieveByDates(MaskedText(*Edit4), MaskedText(*Edit5), MaskedText(*Edit6),
                                     MaskedText(*Edit7),
                                     [this](const NumberRange& range) { StoreCheckRange(range); });
        },
        true);
}

void TForm53::Button5Click() {
    // Finds the number range for the dates without retrieving documents; a null result leaves the
    // edits unchanged.
    const std::optional<NumberRange> range = retrieval().ReturnNumbers(
        MaskedText(*Edit4), MaskedText(*Edit5), MaskedText(*Edit6), MaskedText(*Edit7));
    if (!range) return;
    StoreCheckRange(*range);
    // Example: a range of 15 to 42 writes "15" into Edit1 and "42" into Edit2, ready for a request
    // by numbers.
    Edit1->setText(ToQString(IntToText(range->first)));
    Edit2->setText(ToQString(IntToText(range->last)));
}

void TForm53::StoreCheckRange(const NumberRange& range) {
    model_.set_check_no_min(range.first);
    model_.set_check_no_max(range.last);
}

void TForm53::ComboBox1Change() {
    // Item 0 takes the Z-report range; every other item, including edited text (-1), takes the
    // check range.
    const bool zvits = ItemIndex() == 0;
    const int first = zvits ? model_.zvit_no_min() : model_.check_no_min();
    const int last = zvits ? model_.zvit_no_max() : model_.check_no_max();
    Edit1->setText(ToQString(IntToText(first)));
    Edit2->setText(ToQString(IntToText(last)));
}

void TForm53::Button3Click() {
    // The filter and file name are reset before each dialog, while DefaultExt keeps whatever value
    // it already holds.
    SaveDialog1.Filter = "*.txt";
    SaveDialog1.FileName = "*.txt";
    const std::optional<std::filesystem::path> path =
        ui_.ChooseSaveFile(SaveDialog1.Filter, SaveDialog1.FileName, SaveDialog1.DefaultExt);
    if (!path) return;
    const std::filesystem::path target = WithDefaultSuffix(*path, SaveDialog1.DefaultExt);
    try {
        // The shown tape lines are joined with CR LF and handed over as one text.
        WriteFileAtomically(target, JoinLines(ListBox2->Items().lines(), "\r\n"));
    } catch (const FileError&) {
        // The error's own text carries the name as the file system spells it (UTF-8), which a
        // message box in Windows-1251 would garble.
        ReportWriteFailure(ui_, target);
    }
}

// Goes through closeEvent, so the window is only hidden and ShowModal returns.
void TForm53::Button2Click() { close(); }

void TForm53::SaveXmlClick() {
    // Only a retrieval that ran to its end wrote "temp.xml"; the lines of one that broke off
    // are no XML document.
    if (!retrieval_ || !retrieval_->complete()) {
        ui_.ShowMessage(Cp("Нет полностью полученных данных для сохранения!"));
        return;
    }
    const std::optional<std::filesystem::path> path = ui_.ChooseSaveFile("*.xml", "*.xml", "xml");
    if (!path) return;
    const std::filesystem::path target = WithDefaultSuffix(*path, "xml");
    try {
        // The XML of the last complete retrieval is written as it stands, not the rendered tape.
        WriteFileAtomically(target, retrieval_->xml());
    } catch (const FileError&) {
        ReportWriteFailure(ui_, target);
    }
}

}  // namespace tavrelo

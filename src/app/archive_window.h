#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/line_list.h"
#include "app/tape_display.h"
#include "archive/archive.h"
#include "platform/archive/open_archive.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {

// The archive in the desktop program: the registers it holds, with the name line of their tape
// header, the period covered and the count of documents; the documents of a register chosen by
// numbers or by period and type, shown as `tavrelo-cli render --archive` renders them, in the
// viewer's display with its buttons; one search field for an amount, a receipt number or a word
// of an item name; the import of saved tapes, and the sync of the connected register. It works
// without a connection: only the sync needs one.
class ArchiveWindow : public QWidget {
  public:
    ArchiveWindow(UiServices& ui, archive::ArchiveOpenOptions open = {}, QWidget* parent = nullptr);
    ~ArchiveWindow() override;

    // Where the archive is and whether retrievals go into it: Tavrelo.ini's section Archive.
    QLabel* ArchiveLabel;              // the archive's place (a URI without its password)
    QPushButton* ChangeArchiveButton;  // "Другой архив..."
    QCheckBox* EnabledBox;  // "Сохранять полученные документы в архив"
    QTreeWidget* RegisterList;  // "ФН", "ЗН", "Название", "Период", "Документов"
    QLabel* StatusLabel;  // what the archive holds, or why it cannot be read

    QTabWidget* Tabs;
    // "Лента": the documents of the chosen register, as the request window asks for them.
    QWidget* TapeTab;
    QComboBox* TypeBox;  // "Z-отчет", "Чек", "Чек+Z-отчет", "Внес./Изъят."
    QGroupBox* NumbersBox;  // "по номерам"
    QLineEdit* FirstEdit;
    QLineEdit* LastEdit;
    QPushButton* ShowNumbersButton;  // "Показать"
    QGroupBox* DatesBox;             // "по датам"
    QLineEdit* StartDateEdit;        // dd.mm.yy
    QLineEdit* StartTimeEdit;        // hh:mm
    QLineEdit* EndDateEdit;
    QLineEdit* EndTimeEdit;
    QPushButton* ShowDatesButton;  // "Показать"
    // "Поиск"
    QWidget* SearchTab;
    QLineEdit* SearchEdit;
    QPushButton* SearchButton;  // "Найти"
    QLabel* SearchStatus;
    QTreeView* ResultsView;  // "Время", "Вид", "Номер", "Сумма"; a double click shows the text
    LineListBox* FoundTape;  // the tape text of the document double-clicked
    // "Обзор": the turnover of the chosen register and period (SetOverview).
    QWidget* OverviewTab;

    QPushButton* ImportButton;   // "Импорт файлов..."
    QPushButton* SyncButton;     // "Синхронизировать"
    QPushButton* RefreshButton;  // "Обновить"
    QPushButton* CloseButton;    // "Закрыть"

    // The display of the "Лента" tab and its buttons.
    TapeDisplay& Tape() { return *tape_; }

    // The archive at `target` (as OpenArchive takes it), `path` as Tavrelo.ini holds it
    // (Windows-1251) and whether retrievals are stored in it; opened for reading and listed.
    void SetArchive(const std::string& target, const std::string& path, bool enabled);
    // Opens the archive again and lists its registers, keeping the chosen one. An archive that
    // does not exist yet is listed empty; one that cannot be read is reported once.
    void Refresh();

    // "Синхронизировать" is enabled only while connected.
    void SetConnected(bool connected);

    // The operator's commands.
    void ShowByNumbers();
    void ShowByDates();
    void Search();
    // The tape text of the row of the results list in FoundTape.
    void ShowFound(int row);
    void ImportFiles();
    void Audit();
    void ChangeArchive();

    // Told when the operator chooses another archive path (Windows-1251; empty for the default)
    // or switches the storing of retrievals; Desktop writes Tavrelo.ini and calls SetArchive.
    std::function<void(const std::string& path)> OnArchivePathChosen;
    std::function<void(bool enabled)> OnEnabledChanged;
    // "Синхронизировать": Desktop syncs the connected register into the archive.
    std::function<void()> OnSync;

    // For the "Обзор" tab.
    // The archive as read (null while there is none); valid until the next Refresh.
    archive::Archive* OpenedArchive() { return archive_.get(); }
    // The register chosen in the list (its FN, Windows-1251).
    std::optional<std::string> ChosenRegister() const;
    // The period of the date and time edits as timestamps (yyyymmddhhmmss), from the start
    // minute's first second to the end minute's last; nothing while the edits hold none.
    std::optional<archive::Range> ChosenPeriod() const;
    // Told after the register or the period changed, and after every Refresh.
    std::function<void()> OnSelectionChanged;
    // Told before the archive read so far is let go (by Refresh, or when the window closes):
    // whatever holds OpenedArchive() lets it go here.
    std::function<void()> OnArchiveClosing;
    // Shows all documents of `period` (a day of the chart) in the "Лента" tab.
    void ShowPeriod(const archive::Range& period);
    // Shows the document `di` of the register `fn` (Windows-1251) in the "Лента" tab, all types.
    void ShowDocument(const std::string& fn, std::int64_t di);
    // Puts the overview widget into the "Обзор" tab; the tab takes it over.
    void SetOverview(QWidget* overview);

  protected:
    // The archive is let go while the window is closed (the SQLite file, a PostgreSQL
    // connection); showing the window again reads it anew (SetArchive).
    void closeEvent(QCloseEvent* event) override;

  private:
    void Handle(void (ArchiveWindow::*handler)());
    void ReleaseArchive();
    void RegisterChosen();
    // The chosen register's numbers and period into the edits.
    void ApplyRegisterDefaults();
    // The documents of the query in the chosen register shown in the "Лента" tab, rendered for
    // the type chosen; `subject` names them in the tape check's title.
    void ShowQuery(archive::DocumentQuery query, const QString& subject);
    std::string HeaderName(const archive::RegisterSummary& summary);
    // The XML of the documents `query` finds (none while there is no archive); false, with the
    // operator told, when the archive cannot be read.
    bool ReadDocuments(const archive::DocumentQuery& query, std::vector<std::string>& documents);
    void Notify();
    class FoundModel;

    UiServices& ui_;
    archive::ArchiveOpenOptions open_;
    std::string target_;
    std::string path_;  // as Tavrelo.ini holds it
    std::unique_ptr<archive::Archive> archive_;
    std::vector<archive::RegisterSummary> registers_;
    std::unique_ptr<TapeDisplay> tape_;
    FoundModel* found_;
    QString shown_subject_;  // what the "Лента" tab shows, for the tape check's title
    bool connected_ = false;
};

}  // namespace tavrelo

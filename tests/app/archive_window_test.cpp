// The archive in the desktop program: every retrieval of the request window kept, the archive
// window against an archive made by tavrelo-cli import (its text and exports the CLI's, byte for
// byte), its search and import, and the section Archive of Tavrelo.ini.
#include "app/archive_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/archive_overview.h"
#include "app/desktop.h"
#include "archive/archive.h"
#include "cli/cli_run.h"
#include "common/atomic_file.h"
#include "connected_desktop.h"
#include "platform/archive/open_archive.h"
#include "platform/qt/qt_text.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

namespace fs = std::filesystem;
using testing::EnsureApplication;
using testing::RecordingUi;
using testing::ScopedFolder;
using testing::U;

// The folder of the sample tapes and their expected renderings and exports.
const fs::path kData = TAVRELO_DATA_DIR;
// The fiscal number of the register in the sample tapes and in the emulator.
constexpr char kFn[] = "5555555555";
// The start of the message when storing into the archive fails; tests match it with rfind(prefix,
// 0), which checks that the message starts with it.
constexpr char kStoreFailure[] = "Не удалось сохранить документы в архив: ";

// Converts CP1251 display lines to UTF-8, each ended by a newline, so they compare with CLI output
// and files written in UTF-8.
std::string Utf8Lines(const std::vector<std::string>& cp1251) {
    std::string out;
    for (const std::string& line : cp1251) out += Cp1251ToUtf8(line) + "\n";
    return out;
}

// The registers of the archive at `target` and their document counts.
std::vector<std::pair<std::string, std::int64_t>> Held(const std::string& target) {
    std::vector<std::pair<std::string, std::int64_t>> held;
    // Opens the archive read-only; pairs come in the order Registers returns them.
    for (const auto& r : archive::OpenArchive(target, archive::OpenMode::kRead)->Registers()) {
        held.emplace_back(r.fn, r.documents);
    }
    return held;
}

// ---- Every retrieval is kept ----------------------------------------------------------------

class AutoArchiveTest : public testing::RequestWindowFixture {
  protected:
    std::string DefaultArchive() const {
        // The archive the desktop uses when the ini names none: tavrelo-archive.sqlite beside the
        // ini in the test folder.
        return (folder_.path() / "tavrelo-archive.sqlite").string();
    }
    void WriteIni(const std::string& archive_lines) {
        WriteFileAtomically(folder_.path() / "Tavrelo.ini",
                            "[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nID=\r\n"
                            "[Archive]\r\n" +
                                archive_lines);
    }
};

TEST_F(AutoArchiveTest, EveryCompleteRetrievalIsKeptOnce) {
    StartConnected();
    RequestNumbers("8", "10");
    EXPECT_TRUE(ui_.messages.empty());
    // The request for numbers 8 to 10 stores its three documents.
    EXPECT_EQ(Held(DefaultArchive()),
              (std::vector<std::pair<std::string, std::int64_t>>{{kFn, 3}}));
    // Again, and wider by dates: nothing twice.
    RequestNumbers("8", "10");
    // Dates 30.04.14 00:00 to 05.05.14 23:59 reach past document 10; the count goes from 3 to 5,
    // so the overlap with 8 to 10 is not stored twice.
    form().Edit4->setText(QStringLiteral("30.04.14"));
    form().Edit6->setText(QStringLiteral("00:00"));
    form().Edit5->setText(QStringLiteral("05.05.14"));
    form().Edit7->setText(QStringLiteral("23:59"));
    form().Button4->click();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(Held(DefaultArchive()),
              (std::vector<std::pair<std::string, std::int64_t>>{{kFn, 5}}));
    // Kept as the register sent them: the archive renders as the request window shows.
    const auto texts = archive::OpenArchive(DefaultArchive(), archive::OpenMode::kRead)->Texts({});
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].xml, server_->tape().documents()[0].text);
}

TEST_F(AutoArchiveTest, AnUnwritableArchiveIsToldOnceAndTheRequestStands) {
    // The parent folder does not exist, so the archive cannot be created there.
    const fs::path blocked = folder_.path() / "no-such-folder" / "archive.sqlite";
    WriteIni("Path=" + blocked.string() + "\r\n");
    StartConnected();
    RequestNumbers("8", "12");
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The one message starts with the store failure and names the blocked path.
    EXPECT_EQ(ui_.messages[0].rfind(kStoreFailure, 0), 0u) << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find(blocked.string()), std::string::npos);
    // The failed store leaves no file at the blocked path.
    EXPECT_FALSE(fs::exists(blocked));
    // The display, temp.xml and saving as ever.
    EXPECT_EQ(JoinLines(form().ListBox2->Items().lines(), "\r\n"),
              ReadFile(kData / "tape-8-12.all.txt"));
    EXPECT_EQ(ReadFile(folder_.path() / "temp.xml"),
              JoinLines(form().ListBox1->Items().lines(), "\r\n"));
    // save_answer is the path the recording UI returns from the next save dialog.
    ui_.save_answer = folder_.path() / "saved.txt";
    form().Button3->click();
    EXPECT_EQ(ReadFile(folder_.path() / "saved.txt"), ReadFile(kData / "tape-8-12.all.txt"));
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(desktop_->Form4().isVisible());
    // Across the request and the save, the store failure is still the only message.
    EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(AutoArchiveTest, AFileThatIsNoArchiveIsToldAndLeftAlone) {
    const std::string other = "not an archive, and not to be overwritten";
    // A file at the default path that is no archive: storing fails and the file keeps its bytes.
    WriteFileAtomically(folder_.path() / "tavrelo-archive.sqlite", other);
    StartConnected();
    RequestNumbers("8", "8");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].rfind(kStoreFailure, 0), 0u);
    EXPECT_EQ(ReadFile(folder_.path() / "tavrelo-archive.sqlite"), other);
}

TEST_F(AutoArchiveTest, DisabledNothingIsKeptAndFailedRequestsKeepNothing) {
    // With Enabled=0, a good request stores nothing and no archive file is made.
    WriteIni("Enabled=0\r\n");
    StartConnected();
    RequestNumbers("8", "12");
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_FALSE(fs::exists(DefaultArchive()));

    // With the archive on again, a request failing the number check and one with a malformed
    // number store nothing, and only the first gives a message.
    desktop_->Form3().SetArchiveEnabled(true);
    RequestNumbers("0", "5");   // a failed check
    RequestNumbers("8a", "9");  // the catch-all
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Началный номер должен быть >0!");
    EXPECT_FALSE(fs::exists(DefaultArchive()));
}

TEST_F(AutoArchiveTest, FetchedDocumentsAreThereAgainWithoutTheRegister) {
    StartConnected();
    RequestNumbers("8", "12");
    form().close();
    // Disconnected and with the emulator stopped, the window can only read the archive.
    desktop_->Form3().Button3Click();  // disconnect
    ASSERT_FALSE(desktop_->Form3().IsConnected());
    server_->Stop();

    desktop_->Form3().N47->trigger();
    ArchiveWindow* window = desktop_->Archive();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Sync needs a live connection, so its button is disabled.
    EXPECT_FALSE(window->SyncButton->isEnabled());
    ASSERT_EQ(window->RegisterList->topLevelItemCount(), 1);
    EXPECT_EQ(window->RegisterList->topLevelItem(0)->text(0), U(kFn));
    window->FirstEdit->setText(QStringLiteral("8"));
    window->LastEdit->setText(QStringLiteral("12"));
    window->ShowNumbersButton->click();
    EXPECT_EQ(JoinLines(window->Tape().ListBox->Items().lines(), "\r\n"),
              ReadFile(kData / "tape-8-12.all.txt"));
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(AutoArchiveTest, TheOverviewTabReadsThePeriodWhenInViewAndShowsAListedDocument) {
    StartConnected();
    RequestNumbers("8", "12");
    form().close();
    desktop_->Form3().N47->trigger();
    ArchiveWindow* window = desktop_->Archive();
    ASSERT_NE(window, nullptr);
    // The overview widget is a child of its tab, found by type.
    auto* overview = window->OverviewTab->findChild<ArchiveOverview*>();
    ASSERT_NE(overview, nullptr);
    window->StartDateEdit->setText(QStringLiteral("01.01.14"));
    window->EndDateEdit->setText(QStringLiteral("31.12.14"));
    window->ShowDatesButton->click();
    // A long period takes seconds to read: not before its tab is in view.
    EXPECT_TRUE(overview->SummaryLabel->text().isEmpty());
    // Bringing the tab into view starts the read; the summary then starts with the register's
    // fiscal number.
    window->Tabs->setCurrentWidget(window->OverviewTab);
    EXPECT_TRUE(overview->SummaryLabel->text().startsWith(U("ФН ") + U(kFn)))
        << overview->SummaryLabel->text().toStdString();
    ASSERT_FALSE(overview->Bars().empty());

    overview->ShowBarDocuments(0);
    ASSERT_GT(overview->DocumentList->topLevelItemCount(), 0);
    QTreeWidgetItem* listed = overview->DocumentList->topLevelItem(0);
    const std::int64_t di = listed->data(0, Qt::UserRole).toLongLong();
    // A double click on a listed row switches to the tape tab with the row's DI as both first and
    // last number, and renders it.
    Q_EMIT overview->DocumentList->itemDoubleClicked(listed, 0);
    EXPECT_EQ(window->Tabs->currentWidget(), window->TapeTab);
    EXPECT_EQ(window->FirstEdit->text(), QString::number(di));
    EXPECT_EQ(window->LastEdit->text(), QString::number(di));
    EXPECT_FALSE(window->Tape().ListBox->Items().lines().empty());
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(AutoArchiveTest, SyncFromTheWindowFetchesOnlyWhatTheArchiveLacks) {
    // The documents the register is asked for, by the emulator's log.
    std::mutex mutex;
    std::set<int> asked;
    RegisterOptions options;
    // The emulator logs each block request; the regex takes the third field after " B;" as the DI
    // asked for.
    options.log = [&](std::string_view line) {
        static const std::regex block(R"( B;\d;(\d+);\d+;)");
        std::match_results<std::string_view::const_iterator> match;
        if (std::regex_search(line.begin(), line.end(), match, block)) {
            // The mutex keeps the log callback and take_asked from touching the set at the same
            // time.
            const std::lock_guard lock(mutex);
            asked.insert(std::stoi(match[1].str()));
        }
    };
    const auto take_asked = [&] {
        // Returns what was collected so far and empties the set, both under the lock.
        const std::lock_guard lock(mutex);
        return std::exchange(asked, {});
    };
    StartConnected(options);
    RequestNumbers("8", "9");
    form().close();
    // Drops what the request asked, so only the sync's requests are counted.
    take_asked();
    desktop_->Form3().N47->trigger();
    ArchiveWindow& window = *desktop_->Archive();
    EXPECT_EQ(window.SyncButton->text(), U("Синхронизировать"));
    ASSERT_TRUE(window.SyncButton->isEnabled());

    int pumps_shown = 0;
    bool others_disabled = true;
    // Runs on each UI pump; while the waiting form is shown it counts the pumps, checks its title
    // and records whether the main form and the window stayed disabled.
    ui_.on_pump = [&] {
        if (!desktop_->Form4().isVisible()) return;
        ++pumps_shown;
        others_disabled = others_disabled && !desktop_->Form3().isEnabled() && !window.isEnabled();
        EXPECT_EQ(desktop_->Form4().windowTitle(), U("ВНИМАНИЕ!!!!"));
    };
    window.SyncButton->click();
    ui_.on_pump = nullptr;
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The request told the archive which register answers at this address: the sync goes on
    // from its last document without asking for one to learn it.
    EXPECT_EQ(ui_.messages[0],
              "Синхронизация с архивом завершена.\n"
              "ФН 5555555555: новых 3, уже в архиве 0, конфликтов 0");
    EXPECT_GT(pumps_shown, 0);
    EXPECT_TRUE(others_disabled);
    EXPECT_FALSE(desktop_->Form4().isVisible());
    EXPECT_TRUE(desktop_->Form3().isEnabled());
    EXPECT_TRUE(window.isEnabled());
    // Sync skips 8 and 9, already archived, and fetches up to 12; the register's count becomes 5.
    const std::set<int> first = take_asked();
    EXPECT_FALSE(first.contains(8));
    EXPECT_FALSE(first.contains(9));
    EXPECT_TRUE(first.contains(12));
    EXPECT_EQ(window.RegisterList->topLevelItem(0)->text(4), U("5"));

    // Right after, nothing that is archived is asked again.
    ui_.messages.clear();
    // A second sync asks for nothing at or below 12, the last archived number, and reports no new
    // documents.
    window.SyncButton->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].find("новых 0"), std::string::npos) << ui_.messages[0];
    for (const int di : take_asked()) EXPECT_GT(di, 12);

    // Disconnecting disables sync again.
    desktop_->Form3().Button3Click();  // disconnect
    EXPECT_FALSE(window.SyncButton->isEnabled());
}

TEST_F(AutoArchiveTest, ASyncCutByALostConnectionKeepsWhatCameAndSaysSo) {
    RegisterOptions options;
    // The emulator closes the connection at its eighth request, part way through the documents.
    options.faults.close_at_request = 8;  // amid the documents
    StartConnected(options);
    desktop_->Form3().N47->trigger();
    ArchiveWindow& window = *desktop_->Archive();
    window.SyncButton->click();
    // As a request by numbers meets it: the loss, the second failed exchange, then the sum.
    ASSERT_EQ(ui_.messages.size(), 3u);
    EXPECT_EQ(ui_.messages[0], "Ошибка! Потеряно соединение TCP/IP!");
    EXPECT_EQ(ui_.messages[1].rfind("Ошибка! ЕККА вернул код ошибки!", 0), 0u);
    EXPECT_EQ(ui_.messages[2].rfind("Синхронизация с архивом прервана.", 0), 0u) << ui_.messages[2];
    EXPECT_FALSE(desktop_->Form3().IsConnected());
    EXPECT_FALSE(window.SyncButton->isEnabled());
    EXPECT_TRUE(desktop_->Form3().isEnabled());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(desktop_->Form4().isVisible());
    // What came before the cut is kept, and listed.
    const auto held = Held(DefaultArchive());
    ASSERT_EQ(held.size(), 1u);
    EXPECT_GT(held[0].second, 0);
    EXPECT_LT(held[0].second, 5);
    EXPECT_NE(ui_.messages[2].find("новых " + std::to_string(held[0].second)), std::string::npos)
        << ui_.messages[2];
    ASSERT_EQ(window.RegisterList->topLevelItemCount(), 1);
    EXPECT_EQ(window.RegisterList->topLevelItem(0)->text(4), QString::number(held[0].second));
}

// ---- The archive window ---------------------------------------------------------------------

class ArchiveWindowTest : public ::testing::Test {
  protected:
    // Each test gets a folder named after it; messages raised by activation are cleared so each
    // test counts only its own.
    ArchiveWindowTest()
        : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
          target_((folder_.path() / "tavrelo-archive.sqlite").string()) {
        EnsureApplication();
        desktop_ = std::make_unique<Desktop>(ui_);
        desktop_->Form3().FormActivate();
        ui_.messages.clear();
    }

    CliOutcome Cli(const std::vector<std::string>& args) {
        // Runs the CLI with the test folder as its working folder, so relative names such as
        // cli.txt land there.
        return RunCli(TAVRELO_CLI, folder_.path(), args);
    }
    // The two sample tapes in the archive, imported by the command line.
    void ImportSamples() {
        const CliOutcome imported =
            Cli({"import", (kData / "tape-8-12.xml").string(), (kData / "tape-20-29.xml").string(),
                 "--archive", target_});
        ASSERT_EQ(imported.status, 0) << imported.err;
    }
    ArchiveWindow& Open() {
        // N47 is the menu action that opens the archive window; the desktop then hands out the
        // window.
        desktop_->Form3().N47->trigger();
        ArchiveWindow* window = desktop_->Archive();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    std::string Saved(QPushButton* button, const std::string& name) {
        // Sets the save dialog's answer, clicks the export button, then reads back the file it
        // wrote.
        ui_.save_answer = folder_.path() / name;
        button->click();
        return ReadFile(folder_.path() / name);
    }

    ScopedFolder folder_;
    std::string target_;
    RecordingUi ui_;
    std::unique_ptr<Desktop> desktop_;
};

TEST_F(ArchiveWindowTest, ListsTheRegistersWithTheirNameLinePeriodAndCount) {
    ImportSamples();
    ArchiveWindow& window = Open();
    EXPECT_EQ(desktop_->Form3().N47->text(), U("Архив..."));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ui_.messages.empty());
    QTreeWidget& list = *window.RegisterList;
    ASSERT_EQ(list.topLevelItemCount(), 1);
    const QTreeWidgetItem& item = *list.topLevelItem(0);
    // 15 documents: 5 from the 8 to 12 tape and 10 from the 20 to 29 tape; the first and last
    // numbers 8 and 29 are offered.
    EXPECT_EQ(item.text(0), U(kFn));
    EXPECT_EQ(item.text(1), U("402400089"));
    EXPECT_EQ(item.text(2), U("ДП \"Компанія KERVA\""));
    EXPECT_TRUE(item.text(3).startsWith(U("30.04.2014 14:42 - ")));
    EXPECT_EQ(item.text(4), U("15"));
    EXPECT_TRUE(item.isSelected());
    EXPECT_EQ(window.ChosenRegister(), std::string(kFn));
    // The register's numbers are offered.
    EXPECT_EQ(window.FirstEdit->text(), U("8"));
    EXPECT_EQ(window.LastEdit->text(), U("29"));
    EXPECT_EQ(window.Tabs->count(), 3);
    EXPECT_EQ(window.Tabs->tabText(2), U("Обзор"));
}

TEST_F(ArchiveWindowTest, ShowsExactlyWhatTheCliRendersFromTheArchive) {
    ImportSamples();
    ArchiveWindow& window = Open();
    const struct {
        // The TypeBox index paired with the CLI's --type; index 2 goes with no --type at all.
        int type;
        const char* first;  // numbers, or dates "dd.mm.yy hh:mm"
        const char* last;
        std::vector<std::string> cli;
    } cases[] = {
        {2, "8", "12", {"--numbers", "8", "12"}},
        {0, "52", "53", {"--numbers", "52", "53", "--type", "z"}},
        {3, "20", "29", {"--numbers", "20", "29", "--type", "cash"}},
        {1,
         "01.06.14 00:00",
         "03.06.14 23:59",
         {"--dates", "01.06.14 00:00", "03.06.14 23:59", "--type", "check"}},
        {2, "30.04.14 14:43", "01.06.14 10:20", {"--dates", "30.04.14 14:43", "01.06.14 10:20"}},
        {2, "100", "200", {"--numbers", "100", "200"}},  // nothing there
    };
    for (const auto& c : cases) {
        window.TypeBox->setCurrentIndex(c.type);
        const QString first = U(c.first);
        // A dot marks a date case: the first 8 characters are dd.mm.yy and from position 9 on is
        // hh:mm.
        if (first.contains(QLatin1Char('.'))) {
            window.StartDateEdit->setText(first.left(8));
            window.StartTimeEdit->setText(first.mid(9));
            window.EndDateEdit->setText(U(c.last).left(8));
            window.EndTimeEdit->setText(U(c.last).mid(9));
            window.ShowDatesButton->click();
        } else {
            window.FirstEdit->setText(first);
            window.LastEdit->setText(U(c.last));
            window.ShowNumbersButton->click();
        }
        std::vector<std::string> args = {"render", "--archive", target_, "--output", "cli.txt"};
        args.insert(args.end(), c.cli.begin(), c.cli.end());
        const CliOutcome rendered = Cli(args);
        ASSERT_EQ(rendered.status, 0) << rendered.err;
        // The saved file of the window's tape must equal the CLI's rendering byte for byte.
        const std::string shown = Saved(window.Tape().SaveButton, "window.txt");
        EXPECT_EQ(shown, ReadFile(folder_.path() / "cli.txt")) << c.first;
        EXPECT_GT(shown.size(), 30u);
    }
    // The last case, numbers 100 to 200, finds nothing, so the list holds only the no-data line in
    // CP1251.
    EXPECT_EQ(JoinLines(window.Tape().ListBox->Items().lines(), "\r\n"),
              Utf8ToCp1251("Запрашиваемые данные отсутствуют!\r\n"));
    EXPECT_TRUE(ui_.messages.empty());

    // The request window's checks.
    window.FirstEdit->setText(QStringLiteral("0"));
    window.ShowNumbersButton->click();
    window.FirstEdit->setText(QStringLiteral("9"));
    window.LastEdit->setText(QStringLiteral("8"));
    window.ShowNumbersButton->click();
    window.StartDateEdit->setText(QStringLiteral("02.05.14"));
    window.EndDateEdit->setText(QStringLiteral("01.05.14"));
    window.ShowDatesButton->click();
    EXPECT_EQ(ui_.messages,
              (std::vector<std::string>{"Началный номер должен быть >0!",
                                        "Конечный номер должен быть не меньше начального!",
                                        "Конечная дата должна быть не меньше начальной!"}));
}

TEST_F(ArchiveWindowTest, ExportsAreTheCliExportsOfTheDocumentsShown) {
    ImportSamples();
    ArchiveWindow& window = Open();
    window.FirstEdit->setText(QStringLiteral("20"));
    window.LastEdit->setText(QStringLiteral("29"));
    window.ShowNumbersButton->click();
    // The XML export of documents 20 to 29 is byte for byte the sample tape they were imported
    // from.
    const std::string xml = Saved(window.Tape().SaveXmlButton, "shown.xml");
    // The documents as the register sent them, in a response of their own.
    EXPECT_EQ(xml, ReadFile(kData / "tape-20-29.xml"));
    for (const char* format : {"json", "csv"}) {
        const std::string name = std::string("cli.") + format;
        // Exports the saved XML with the CLI, then compares the window's JSON and CSV to both the
        // CLI's output and the stored expected files.
        const CliOutcome exported =
            Cli({"export", "shown.xml", "--format", format, "--output", name});
        ASSERT_EQ(exported.status, 0) << exported.err;
        QPushButton* button =
            std::string(format) == "json" ? window.Tape().JsonButton : window.Tape().CsvButton;
        const std::string saved = Saved(button, std::string("window.") + format);
        EXPECT_EQ(saved, ReadFile(folder_.path() / name)) << format;
        EXPECT_EQ(saved, ReadFile(kData / (std::string("tape-20-29.") + format))) << format;
    }
    // The audit window of the shown tape must list the stored audit text of the 20 to 29 tape.
    window.Tape().AuditButton->click();
    ASSERT_NE(window.Tape().AuditWindow(), nullptr);
    EXPECT_TRUE(window.Tape().AuditWindow()->windowTitle().startsWith(U("Проверка ленты - ФН ")));
    EXPECT_EQ(Utf8Lines(window.Tape().AuditWindow()->ListBox1->Items().lines()),
              ReadFile(fs::path(TAVRELO_TEST_DATA_DIR) / "audit" / "tape-20-29.audit.txt"));
    window.Tape().AuditWindow()->close();
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ArchiveWindowTest, SearchFindsByAmountReceiptAndWordAndShowsTheDocument) {
    ImportSamples();
    ArchiveWindow& window = Open();
    // Joins the cells of each result row with |, for comparing rows as strings.
    const auto rows = [&] {
        std::vector<std::string> out;
        QAbstractItemModel& model = *window.ResultsView->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            std::string row;
            for (int c = 0; c < model.columnCount(); ++c) {
                row += (c ? "|" : "") + model.index(r, c).data().toString().toStdString();
            }
            out.push_back(row);
        }
        return out;
    };
    const std::string receipt_138 = "30.04.2014 14:42:00|Чек|138|12.00";
    // Amounts with a dot, with a comma and spaces, a receipt number and a word all find receipt
    // 138; the 12.50 case finds a cancelled receipt, so the test only needs some of the rows it
    // names.
    const struct {
        const char* typed;
        std::vector<std::string> some;
    } cases[] = {
        {"12.00", {receipt_138}},
        {" 12,00 ", {receipt_138}},
        {"138", {receipt_138}},
        {"ХЛІБ", {receipt_138}},
        {"254.40", {"01.06.2014 10:15:00|Чек|201|254.40"}},
        {"12.50", {"01.06.2014 10:35:00|Чек (аннулирован)|204|12.50"}},
    };
    for (const auto& c : cases) {
        window.SearchEdit->setText(U(c.typed));
        window.SearchButton->click();
        EXPECT_EQ(window.Tabs->currentWidget(), window.SearchTab);
        const std::vector<std::string> found = rows();
        for (const std::string& row : c.some) {
            EXPECT_NE(std::find(found.begin(), found.end(), row), found.end())
                << c.typed << " finds no " << row;
        }
    }
    EXPECT_EQ(window.ResultsView->model()->headerData(3, Qt::Horizontal).toString(), U("Сумма"));
    window.SearchEdit->setText(U("ничего такого"));
    window.SearchButton->click();
    EXPECT_EQ(window.ResultsView->model()->rowCount(), 0);
    EXPECT_EQ(window.SearchStatus->text(), U("Ничего не найдено."));

    // A double click shows the document's tape text, as search --render shows it.
    window.SearchEdit->setText(QStringLiteral("138"));
    window.SearchButton->click();
    const std::vector<std::string> found = rows();
    const auto at = std::find(found.begin(), found.end(), receipt_138);
    ASSERT_NE(at, found.end());
    const int row = static_cast<int>(at - found.begin());
    // A double click on column 1 of the found row renders that document as search --render does.
    emit window.ResultsView->doubleClicked(window.ResultsView->model()->index(row, 1));
    const CliOutcome cli = Cli({"search", "--archive", target_, "--receipt", "138", "--render"});
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(Utf8Lines(window.FoundTape->Items().lines()), cli.out);
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ArchiveWindowTest, ImportsSavedTapesWithASummary) {
    ArchiveWindow& window = Open();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(window.RegisterList->topLevelItemCount(), 0);
    EXPECT_EQ(window.StatusLabel->text(), U("В архиве пока нет документов."));
    // Opening the window and finding no documents must not create the archive file.
    EXPECT_FALSE(fs::exists(target_));  // looking makes no archive

    const fs::path malformed = fs::path(TAVRELO_TEST_DATA_DIR) / "cli" / "malformed.xml";
    // The open dialog returns three files: a good tape, a malformed one and a missing one; the
    // summary reports the first as imported and the other two apart.
    ui_.open_answers = {kData / "tape-8-12.xml", malformed, folder_.path() / "missing.xml"};
    window.ImportButton->click();
    EXPECT_EQ(ui_.open_filters.back(), "*.xml");
    ASSERT_EQ(ui_.messages.size(), 1u);
    const std::string& summary = ui_.messages[0];
    EXPECT_NE(summary.find("ФН 5555555555: новых 5, уже в архиве 0, конфликтов 0"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("Не импортированы:\n" + malformed.string() + ": "), std::string::npos)
        << summary;
    EXPECT_NE(
        summary.find((folder_.path() / "missing.xml").string() + ": не удалось прочитать файл"),
        std::string::npos);
    ASSERT_EQ(window.RegisterList->topLevelItemCount(), 1);
    EXPECT_EQ(window.RegisterList->topLevelItem(0)->text(4), U("5"));

    // Again, and a file that differs from the archive: nothing twice, the conflict kept aside.
    std::string changed = ReadFile(kData / "tape-8-12.xml");
    // Changes one amount so one document of the copy differs: the original tape counts 5 already
    // archived, the copy 4 more and 1 conflict, hence 9 and 1.
    changed.replace(changed.find("SM=\"1200\""), 9, "SM=\"1300\"");
    WriteFileAtomically(folder_.path() / "changed.xml", changed);
    ui_.open_answers = {kData / "tape-8-12.xml", folder_.path() / "changed.xml"};
    ui_.messages.clear();
    window.ImportButton->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].find("ФН 5555555555: новых 0, уже в архиве 9, конфликтов 1"),
              std::string::npos)
        << ui_.messages[0];
    EXPECT_EQ(archive::OpenArchive(target_, archive::OpenMode::kRead)->Conflicts().size(), 1u);

    // Cancelled: nothing.
    ui_.open_answers.clear();
    ui_.messages.clear();
    window.ImportButton->click();
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ArchiveWindowTest, AnArchiveThatCannotBeReadIsToldOnce) {
    // A file that is no archive: one message on opening, an empty list, the no-data line for a
    // request, and the file untouched.
    WriteFileAtomically(target_, "no archive here");
    ArchiveWindow& window = Open();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].rfind("Не удалось открыть архив: ", 0), 0u) << ui_.messages[0];
    EXPECT_EQ(window.RegisterList->topLevelItemCount(), 0);
    window.ShowNumbersButton->click();
    EXPECT_EQ(Utf8Lines(window.Tape().ListBox->Items().lines()),
              "Запрашиваемые данные отсутствуют!\n");
    EXPECT_EQ(ReadFile(target_), "no archive here");
}

TEST_F(ArchiveWindowTest, TheOverviewHasTheChosenRegisterAndPeriodAndShowsADay) {
    ImportSamples();
    ArchiveWindow& window = Open();
    int told = 0;
    int released = 0;
    // `told` counts selection changes; `released` counts closings of the archive, which must still
    // be open when the closing is told.
    window.OnSelectionChanged = [&] { ++told; };
    window.OnArchiveClosing = [&] {
        EXPECT_NE(window.OpenedArchive(), nullptr);
        ++released;
    };
    ASSERT_NE(window.OpenedArchive(), nullptr);
    EXPECT_EQ(window.ChosenRegister(), std::string(kFn));
    // The month before the register's last document (03.06.2014 18:00), as the request window
    // offers the month before today.
    ASSERT_TRUE(window.ChosenPeriod());
    // From the first day of the month before the last document to the end of that document's
    // minute: 03.06.2014 18:00 gives 20140603180059.
    EXPECT_EQ(window.ChosenPeriod()->first, 20140501000000);
    EXPECT_EQ(window.ChosenPeriod()->last, 20140603180059);
    auto* overview = new QLabel(QStringLiteral("overview"));
    // SetOverview places the given widget in the overview tab.
    window.SetOverview(overview);
    EXPECT_EQ(overview->parentWidget(), window.OverviewTab);

    // Showing a period counts as one selection change, switches to the tape tab and fills the date
    // and time fields from it.
    window.ShowPeriod({20140601000000, 20140601235959});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(window.Tabs->currentWidget(), window.TapeTab);
    EXPECT_EQ(window.StartDateEdit->text(), QStringLiteral("01.06.14"));
    EXPECT_EQ(window.EndTimeEdit->text(), QStringLiteral("23:59"));
    const CliOutcome cli = Cli({"render", "--archive", target_, "--dates", "01.06.14 00:00",
                                "01.06.14 23:59", "--output", "cli.txt"});
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(JoinLines(window.Tape().ListBox->Items().lines(), "\r\n"),
              ReadFile(folder_.path() / "cli.txt"));
    // Refresh tells a selection change and lets the archive go once.
    window.RefreshButton->click();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(released, 1);

    // A document the overview lists, by its register and DI.
    window.TypeBox->setCurrentIndex(0);
    window.ShowDocument(kFn, 9);
    const CliOutcome one =
        Cli({"render", "--archive", target_, "--numbers", "9", "9", "--output", "cli.txt"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(JoinLines(window.Tape().ListBox->Items().lines(), "\r\n"),
              ReadFile(folder_.path() / "cli.txt"));

    // Closed, the window lets the archive go; opened again, it reads it anew.
    window.close();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(window.OpenedArchive(), nullptr);
    Open();
    EXPECT_NE(window.OpenedArchive(), nullptr);
    EXPECT_EQ(window.ChosenRegister(), std::string(kFn));
}

// ---- Section Archive of Tavrelo.ini ---------------------------------------------------------

class ArchiveIniTest : public ::testing::Test {
  protected:
    ArchiveIniTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        EnsureApplication();
    }
    fs::path Ini() const { return folder_.path() / "Tavrelo.ini"; }

    ScopedFolder folder_;
    RecordingUi ui_;
};

TEST_F(ArchiveIniTest, DefaultsWithoutTheSectionAndNothingWrittenForThem) {
    // Without an Archive section the defaults apply, and closing adds only the Property section,
    // nothing for the archive.
    WriteFileAtomically(Ini(), "[Connection]\r\nIPAddres=10.1.1.1\r\n");
    Desktop desktop(ui_);
    desktop.Form3().FormActivate();
    EXPECT_EQ(desktop.Form3().ArchivePath, "tavrelo-archive.sqlite");
    EXPECT_TRUE(desktop.Form3().ArchiveEnabled);
    EXPECT_EQ(desktop.Form3().ArchiveTarget(),
              (folder_.path() / "tavrelo-archive.sqlite").string());
    desktop.Form3().close();
    EXPECT_EQ(ReadFile(Ini()), "[Connection]\r\nIPAddres=10.1.1.1\r\n[Property]\r\nID=\r\n");
}

TEST_F(ArchiveIniTest, ValuesAreReadAndWrittenBackLeavingTheRestAlone) {
    // Section and key names differ in case from the written ones; a relative path goes under the
    // ini's folder, an absolute path or a URI stands as it is, " 0 " reads as off, and an empty
    // path with "yes" gives the default target, on.
    const struct {
        const char* path;
        const char* enabled;
        std::string target;
        bool on;
    } cases[] = {
        {"archive/shop.sqlite", "1", (folder_.path() / "archive/shop.sqlite").string(), true},
        {"/var/lib/tavrelo/a.sqlite", "0", "/var/lib/tavrelo/a.sqlite", false},
        {"postgresql://shop@db.example/archive?sslmode=require", " 0 ",
         "postgresql://shop@db.example/archive?sslmode=require", false},
        {"", "yes", (folder_.path() / "tavrelo-archive.sqlite").string(), true},
    };
    for (const auto& c : cases) {
        // A comment line and another section come before [archive], to be left in place.
        const std::string rest = "; kept\r\n[Other]\r\nA=1\r\n";
        WriteFileAtomically(
            Ini(), rest + "[archive]\r\npath=" + c.path + "\r\nENABLED=" + c.enabled + "\r\n");
        Desktop desktop(ui_);
        TForm3& main = desktop.Form3();
        main.FormActivate();
        EXPECT_EQ(main.ArchiveTarget(), c.target) << c.path;
        EXPECT_EQ(main.ArchiveEnabled, c.on) << c.path;
    }

    // Changed in the archive window: written at once, in place, the rest of the file as it was.
    WriteFileAtomically(Ini(), "; kept\r\n[Other]\r\nA=1\r\n");
    {
        Desktop desktop(ui_);
        desktop.Form3().FormActivate();
        desktop.Form3().N47->trigger();
        ArchiveWindow& window = *desktop.Archive();
        EXPECT_TRUE(window.EnabledBox->isChecked());
        // Unticking the box turns the archive off at once.
        window.EnabledBox->click();
        EXPECT_FALSE(desktop.Form3().ArchiveEnabled);
        ui_.text_answer = "другой архив.sqlite";
        // The question offers the current path after a |; the answered path goes into the label
        // and the ini, appended after the untouched lines with Enabled before Path.
        window.ChangeArchiveButton->click();
        ASSERT_EQ(ui_.questions.size(), 1u);
        EXPECT_NE(ui_.questions[0].find("|tavrelo-archive.sqlite"), std::string::npos);
        EXPECT_TRUE(window.ArchiveLabel->text().endsWith(U("другой архив.sqlite")));
        EXPECT_EQ(ReadFile(Ini()), "; kept\r\n[Other]\r\nA=1\r\n[Archive]\r\nEnabled=0\r\nPath=" +
                                       Utf8ToCp1251("другой архив.sqlite") + "\r\n");
    }
    // A new desktop reads back the stored path in CP1251 and resolves it under the ini's folder.
    Desktop again(ui_);
    again.Form3().FormActivate();
    EXPECT_EQ(again.Form3().ArchivePath, Utf8ToCp1251("другой архив.sqlite"));
    EXPECT_FALSE(again.Form3().ArchiveEnabled);
    EXPECT_EQ(again.Form3().ArchiveTarget(), (folder_.path() / "другой архив.sqlite").string());
    EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace tavrelo

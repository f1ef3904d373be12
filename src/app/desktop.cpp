#include "app/desktop.h"

#include <QApplication>

#include "app/archive_store.h"
#include "app/archive_sync.h"
#include "common/numbers.h"
#include "platform/net/posix_stream_socket.h"
#include "platform/qt/qt_text.h"

namespace tavrelo {

Desktop::Desktop(UiServices& ui, DesktopSettings settings, std::unique_ptr<StreamSocket> socket)
    : settings_(settings), ui_(ui) {
    if (!socket) socket = std::make_unique<PosixStreamSocket>();
    // The socket holder, made fourth, owns the connection and the exchange; the windows made
    // before it already work with them.
    auto exchange = std::make_unique<Exchange>(*socket, settings_.exchange);
    form3_ = std::make_unique<TForm3>(ui, settings_, *socket);
    form54_ = std::make_unique<TForm54>(ui, form3_->VersionText, form3_.get());
    form53_ = std::make_unique<TForm53>(ui, *exchange, form3_->StartFolder);
    form1_ = std::make_unique<TForm1>(std::move(socket), std::move(exchange));
    form5_ = std::make_unique<TForm5>(ui);
    form4_ = std::make_unique<TForm4>(ui);
    ConnectWindows();
}

void Desktop::ConnectWindows() {
    form3_->OnShowAbout = [this] { form54_->exec(); };
    form3_->OnShowRequestWindow = [this] { form53_->ShowModal(form3_.get()); };
    form3_->SetWaitWindow(*form5_);
    form53_->SetProgressWindow(*form4_);
    // The operator is told and the main window shows the not-connected state at once; the
    // request window closes once the operation that met the loss has returned.
    form1_->OnConnectionLost = [this](const std::string& message) {
        form3_->ConnectionLost(message);
        form53_->RequestClose();
    };
    form3_->OnShowArchive = [this] { ShowArchiveWindow(); };
    form3_->OnConnectionChanged = [this](bool connected) {
        if (archive_window_) archive_window_->SetConnected(connected);
    };
    form53_->OnRetrieved = [this](const std::string& xml) { ArchiveRetrieval(xml); };
}

void Desktop::ShowArchiveWindow() {
    if (!archive_window_) {
        archive_window_ = std::make_unique<ArchiveWindow>(ui_, settings_.archive_open);
        archive_window_->OnArchivePathChosen = [this](const std::string& path) {
            form3_->SetArchivePath(path);
            archive_window_->SetArchive(form3_->ArchiveTarget(), form3_->ArchivePath,
                                        form3_->ArchiveEnabled);
        };
        archive_window_->OnEnabledChanged = [this](bool enabled) {
            form3_->SetArchiveEnabled(enabled);
        };
        archive_window_->OnSync = [this] { SyncArchive(); };

        overview_ = new ArchiveOverview(ui_, overview_reader_);
        ArchiveWindow& window = *archive_window_;
        window.SetOverview(overview_);
        overview_->OnShowDocument = [&window](const std::string& fn, std::int64_t di) {
            window.ShowDocument(fn, di);
        };
        window.OnArchiveClosing = [this] {
            overview_->Clear();
            overview_current_ = false;
        };
        window.OnSelectionChanged = [this] {
            overview_current_ = false;
            UpdateOverview();
        };
        QObject::connect(window.Tabs, &QTabWidget::currentChanged, overview_,
                         [this] { UpdateOverview(); });
    }
    archive_window_->SetConnected(form3_->IsConnected());
    archive_window_->SetArchive(form3_->ArchiveTarget(), form3_->ArchivePath,
                                form3_->ArchiveEnabled);
    archive_window_->show();
    archive_window_->raise();
    archive_window_->activateWindow();
}

void Desktop::UpdateOverview() {
    ArchiveWindow& window = *archive_window_;
    if (overview_current_ || window.Tabs->currentWidget() != window.OverviewTab) return;
    overview_current_ = true;
    const std::optional<std::string> fn = window.ChosenRegister();
    if (window.OpenedArchive() == nullptr || !fn) {
        overview_->Clear();
        return;
    }
    overview_->Show(*window.OpenedArchive(), *fn, window.ChosenPeriod());
}

void Desktop::ArchiveRetrieval(const std::string& xml) {
    if (!form3_->ArchiveEnabled) return;
    if (const std::optional<std::string> failure = StoreRetrieval(
            form3_->ArchiveTarget(), settings_.archive_open, RegisterAddress(), xml)) {
        ui_.ShowMessage(*failure);
        return;
    }
    // The window open behind the request window lists what has just arrived.
    if (archive_window_ && archive_window_->isVisible()) archive_window_->Refresh();
}

std::string Desktop::RegisterAddress() const {
    return form3_->Edit1->text().toStdString() + ":" + IntToText(form3_->RegisterPort());
}

void Desktop::SyncArchive() {
    if (!form3_->IsConnected() || !archive_window_) return;
    // The sync pumps messages between documents, as a request does: no command of the main
    // window (another request over the same connection, closing the program) or of the archive
    // window may run inside it.
    std::string summary;
    {
        struct Disabled {
            QWidget& main;
            QWidget& archive;
            ~Disabled() {
                main.setEnabled(true);
                archive.setEnabled(true);
            }
        } disabled{*form3_, *archive_window_};
        form3_->setEnabled(false);
        archive_window_->setEnabled(false);
        summary = SyncIntoArchive(ui_, form1_->exchange(), *form4_, form3_->ArchiveTarget(),
                                  settings_.archive_open, RegisterAddress());
    }
    archive_window_->Refresh();
    ui_.ShowMessage(summary);
}

int Desktop::Run() {
    // Exits the loop directly: Qt's quit would first ask every window to close, and a window
    // that refuses would keep the program running with no main window.
    form3_->OnClosed = [] { QCoreApplication::exit(0); };
    form3_->show();
    form3_->activateWindow();
    const int code = QApplication::exec();
    form3_->OnClosed = nullptr;
    return code;
}

// Destroyed in the reverse order of creation; the About window is a child of the main window
// and goes first.
Desktop::~Desktop() {
    archive_window_.reset();
    form4_.reset();
    form5_.reset();
    form1_.reset();
    form53_.reset();
    form54_.reset();
    form3_.reset();
}

}  // namespace tavrelo

/*
 * Runs a register sync into the archive for the desktop program and sums up its outcome in one
 * Windows-1251 message. SyncIntoArchive opens the archive for writing, titles and paints the
 * progress window, then hands the exchange, the archive, the document-fact extractor and a
 * ProgressObserver to sync::SyncRegister. The observer turns the sync's callbacks into message
 * boxes, progress repaints and event pumping. Once the sync returns, the progress window is
 * cleared and hidden, and Summary builds the text from the result's end, the per-register counts
 * and any register that answered at the same address before.
 */
#include "app/archive_sync.h"

#include <memory>

#include "app/archive_store.h"
#include "app/paint_now.h"
#include "app/ui_text.h"
#include "archive/archive_error.h"
#include "platform/archive/tape_reader.h"
#include "platform/qt/qt_text.h"
#include "sync/register_sync.h"

namespace tavrelo {
namespace {

// The sync's part for the windows, as the request window's: messages in boxes, the progress
// window, and a pump before every document so the program stays responsive.
class ProgressObserver final : public RetrievalObserver {
  public:
    ProgressObserver(UiServices& ui, TForm4& progress) : ui_(ui), progress_(progress) {}

    void ShowMessage(const std::string& text) override { ui_.ShowMessage(text); }
    void RetrievalStarted() override {
        progress_.show();
        progress_.Repaint();
    }
    // The window is repainted and the event loop pumped before each document, so a long sync keeps
    // the window drawn and responsive; the document's index is not needed for that.
    void DocumentStarting(int) override {
        progress_.Repaint();
        ui_.ProcessMessages();
    }
    void ProgressChanged(const std::string& text) override {
        progress_.Label2->setText(ToQString(text));
        progress_.Repaint();
    }

  private:
    UiServices& ui_;
    TForm4& progress_;
};

// The end only picks the first line: a failed retrieval and a stop read alike, while a bad
// response and an archive failure append their UTF-8 reason converted to Windows-1251. The
// per-register counts follow even after an interruption, so what was stored before it is still
// reported.
std::string Summary(const sync::SyncResult& result) {
    std::string text;
    switch (result.end) {
        case sync::SyncEnd::kComplete:
            text = Cp("Синхронизация с архивом завершена.");
            break;
        case sync::SyncEnd::kRetrievalFailed:
        case sync::SyncEnd::kStopped:
            text = Cp("Синхронизация с архивом прервана.");
            break;
        case sync::SyncEnd::kBadResponse:
            text = Cp("Синхронизация с архивом прервана: ") + Utf8ToCp1251(result.reason);
            break;
        case sync::SyncEnd::kArchiveFailed:
            text = ArchiveStoreFailureMessage(Utf8ToCp1251(result.reason));
            break;
    }
    for (const std::string& line : SummaryLines(result.counts)) text += "\n" + line;
    if (result.previous_fn) {
        text += Cp("\nПо этому адресу раньше отвечала касса ФН ") + *result.previous_fn +
                Cp(": документы касс хранятся раздельно.");
    }
    return text;
}

}  // namespace

std::string SyncIntoArchive(UiServices& ui, Exchange& exchange, TForm4& progress,
                            const std::string& target, const archive::ArchiveOpenOptions& open,
                            const std::string& address) {
    // Only an ArchiveError from opening becomes the returned message; the progress window has not
    // been touched yet, so nothing needs hiding on that path.
    std::unique_ptr<archive::Archive> archive;
    try {
        archive = archive::OpenArchive(target, archive::OpenMode::kWrite, open);
    } catch (const archive::ArchiveError& error) {
        return ArchiveStoreFailureMessage(ArchiveFailureReason(error));
    }
    progress.setWindowTitle(Ui("ВНИМАНИЕ!!!!"));
    progress.Label1->setText(Ui("ИДЁТ ЗАГРУЗКА ДАННЫХ...."));
    // Painted before the first request blocks the program for as long as the register takes
    // to answer.
    ShowPainted(progress);
    ProgressObserver observer(ui, progress);
    sync::SyncOptions options;
    options.address = address;
    const sync::SyncResult result =
        sync::SyncRegister(exchange, *archive, archive::ExtractDocumentFacts, observer, options);
    // The progress text is cleared before hiding, so a later use of the same progress window does
    // not start with this sync's last line.
    progress.Label2->clear();
    progress.hide();
    return Summary(result);
}

}  // namespace tavrelo

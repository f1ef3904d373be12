#pragma once

#include <string>

#include "app/progress_window.h"
#include "link/exchange.h"
#include "platform/archive/open_archive.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {

// "Синхронизировать" of the archive window: what the register connected through `exchange` (at
// `address`, "host:port") holds that the archive at `target` lacks, fetched and stored as the
// sync of `tavrelo-cli sync` does it, with the progress window shown as a request shows it. The
// second failed exchange and a lost connection are told by the exchange's own messages. Returns
// the message that sums the sync up (Windows-1251).
std::string SyncIntoArchive(UiServices& ui, Exchange& exchange, TForm4& progress,
                            const std::string& target, const archive::ArchiveOpenOptions& open,
                            const std::string& address);

}  // namespace tavrelo

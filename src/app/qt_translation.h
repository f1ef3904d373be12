#pragma once

#include <QTranslator>
#include <memory>

namespace tavrelo {

// Qt's own texts (the file dialogs, the print dialog and preview, standard buttons) in Russian,
// as the rest of the interface: Qt's translation of its base module, from where Qt keeps its
// translations (Debian: qt6-translations-l10n). Null when it is not installed; the texts then
// stay English. Start-up installs it.
std::unique_ptr<QTranslator> LoadQtRussian();

}  // namespace tavrelo

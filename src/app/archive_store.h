#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_import.h"
#include "platform/archive/open_archive.h"

namespace tavrelo {

// The archive as the desktop program writes it: the documents of the request window's
// retrievals and of imported files.

// The one message about documents that could not be stored:
// "Не удалось сохранить документы в архив: <reason>" (Windows-1251).
std::string ArchiveStoreFailureMessage(std::string_view reason);

// The reason an error gives, met while a response was read for the archive or while the archive
// was used, in Windows-1251 (the archive and the parser speak UTF-8, a conversion error quotes
// the model's Windows-1251 text).
std::string ArchiveFailureReason(const std::exception& error);

// The one message about an archive that could not be read: "Не удалось прочитать архив:
// <reason>" (Windows-1251).
std::string ArchiveReadFailureMessage(const std::exception& error);

// One line per register of an import: "ФН 5555555555: новых 5, уже в архиве 0, конфликтов 0".
std::vector<std::string> SummaryLines(const archive::StoreSummary& summary);

// Stores the documents of the complete retrieval `xml` from the register at `source` (its
// address) in the archive at `target`, under the archive's rules: nothing twice, a document
// that differs from the archived one kept aside; the archive notes the register as the one at
// `source`, as a sync does. Returns the message to show when that could not be done, nothing
// when it was. A retrieval without documents leaves the archive unopened.
std::optional<std::string> StoreRetrieval(const std::string& target,
                                          const archive::ArchiveOpenOptions& options,
                                          const std::string& source, std::string_view xml);

}  // namespace tavrelo

/*
 * Loads Qt's Russian base-module translation from Qt's translations path; returns null when
 * loading fails.
 */
#include "app/qt_translation.h"

#include <QLibraryInfo>

namespace tavrelo {

std::unique_ptr<QTranslator> LoadQtRussian() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return nullptr;
    }
    return translator;
}

}  // namespace tavrelo

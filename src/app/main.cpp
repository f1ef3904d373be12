#include <QApplication>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/desktop.h"
#include "app/qt_translation.h"
#include "app/unhandled_error.h"
#include "platform/qt/qt_ui_services.h"
#include "tavrelo_version.h"

int main(int argc, char** argv) {
    // Answered before Qt starts: no display is needed and no window or Tavrelo.ini is touched.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "tavrelo " << tavrelo::kVersion << '\n';
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrelo"));
    // The program ends when the main window closes, not when its last visible window does
    // (the progress window may be the only one for a moment).
    QApplication::setQuitOnLastWindowClosed(false);
    const std::unique_ptr<QTranslator> qt_russian = tavrelo::LoadQtRussian();
    if (qt_russian) QApplication::installTranslator(qt_russian.get());

    tavrelo::QtUiServices ui;
    try {
        tavrelo::Desktop desktop(ui);
        return desktop.Run();
    } catch (...) {
        // An error that escapes the message loop itself is shown, then the program ends.
        tavrelo::ShowUnhandledError(ui, std::current_exception());
        return 1;
    }
}

#include <QApplication>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/desktop.h"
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

    tavrelo::QtUiServices ui;
    try {
        tavrelo::Desktop desktop(ui);
        desktop.Form3().OnClosed = [] { QCoreApplication::quit(); };
        desktop.Form3().show();
        desktop.Form3().activateWindow();
        return QApplication::exec();
    } catch (...) {
        // An error that escapes the message loop itself is shown, then the program ends.
        tavrelo::ShowUnhandledError(ui, std::current_exception());
        return 1;
    }
}

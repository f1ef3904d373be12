#pragma once

#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "app/line_list.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {

// A window that shows lines of text (Windows-1251) in a display with find, copy and printing,
// such as the findings of a tape check; the lines can be copied and saved as a text file. It can
// be resized, and a line wider than the window scrolls.
class LinesWindow : public QWidget {
  public:
    // With a parent it stays a window of its own, in front of the parent.
    LinesWindow(UiServices& ui, const QString& title, QWidget* parent = nullptr);

    LineListBox* ListBox1;
    QPushButton* CopyButton;  // "Копировать"
    QPushButton* SaveButton;  // "Сохранить..."
    QPushButton* Button1;     // "Закрыть"

    void SetLines(std::vector<std::string> lines);
    // Shows the window, centred over its parent when it was not showing.
    void ShowOverParent();

    // The selected lines when several are selected, otherwise all, to the clipboard, as
    // printing takes them.
    void CopyLines();
    // All lines to a text file the operator chooses: Windows-1251, CR LF after every line.
    void SaveText();

  private:
    UiServices& ui_;
};

}  // namespace tavrelo

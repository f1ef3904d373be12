#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "platform/qt/ui_services.h"

namespace tavrelo {

// "О программе...": the program's name and the main window's version text.
class TForm54 : public QDialog {
  public:
    // Shows `version_text` (Windows-1251), the main window's, which must therefore exist first.
    TForm54(UiServices& ui, const std::string& version_text, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;

    void Button1Click();

  private:
    UiServices& ui_;
};

}  // namespace tavrelo

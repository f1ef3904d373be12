#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "platform/qt/ui_services.h"

namespace tavrelo {

// Shown while the connect waits for the register's "Ready", with the countdown in Label2.
// It has no close box; "Прервать" is the only way out.
class TForm5 : public QWidget {
  public:
    explicit TForm5(UiServices& ui, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;

    bool WaitAborted = false;

    void Button1Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    UiServices& ui_;
};

}  // namespace tavrelo

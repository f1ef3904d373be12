/*
 * Builds the fixed-size progress window: two centred labels in a larger font, the first for the
 * heading and the second for the running status. The window repaints itself whenever it becomes
 * the active window. The request window sets both texts and shows and hides the window around each
 * request.
 */
#include "app/progress_window.h"

#include <QEvent>

#include "app/unhandled_error.h"
#include "app/window_geometry.h"

namespace tavrelo {

TForm4::TForm4(UiServices& ui, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui_(ui) {
    setFont(LegacyFont());
    setFixedSize(472, 279);
    Label1 = new QLabel(this);
    Label1->setFont(LegacyFont(16));
    Label1->setGeometry(24, 64, 424, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setFont(LegacyFont(16));
    Label2->setGeometry(24, 128, 424, 24);
    Label2->setAlignment(Qt::AlignCenter);
    CenterOnScreen(*this);
}

void TForm4::FormActivate() { Repaint(); }

void TForm4::Repaint() {
    // A hidden window is not painted, so calling Repaint before show or after hide does nothing.
    if (isVisible()) repaint();
}

void TForm4::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        RunHandler(ui_, [this] { FormActivate(); });
    }
}

}  // namespace tavrelo

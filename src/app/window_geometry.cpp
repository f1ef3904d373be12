#include "app/window_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <algorithm>

namespace tavrelo {

QFont LegacyFont(int pixel_size) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    if (pixel_size > 0) {
        font.setPixelSize(pixel_size);
    } else {
        font.setPointSize(8);
    }
    return font;
}

namespace {

// Centres the window once more when it is first shown: by then it has its platform window,
// which knows the frame around it.
class CentreOnFirstShow final : public QObject {
  public:
    explicit CentreOnFirstShow(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            window_.removeEventFilter(this);
            Centre(window_);
            deleteLater();
        }
        return false;
    }

    static void Centre(QWidget& window) {
        const QScreen* screen =
            window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        // A window whose layout fixes its size gets that size only when the layout is first
        // activated; before that it has Qt's default size.
        if (QLayout* layout = window.layout()) layout->activate();
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }

  private:
    QWidget& window_;
};

}  // namespace

void CenterOver(QWidget& window, const QWidget& owner) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(owner.frameGeometry().center());
    const QScreen* screen = owner.screen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        if (frame.width() <= area.width()) {
            frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
        }
        if (frame.height() <= area.height()) {
            frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
        }
    }
    window.move(frame.topLeft());
}

void CenterOnScreen(QWidget& window) {
    CentreOnFirstShow::Centre(window);
    new CentreOnFirstShow(window);
}

}  // namespace tavrelo

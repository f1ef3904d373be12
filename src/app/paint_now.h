#pragma once

#include <QWidget>

namespace tavrelo {

// Shows `window` and paints it on the screen before returning, as a window that the next long
// blocking call would otherwise leave as an empty frame. The window system exposes a window that
// has just been shown only a moment later (a round trip, and the window manager's framing), so
// this waits for that, without handling the operator's input meanwhile, for at most a second.
void ShowPainted(QWidget& window);

}  // namespace tavrelo

// SPDX-License-Identifier: MIT
#pragma once

// Whether a compositing manager runs on the X screen of the application, so that
// translucent windows blend with the desktop. Other platforms always composite.
namespace X11Compositor {
bool isRunning();
}

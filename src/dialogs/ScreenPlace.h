#pragma once

class QWidget;

namespace orvelle::dialogs {

// Moves `window` to the centre of the screen it is on (of the primary screen before it is shown).
// A dialog moved so keeps that place when it is shown, instead of centring on its parent.
void CentreOnScreen(QWidget* window);

}  // namespace orvelle::dialogs

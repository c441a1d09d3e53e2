#pragma once

#include <QRect>

class QWidget;

namespace orvelle::dialogs {

// `frame` moved to the centre of `available`; when it is larger than `available`, its top left
// corner is kept inside it.
QRect PlaceWithin(QRect frame, const QRect& available);

// Moves `window` to the centre of the screen that holds its parent window (of the primary screen
// for a window without a parent). A dialog moved so keeps that place when it is shown, instead of
// centring on its parent.
void CentreOnScreen(QWidget* window);

}  // namespace orvelle::dialogs

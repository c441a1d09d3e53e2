#pragma once

class QLabel;

namespace orvelle::dialogs {

// Sets the label's width to formWidth, or wider when its text needs more, keeping its place: a
// stand-in face is often wider than the form's own.
void FitLabelToText(QLabel& label, int formWidth);

}  // namespace orvelle::dialogs

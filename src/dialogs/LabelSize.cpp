/*
 * Measures the text in the label's own font, so set font and text before calling; height stays
 * unchanged.
 */
#include "dialogs/LabelSize.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace orvelle::dialogs {

void FitLabelToText(QLabel& label, int formWidth) {
  const int needed = QFontMetrics(label.font()).horizontalAdvance(label.text()) + 2;
  label.resize(std::max(formWidth, needed), label.height());
}

}  // namespace orvelle::dialogs

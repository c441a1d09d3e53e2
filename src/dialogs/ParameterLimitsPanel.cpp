/*
 * Shows a fixed flag and two optional bounds for each parameter and turns them into fit
 * constraints. Load looks up each parameter's constraint by name, records it as display state in
 * shown_ and lets Restore write that state to the controls, so the first filling and Cancel share
 * one path. Problem and Store both go through Row, which reads one line of controls: Problem
 * reports the first error, Store collects the constraints. Store skips faulty rows silently, so
 * Problem should be asked first. Both need the current starting values, because a fixed parameter
 * takes its value from them.
 */
#include "dialogs/ParameterLimitsPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "common/NumberText.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/KeyFilter.h"

namespace orvelle::dialogs {
namespace {

constexpr const char* kNote =
    "Fixed and bounds take effect only with the refinement on: a fixed parameter keeps its "
    "starting value, in the search too; the bounds hold in the refinement alone.";

// No bound becomes an empty text, which ReadBound turns back into no bound.
QString BoundText(const std::optional<double>& bound) {
  return bound ? QString::fromStdString(FormatGeneral(*bound, '.')) : QString();
}

// The text as a bound: nothing when empty; false when it is not a finite number.
bool ReadBound(const QString& text, std::optional<double>& bound) {
  // Cleared first, so a refused text leaves no old bound behind.
  bound.reset();
  if (text.trimmed().isEmpty()) return true;
  const NumberRead read = ReadNumberText(text.toStdString());
  const double value = static_cast<double>(read.value);
  // Finiteness is tested after narrowing to double, the type in which the bound is kept. Unlike a
  // starting value, a malformed bound is refused and its partial reading is not used.
  if (!read.ok || !std::isfinite(value)) return false;
  bound = value;
  return true;
}

QString Capitalised(const std::string& text) {
  QString q = QString::fromStdString(text);
  if (!q.isEmpty()) q[0] = q[0].toUpper();
  return q;
}

}  // namespace

ParameterLimitsPanel::ParameterLimitsPanel(QWidget* parent) : QWidget(parent) {
  const auto header = [this](const char* text, int left) {
    (new QLabel(text, this))->setGeometry(left, 16, 90, 13);
  };
  header("Fixed", 92);
  header("Lower bound", 128);
  header("Upper bound", 226);
  for (int i = 0; i < kRows; ++i) {
    // Rows are 22 pixels apart: the tenth (i = 9) starts at 34 + 198 = 232 and its edits end at
    // 253, just above the note at 260.
    const int top = 34 + 22 * i;
    Names[i] = new QLabel(this);
    Names[i]->setGeometry(12, top + 4, 76, 13);
    FixedBoxes[i] = new QCheckBox(this);
    FixedBoxes[i]->setGeometry(96, top + 2, 18, 17);
    LowerEdits[i] = new QLineEdit(this);
    LowerEdits[i]->setGeometry(128, top, 90, 21);
    UpperEdits[i] = new QLineEdit(this);
    UpperEdits[i]->setGeometry(226, top, 90, 21);
    for (QLineEdit* edit : {LowerEdits[i], UpperEdits[i]}) {
      KeyFilter::Install(edit, BehindDialogKeys(NumberKeyFilter));
    }
  }
  Note = new QLabel(kNote, this);
  Note->setWordWrap(true);
  Note->setGeometry(12, 260, 306, 56);
  Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ParameterLimitsPanel::Load(int count, std::span<const QString> names,
                                const std::vector<fit::ParameterConstraint>& constraints) {
  // Restricts Problem and Store to the rows filled here; `names` must hold at least this many
  // elements.
  count_ = std::clamp(count, 0, kRows);
  for (int i = 0; i < kRows; ++i) {
    const fit::ParameterConstraint* c =
        i < count_ ? fit::ConstraintOf(constraints, names[i].toStdString()) : nullptr;
    // Only whether the parameter is fixed is kept, not the value it was fixed at; Row takes that
    // afresh from the starting values.
    shown_[i] = {c && c->Fixed, BoundText(c ? c->Lower : std::nullopt),
                 BoundText(c ? c->Upper : std::nullopt)};
    Names[i]->setText(i < count_ ? names[i] : QString());
    for (QWidget* w :
         {static_cast<QWidget*>(Names[i]), static_cast<QWidget*>(FixedBoxes[i]),
          static_cast<QWidget*>(LowerEdits[i]), static_cast<QWidget*>(UpperEdits[i])}) {
      w->setEnabled(i < count_);
    }
  }
  Restore();
}

void ParameterLimitsPanel::Restore() {
  for (int i = 0; i < kRows; ++i) {
    FixedBoxes[i]->setChecked(shown_[i].fixed);
    LowerEdits[i]->setText(shown_[i].lower);
    UpperEdits[i]->setText(shown_[i].upper);
  }
}

// An empty result has two meanings: the row is faulty, and *problem says why, or it carries no
// constraint, and *problem is left untouched. The caller passes an empty string to tell them
// apart.
std::optional<fit::ParameterConstraint> ParameterLimitsPanel::Row(int i,
                                                                  std::span<const Real6> values,
                                                                  QString* problem) const {
  fit::ParameterConstraint c{Names[i]->text().toStdString(), std::nullopt};
  if (!ReadBound(LowerEdits[i]->text(), c.Lower)) {
    *problem = "The lower bound of " + Names[i]->text() + " is not a number";
    return std::nullopt;
  }
  if (!ReadBound(UpperEdits[i]->text(), c.Upper)) {
    *problem = "The upper bound of " + Names[i]->text() + " is not a number";
    return std::nullopt;
  }
  // With the box checked and the starting value edited from 1 to 2.5, the parameter is fixed at
  // 2.5. `values` must therefore reach as far as the checked rows.
  if (FixedBoxes[i]->isChecked()) c.Fixed = ToDouble(values[i]);
  // Asked only once both bounds have been read, so the constraint is judged as a whole.
  if (const std::optional<std::string> refusal = fit::ConstraintProblem(c)) {
    *problem = Capitalised(*refusal);
    return std::nullopt;
  }
  // An unchecked row with two empty bounds restricts nothing and adds no entry to the list.
  if (!c.Fixed && !c.Lower && !c.Upper) return std::nullopt;
  return c;
}

std::optional<QString> ParameterLimitsPanel::Problem(std::span<const Real6> values) const {
  for (int i = 0; i < count_; ++i) {
    QString problem;
    Row(i, values, &problem);
    // The text decides, not Row's result, which is also empty for a row without constraints.
    if (!problem.isEmpty()) return problem;
  }
  return std::nullopt;
}

std::vector<fit::ParameterConstraint> ParameterLimitsPanel::Store(
    std::span<const Real6> values) const {
  std::vector<fit::ParameterConstraint> constraints;
  for (int i = 0; i < count_; ++i) {
    QString problem;
    // The problem text is not looked at here: a faulty row is left out just like an unconstrained
    // one.
    if (std::optional<fit::ParameterConstraint> c = Row(i, values, &problem)) {
      constraints.push_back(std::move(*c));
    }
  }
  return constraints;
}

}  // namespace orvelle::dialogs

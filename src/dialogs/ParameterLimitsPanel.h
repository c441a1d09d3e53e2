#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "common/Real6.h"
#include "fit/ParameterConstraint.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvelle::dialogs {

// The part of the starting values dialog that holds parameters fixed or bounds them for the
// least-squares refinement: one row per parameter with its name, a "Fixed" check box (the
// parameter keeps its starting value) and optional lower and upper bounds, and a note that they
// take effect only with the refinement on.
class ParameterLimitsPanel : public QWidget {
 public:
  static constexpr int kRows = 10;
  static constexpr int kWidth = 330;

  explicit ParameterLimitsPanel(QWidget* parent);

  // Fills rows 1 to count (at most 10) for the named parameters from constraints (matched by
  // name) and enables them; the other rows are emptied and disabled.
  void Load(int count, std::span<const QString> names,
            const std::vector<fit::ParameterConstraint>& constraints);

  // Why the rows cannot be taken with the starting values values (one per row), or nothing: a
  // bound that is not a number, a lower bound not below its upper one, a fixed value outside
  // its bounds.
  std::optional<QString> Problem(std::span<const Real6> values) const;

  // The rows that fix or bound their parameter, a fixed one at its starting value.
  std::vector<fit::ParameterConstraint> Store(std::span<const Real6> values) const;

  // Puts back what the last Load showed.
  void Restore();

  std::array<QLabel*, kRows> Names{};
  std::array<QCheckBox*, kRows> FixedBoxes{};
  std::array<QLineEdit*, kRows> LowerEdits{}, UpperEdits{};
  QLabel* Note;

 private:
  // Row i's constraint, or a problem with one of its bounds' texts.
  std::optional<fit::ParameterConstraint> Row(int i, std::span<const Real6> values,
                                              QString* problem) const;

  int count_ = 0;
  struct Shown {
    bool fixed = false;
    QString lower, upper;
  };
  std::array<Shown, kRows> shown_{};
};

}  // namespace orvelle::dialogs

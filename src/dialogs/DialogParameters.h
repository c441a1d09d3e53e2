#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "common/Real6.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelle::dialogs {

class ParameterLimitsPanel;

// The typing filter of the value fields: backspace, "-", ".", digits, "E" and "e" pass; any
// other character becomes 0 (dropped).
char NumberKeyFilter(char key);

// "Parameters": one row (a label and an edit box) for each of up to 10 parameters; rows 1 to 5
// form the left column, 6 to 10 the right one. One instance lives as long as the main window.
class TParam1C : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRows = 10;

  explicit TParam1C(QWidget* parent = nullptr);

  // Fills rows 1 to `count` (at most 10) with the names and values (general format, "." as the
  // point) and enables them; the other rows are disabled and keep their edit texts.
  void LoadValues(int count, std::span<const Real6> values, std::span<const QString> names);

  // Shows the dialog modally, centred on the screen; true when it was closed with OK.
  bool RunModal();

  // Reads rows 1 to `count` into values[0..count-1] in place, each text read as a number token
  // (a malformed one keeps what was read before the fault, an empty one gives 0). Throws
  // FloatFault on a value beyond the Real6 range; the rows before it are already stored.
  void StoreValues(int count, std::span<Real6> values) const;

  // Cancel and Esc: puts back the texts shown at the last filling, then closes with Cancel.
  void reject() override;

  // With the refinement on, the panel of fixed parameters and bounds beside the rows (the dialog
  // grows to the right by its width); off, the dialog as it always was.
  void ShowLimits(bool shown);
  // OK: with the panel shown, a problem with its rows is shown in a message and the dialog stays
  // open; else it closes with OK.
  void accept() override;

  std::array<QLabel*, kRows> Labels{};    // Label1 to Label10
  std::array<QLineEdit*, kRows> Edits{};  // Edit1 to Edit10
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  ParameterLimitsPanel* Limits;

 private:
  void CancelBtnClick();

  std::array<QString, kRows> SavedValueTexts;
  int LoadedCount = 0;
  bool LimitsShown = false;
};

}  // namespace orvelle::dialogs

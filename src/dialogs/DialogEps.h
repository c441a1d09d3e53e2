#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "common/Real6.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvelle::dialogs {

// The typing filter of the exactness field: backspace, "-", ".", digits, "E" and "e" pass; any
// other character becomes 0 (dropped).
char ExactnessKeyFilter(char key);

// "Calculation Parameters": edits the exactness, the "minimizing sum" flag, the "Custom
// parameters" flag, the error criterion and the "Refine by least squares" flag. One instance
// lives as long as the main window.
class TOKBottomDlg1 : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg1(QWidget* parent = nullptr);

  // Fills the controls (the exactness as its 10-character text, ' 1.0E-0012' for 1e-12) and
  // remembers their states for Cancel. A criterion without an item leaves the list empty.
  void LoadValues(std::uint8_t mSum, std::uint8_t criterion, Real6 exactness, std::uint8_t custom,
                  std::uint8_t refine);

  // Shows the dialog modally, centred on the screen; true when it was closed with OK.
  bool RunModal();

  // Reads the controls into the five settings. The exactness text is converted as number text
  // and rounded to Real6 (throws FloatFault on overflow); no selection gives criterion 255.
  void StoreValues(Real6& exactness, std::uint8_t& mSum, std::uint8_t& criterion,
                   std::uint8_t& custom, std::uint8_t& refine) const;

  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QFrame* Bevel1;
  QLineEdit* Edit1;
  QLabel* Label1;
  QCheckBox* CheckBox1;
  QComboBox* ComboBox1;
  QLabel* Label2;
  QCheckBox* CheckBox2;
  QCheckBox* CheckBox3;  // "Refine by least squares", between the criterion and the buttons
  QCheckBox* CheckBox4;  // "σ are known standard deviations", under the buttons

  // The state of CheckBox4, remembered for Cancel as LoadValues remembers the others.
  void LoadAbsoluteSigma(bool absolute);
  bool AbsoluteSigma() const;

  // Cancel and Esc: puts the remembered texts and states back, then closes with Cancel.
  void reject() override;

 private:
  void OKBtnClick();
  void CancelBtnClick();

  QString SavedExactnessText;
  bool SavedMSum = false;
  bool SavedCustom = false;
  bool SavedRefine = false;
  bool SavedAbsoluteSigma = false;
  std::uint8_t SavedCriterion = 0;
};

}  // namespace orvelle::dialogs

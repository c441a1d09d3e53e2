#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvelle::dialogs {

// "About": the program's name, version and date over a background picture. The same class
// also serves as the splash window while the program starts (MakeSplash).
class TOKRightDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOKRightDlg(QWidget* parent = nullptr);

  // Shows the box modally; true when it was closed with OK.
  bool RunModal();

  // Turns this instance, once, into the splash window: no border or caption bar, 6 pixels narrower
  // and 25 pixels shorter, no OK button, "Loading ..." visible, centred on the screen.
  void MakeSplash();

  QLabel* Image2;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label1;
  QPushButton* OKBtn;
};

}  // namespace orvelle::dialogs

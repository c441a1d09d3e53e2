/*
 * Gives tests public access to the window's private controls. The constructor copies the form's
 * pointers once, while the progress interval and the later queries go through references to the
 * live form. An object therefore belongs to one window: after a restart a new one has to be built,
 * since the old pointers would dangle.
 */
#pragma once

#include <array>
#include <chrono>

#include "app/MainUnit204.h"

namespace orvelle::app {

// The tests' view of the main window's private controls, named as on the form. Built once the
// window is; the controls live as long as the window.
class TForm1TestAccess {
 public:
  // Members are initialised in the order of their declaration, not of this list, so a new control
  // should take the same place in both. The initialisers read the parameter form, because form_ is
  // declared last and is not yet bound.
  explicit TForm1TestAccess(TForm1& form)
      : ProgressInterval(form.ProgressInterval),
        Client(form.Client),
        Panel1(form.Panel1),
        SpeedButtons(form.SpeedButtons),
        DiagramImage1(form.DiagramImage1),
        Label8(form.Label8),
        Edit1(form.Edit1),
        Label1(form.Label1),
        Memo1(form.Memo1),
        BitBtn1(form.BitBtn1),
        StringGrid1(form.StringGrid1),
        StatusBar1(form.StatusBar1),
        File1(form.File1),
        Options1(form.Options1),
        Sort1(form.Sort1),
        Help1(form.Help1),
        NewProject1(form.NewProject1),
        StartApproximation1(form.StartApproximation1),
        Epsilonvalue1(form.Epsilonvalue1),
        SetParameters1(form.SetParameters1),
        ByX1(form.ByX1),
        ByY1(form.ByY1),
        ByXY1(form.ByXY1),
        Help2(form.Help2),
        Readme1(form.Readme1),
        Runtimeserrors1(form.Runtimeserrors1),
        OpenTextDataFile1(form.OpenTextDataFile1),
        SaveTextDataFile1(form.SaveTextDataFile1),
        Exit1(form.Exit1),
        Edit1Menu(form.Edit1Menu),
        Undo1(form.Undo1),
        Redo1(form.Redo1),
        AddSigmaColumn1(form.AddSigmaColumn1),
        ResidualPlot1(form.ResidualPlot1),
        OpenDialog1(form.OpenDialog1),
        SaveDialog1(form.SaveDialog1),
        form_(form) {}

  // Save Picture's size fields in the save dialog.
  QSpinBox* PictureWidth() const { return form_.pictureWidth_; }
  // Read from the form at each call, unlike the copied pointers, so a value set after construction
  // is seen.
  QSpinBox* PictureHeight() const { return form_.pictureHeight_; }

  // Whether CreateDialogs made each of the three dialogs.
  bool HasDialogs() const { return form_.OKRightDlg && form_.OKBottomDlg1 && form_.Param1C; }

  // A reference, not a copy: a test that assigns to it changes the form's own interval.
  std::chrono::milliseconds& ProgressInterval;
  QWidget* const Client;
  QWidget* const Panel1;
  // The array of pointers is copied whole, so its size has to match the form's array or the
  // constructor does not compile.
  const std::array<QToolButton*, 11> SpeedButtons;
  DiagramView* const DiagramImage1;
  QLabel* const Label8;
  QLineEdit* const Edit1;
  QLabel* const Label1;
  QPlainTextEdit* const Memo1;
  QToolButton* const BitBtn1;
  StringGridView* const StringGrid1;
  QStatusBar* const StatusBar1;
  QMenu* const File1;
  QMenu* const Options1;
  QMenu* const Sort1;
  QMenu* const Help1;
  QAction* const NewProject1;
  QAction* const StartApproximation1;
  QAction* const Epsilonvalue1;
  QAction* const SetParameters1;
  QAction* const ByX1;
  QAction* const ByY1;
  QAction* const ByXY1;
  QAction* const Help2;
  QAction* const Readme1;
  QAction* const Runtimeserrors1;
  QAction* const OpenTextDataFile1;
  QAction* const SaveTextDataFile1;
  QAction* const Exit1;
  // The menu, as distinct from Edit1, which is the formula's line edit.
  QMenu* const Edit1Menu;
  QAction* const Undo1;
  QAction* const Redo1;
  QAction* const AddSigmaColumn1;
  QAction* const ResidualPlot1;
  QFileDialog* const OpenDialog1;
  QFileDialog* const SaveDialog1;

 private:
  // Not owned; the form has to outlive this object.
  TForm1& form_;
};

}  // namespace orvelle::app

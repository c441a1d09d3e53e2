// The approximation run from the window, and the starting values command that shares its
// discovery of the formula's parameters.
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

#include "app/DiagramView.h"
#include "app/MainUnit204.h"
#include "app/SoundPlayer.h"
#include "app/StringGridView.h"
#include "app/WindowRunUi.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/ParameterLimitsPanel.h"
#include "fit/ApproximationRun.h"
#include "fit/ResidualPlot.h"
#include "formula/FormulaCheck.h"
#include "formula/ParamNumbering.h"
#include "formula/Scanner.h"

namespace orvelle::app {

void TForm1::StartApproximation1Click() {
  if (!running_) RunApproximation();
}

void TForm1::Button1Click() {
  if (running_) {
    stopRequested_ = true;
    return;
  }
  RunApproximation();
}

void TForm1::RunApproximation() {
  WindowRunUi ui({*this, *Memo1, *StatusPanel, *DiagramImage1, *sound_, DataDir, stopRequested_});
  fit::RunParts parts = session_.Parts(ui);
  parts.ProgressInterval = ProgressInterval;
  SetRunning(true);
  fit::RunResult result;
  try {
    result = fit::UpDateDiagram(Edit1->text().toStdString(), parts);
  } catch (...) {
    recipe_ = DiagramRecipe::Only(DiagramRecipe::Kind::Frame);
    SetRunning(false);
    throw;
  }
  // A run draws its curve when its search ended, completed or stopped; otherwise only the frame
  // it started with.
  recipe_ = result.Reported() ? FitRecipe(Table, std::move(result))
                              : DiagramRecipe::Only(DiagramRecipe::Kind::Frame);
  recipe_.Residuals = ResidualPlot1->isChecked();
  // The run drew the fit alone; its residuals go under it.
  if (recipe_.What == DiagramRecipe::Kind::Fit && recipe_.Residuals &&
      fit::HasResidualPlot(*recipe_.Run)) {
    RedrawDiagram();
  }
  SetRunning(false);
}

void TForm1::SetRunning(bool running) {
  running_ = running;
  stopRequested_ = false;
  BitBtn1->setText(running ? "Stop" : "Start");
  stopShortcut_->setEnabled(running);
  menuBar()->setEnabled(!running);
  Panel1->setEnabled(!running);
  Edit1->setReadOnly(running);
  StringGrid1->setEnabled(!running);
  RefreshDiagram();
  // A window resized during the run gets its picture at the new size now.
  if (!running) FitDiagramToView();
  if (!running && closePending_) {
    closePending_ = false;
    // Leave the command first; the window closes from the event loop.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TForm1::SetParameters1Click() {
  Fit.FormulaText = formula::RemoveSpaces(Edit1->text().toStdString());
  // A formula whose names cannot all get a row is refused, as the run refuses it.
  if (const std::optional<std::string> refusal = formula::CheckFormula(Fit.FormulaText);
      refusal && *refusal == formula::kTooManyNamesMessage) {
    ShowMessage(*refusal);
    return;
  }
  // Each parameter gets a row, numbered as the run numbers them.
  const formula::CompiledParameters params = formula::CompileParameters(Formula, Fit.FormulaText);
  const int count = params.Numbering.Count;
  std::array<QString, fit::kMaxFitParams> names;
  for (int k = 0; k < count; ++k) {
    Fit.ParamSlotIndex[k] = params.Numbering.Slots[k];
    names[k] = QString::fromStdString(params.Names[k]);
  }
  Param1C->LoadValues(count, Fit.CustomStartValues, names);
  // Fixed parameters and bounds are the refinement's: the dialog shows them with it on.
  Param1C->ShowLimits(Settings.Refine);
  if (Settings.Refine) Param1C->Limits->Load(count, names, Settings.Constraints);
  if (!Param1C->RunModal()) return;
  Param1C->StoreValues(count, Fit.CustomStartValues);
  if (Settings.Refine) Settings.Constraints = Param1C->Limits->Store(Fit.CustomStartValues);
  Settings.StartValuesEntered = true;
}

}  // namespace orvelle::app

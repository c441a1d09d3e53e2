#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/DiagramRecipe.h"
#include "data/DataTable.h"
#include "diagram/RasterCanvas.h"
#include "fit/Session.h"

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QShortcut;
class QSpinBox;
class QStatusBar;
class QToolButton;
class QWidget;

namespace orvelle::dialogs {
class TOKBottomDlg1;
class TOKRightDlg;
class TParam1C;
}  // namespace orvelle::dialogs
namespace orvelle::helplink {
class HelpLink;
class HelpMenuActions;
}  // namespace orvelle::helplink

namespace orvelle::app {

class DiagramView;
class StringGridView;
class SoundPlayer;
class TableHistory;
class TForm1TestAccess;

// The main window "Orvelle": the formula, the data table, the report, the diagram, the menu and
// the tool bar, with a handler for every command. It works on the program's session (the data
// table, the diagram, the calculation settings, the fit state and the formula engine) and owns
// its controls, all private.
//
// Every command runs to its end on the GUI thread; a floating-point fault or a file error that
// ends one is shown in the error box and the program goes on. While an approximation runs, the
// window keeps painting, the Start button reads "Stop", and every other command is unavailable.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window at the top left corner and runs FormCreate (the saved settings). The three
  // dialogs come later, from CreateDialogs, while the splash window shows. The window shows
  // `canvas`, the canvas the session's diagram draws on; both must outlive the window.
  TForm1(fit::Session& session, diagram::RasterCanvas& canvas, QWidget* parent = nullptr);
  ~TForm1() override;

  // Creates the about box, the calculation parameters dialog and the starting values dialog.
  void CreateDialogs();

  // The commands of the menu (the tool bar buttons call the same handlers). A handler throws
  // FloatFault or std::runtime_error for a fault or a file error that ends it; the menu, the
  // buttons and the grid call them through RunCommand, which shows it in the error box.
  void NewProject1Click();
  void OpenTextDataFile1Click();
  void SaveTextDataFile1Click();
  void SavePicture1Click();
  void SaveReport1Click();
  void Print1Click();
  void Exit1Click();
  void StartApproximation1Click();
  void Epsilonvalue1Click();
  void SetParameters1Click();
  void ByX1Click();
  void ByY1Click();
  void ByXY1Click();
  void About1Click();
  // The "Start" button: starts a run, or asks the run in progress to stop.
  void Button1Click();
  // Enter in the data table: check it, then show its points.
  void StringGrid1Enter();
  // A paste of rows into the data table from data row firstRow on; says so when rows did not
  // fit, then checks the table and shows its points as Enter does.
  void StringGrid1Paste(int firstRow, const QString& text);

  // What the file commands do once the name is chosen. Each throws std::runtime_error with the
  // reason when the file cannot be read or written; a file that cannot be read leaves the table
  // as it was, and a report or picture that cannot be written leaves the old file whole.
  void OpenDataFile(const QString& fileName);
  void WriteDataFileTo(const QString& fileName);
  // A PNG or bitmap of another size than the diagram's draws its picture anew at that size.
  void WritePictureTo(const QString& fileName,
                      diagram::PictureFormat format = diagram::PictureFormat::Bitmap,
                      QSize size = QSize());
  void WriteReportTo(const QString& fileName);

  // Clears the diagram and shows the current data points (after StringGridToVals).
  void PlotPoints();

  // Undo and redo of the data table's edits (typing, paste, sort, New, a file read).
  void Undo1Click();
  void Redo1Click();
  // Shows the table's "σ" column, empty or not, until New.
  void AddSigmaColumn1Click();
  // Before New, Open or closing: when the table holds unsaved edits, asks "Save changes to the
  // data?" (Save / Discard / Cancel). True when the command may go on: saved, discarded or
  // nothing to save.
  bool DataMayBeReplaced();
  // True when the table holds edits not yet saved in a data file.
  bool DataModified() const;

  // Runs one command: a floating-point fault or a file error that ends it goes to the error box.
  void RunCommand(const std::function<void()>& command);

  // The report's lines, as Save Report writes them.
  QStringList MemoLines() const;
  QString StatusText() const;
  bool RunInProgress() const { return running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A data file dropped onto the window opens as Open Text Data File opens it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tests' one way to the controls and the state below.
  friend class TForm1TestAccess;

  void BuildControls();
  void BuildMenu();
  void BuildToolBar();
  void BuildPictureSizeRow();
  void ConnectCommands();
  void FormCreate();
  void FormClose();
  void Edit1Change();

  // Shows the message of a failed check or command in a simple message box.
  void ShowMessage(const std::string& text);
  // The Save commands' choice of a file name: the dialog with its file types (`type` selected at
  // first, and set to the one chosen, or to the one whose extension the typed name has), the
  // default extension rule with that type's extension and the "File exist!" question. Empty when
  // the user cancelled.
  std::optional<QString> ChooseSaveName(const QStringList& filters,
                                        const QStringList& defaultExtensions, int& type);
  // Runs `command` on the chosen name when the user chose one.
  void SaveWith(const QString& filter, const QString& defaultExtension,
                const std::function<void(const QString&)>& write);
  void ShowSortResult(const data::SortResult& result);
  void RefreshGrid();
  void RefreshDiagram();
  // Places the controls for the client area's size: at the form's size as the form has them,
  // larger with the extra width going to the diagram, the formula box and the report, and the
  // extra height to the diagram and the report (two thirds and one third) and to the table.
  void PlaceControls();
  // Gives the diagram's image the view's size and draws its picture again at that size (after
  // a run, not during one).
  void FitDiagramToView();
  // Draws the diagram's picture again at its size, as the recipe says.
  void RedrawDiagram();
  // The residual plot switched on or off: the picture follows.
  void ResidualPlot1Toggled(bool shown);
  // A recorded table edit: the next undo step, and "+" already filled in.
  void TableEdited();
  // A data file was read or written: its folder is where the file dialogs start.
  void RememberDataFolder(const QString& fileName);
  // The size of the window's normal state, as it is kept with the settings.
  QSize NormalClientSize() const;

  // The approximation run with the window as its user interface.
  void RunApproximation();
  void SetRunning(bool running);
  // The temporary picture of the Print command, in the current working directory.
  static QString PrintFilePath();

  fit::Session& session_;
  // The session's objects, named as the commands use them.
  data::DataTable& Table;
  fit::CalcSettings& Settings;
  fit::FitState& Fit;
  formula::FormulaEngine& Formula;
  diagram::TDiagramImage& diagram_;
  diagram::RasterCanvas& canvas_;
  // The folder of the sound and the help documents (see ProgramFolders.h).
  QString DataDir;
  // Least time between two progress reports of a run, and so between two looks at the events.
  std::chrono::milliseconds ProgressInterval{100};

  // Controls, named as on the form.
  QWidget* Client = nullptr;
  QWidget* Panel1 = nullptr;
  std::array<QToolButton*, 11> SpeedButtons{};  // SpeedButton1 to SpeedButton11
  DiagramView* DiagramImage1 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QToolButton* BitBtn1 = nullptr;
  StringGridView* StringGrid1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  // The picture type last chosen in Save Picture, offered first at its next use.
  int pictureType_ = 0;
  // Save Picture's size fields in the save dialog (shown for Save Picture only).
  QWidget* pictureSizeRow_ = nullptr;
  QLabel* pictureSizeLabel_ = nullptr;
  QSpinBox* pictureWidth_ = nullptr;
  QSpinBox* pictureHeight_ = nullptr;
  // What the diagram shows, to be drawn again at another size.
  DiagramRecipe recipe_;
  std::unique_ptr<TableHistory> history_;

  QMenu* File1 = nullptr;
  QMenu* Options1 = nullptr;
  QMenu* Sort1 = nullptr;
  QMenu* Help1 = nullptr;
  QMenu* Edit1Menu = nullptr;
  QAction* Undo1 = nullptr;
  QAction* Redo1 = nullptr;
  QAction* AddSigmaColumn1 = nullptr;  // the table's fourth column, for the sigma of each y
  QAction* NewProject1 = nullptr;
  QAction* OpenTextDataFile1 = nullptr;
  QAction* SaveTextDataFile1 = nullptr;
  QAction* SavePicture1 = nullptr;
  QAction* SaveReport1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* StartApproximation1 = nullptr;
  QAction* Epsilonvalue1 = nullptr;
  QAction* SetParameters1 = nullptr;
  QAction* ByX1 = nullptr;
  QAction* ByY1 = nullptr;
  QAction* ByXY1 = nullptr;
  // "Residual Plot": the refinement's residuals under the diagram (on at first).
  QAction* ResidualPlot1 = nullptr;
  QAction* Help2 = nullptr;
  QAction* Readme1 = nullptr;
  QAction* FunctionsforMinimization1 = nullptr;
  QAction* Runtimeserrors1 = nullptr;
  QAction* About1 = nullptr;

  std::unique_ptr<dialogs::TOKRightDlg> OKRightDlg;
  std::unique_ptr<dialogs::TOKBottomDlg1> OKBottomDlg1;
  std::unique_ptr<dialogs::TParam1C> Param1C;

  std::unique_ptr<SoundPlayer> sound_;
  std::unique_ptr<helplink::HelpMenuActions> helpMenu_;
  std::unique_ptr<helplink::HelpLink> help_;
  QShortcut* stopShortcut_ = nullptr;
  QShortcut* formulaShortcut_ = nullptr;
  bool running_ = false;
  bool stopRequested_ = false;
  bool closePending_ = false;
};

}  // namespace orvelle::app

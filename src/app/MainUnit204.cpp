/*
 * Builds the main window, connects its controls to the command handlers and keeps the layout and
 * the diagram in step with the window's size. The constructor creates the controls, menu and tool
 * bar, connects them, and then lets FormCreate fill in the headings and the stored settings. Menu,
 * button and drop actions reach their handlers through RunCommand, which turns exceptions into
 * message boxes and refreshes the table and the picture. The running_ flag holds back commands,
 * drops and diagram resizing during a run, while stopRequested_ and closePending_ carry a stop or
 * close request to its end.
 */
#include "app/MainUnit204.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "app/AppSettings.h"
#include "app/DiagramView.h"
#include "app/ProgramFolders.h"
#include "app/SoundPlayer.h"
#include "app/StringGridView.h"
#include "app/TableHistory.h"
#include "app/ToolIcons.h"
#include "app/help/HelpLink.h"
#include "common/FloatFault.h"
#include "diagram/SystemPrint.h"
#include "dialogs/About.h"
#include "dialogs/ChordFilter.h"
#include "dialogs/DialogEps.h"
#include "dialogs/DialogFont.h"
#include "dialogs/DialogParameters.h"
#include "dialogs/LabelSize.h"
#include "dialogs/MessageBoxes.h"
#include "fit/ResidualPlot.h"

namespace orvelle::app {

namespace {

// The client size for which the coordinates in BuildControls are laid out; PlaceControls shares
// out whatever the window has beyond it.
constexpr int kClientWidth = 794;
constexpr int kClientHeight = 529;
// The picture sizes Save Picture offers, in pixels a side.
constexpr int kLeastPictureSide = 16;
constexpr int kLargestPictureSide = 10000;

// One tool bar button. Its left edge is in pixels within Panel1; the top and the 25 by 25 size are
// the same for the whole row.
struct ToolButtonPlace {
  int left;
  const char* hint;
  ToolIcon icon;
};

// The position in this table is the index into SpeedButtons and must match buttonCommands in
// ConnectCommands; index 8 is also addressed directly for Set Parameters and index 9 for Help.
// Lefts 24 apart let 25 pixel buttons share an edge, while a larger step separates groups: the
// button at 32 ends at 57 and the next starts at 64.
constexpr ToolButtonPlace kToolButtons[11] = {
    {8, "New", ToolIcon::New},
    {32, "Open data", ToolIcon::Open},
    {64, "Save data", ToolIcon::SaveData},
    {88, "Save picture", ToolIcon::SavePicture},
    {112, "Save Report", ToolIcon::SaveReport},
    {144, "Print Picture", ToolIcon::Print},
    {176, "Start Approximation", ToolIcon::Start},
    {200, "Options", ToolIcon::Options},
    {224, "Set Parameters", ToolIcon::SetParameters},
    {408, "Help", ToolIcon::Help},
    {432, "About", ToolIcon::About},
};

// A stand-in face may be wider than the form's own: narrow the label's font until its longest
// word fits the label's width.
void NarrowFontToFit(QLabel& label, const QString& longestWord) {
  QFont font = label.font();
  // Seven widths are tried, from 100 down to 70 percent. If none fits, the loop ends with the font
  // at 70 and that one is used.
  for (int stretch = 100; stretch >= 70; stretch -= 5) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(longestWord) <= label.width()) break;
  }
  label.setFont(font);
}

// The first local file of a drag, if it carries one.
std::optional<QString> DraggedFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return std::nullopt;
  // Links that are not local files are passed over, so a drag that mixes both still yields its
  // first local file; further files are ignored.
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return std::nullopt;
}

}  // namespace

TForm1::TForm1(fit::Session& session, diagram::RasterCanvas& canvas, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      Table(session.Table()),
      Settings(session.Settings()),
      Fit(session.State()),
      Formula(session.Engine()),
      diagram_(session.Diagram()),
      canvas_(canvas),
      history_(std::make_unique<TableHistory>(session.Table())),
      sound_(std::make_unique<SoundPlayer>()) {
  setWindowTitle(dialogs::kProgramTitle);
  setWindowIcon(MakeProgramIcon());
  setFont(dialogs::SansFont(11));
  diagram_.PrintCommand = diagram::SystemPrintCommand();
  dialogs::ChordFilter::InstallOnApplication(this);
  // ConnectCommands comes last because it uses the grid, the actions and the tool buttons that the
  // three calls before it create. BuildToolBar needs Client, which BuildControls makes.
  BuildControls();
  BuildMenu();
  BuildToolBar();
  ConnectCommands();
  // The form's size is the default and the least; the menu bar comes on top of the client area.
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  // Taken before FormCreate applies the stored window size; afterwards, the last used size would
  // become the least one.
  setMinimumSize(size());
  setAcceptDrops(true);
  // The formula box takes dropped text; a dropped file goes to the window.
  Edit1->installEventFilter(this);
  // Runs after the signals are connected, so restoring the formula and the residual check mark
  // also runs their change handlers.
  FormCreate();
}

// Defined here, where the types held through unique_ptr, such as TableHistory and SoundPlayer, are
// complete, as their deletion requires.
TForm1::~TForm1() = default;

// Places the controls at fixed positions within Client. PlaceControls repeats these numbers with
// the extra space added, so a position changed here must be changed there too, or the control
// jumps at the first resize.
void TForm1::BuildControls() {
  Client = new QWidget(this);
  Client->setMinimumSize(kClientWidth, kClientHeight);
  Client->resize(kClientWidth, kClientHeight);
  setCentralWidget(Client);

  DiagramImage1 = new DiagramView(canvas_, Client);
  DiagramImage1->setGeometry(8, 32, diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
  DiagramImage1->setToolTip("Diagram");

  Label8 = new QLabel("Function:", Client);
  Label8->setGeometry(19, 354, 44, 13);
  dialogs::FitLabelToText(*Label8, 44);
  Edit1 = new QLineEdit("a*x+b", Client);
  Edit1->setGeometry(80, 352, 375, 21);
  Edit1->setToolTip("Approximation function");

  Label1 = new QLabel("Report Of Calculations:", Client);
  Label1->setGeometry(8, 390, 60, 26);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  // Word wrap breaks between words, so the longest single word decides whether the label fits its
  // 60 pixels.
  NarrowFontToFit(*Label1, "Calculations:");

  Memo1 = new QPlainTextEdit(Client);
  Memo1->setGeometry(80, 384, 375, 116);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setToolTip("Report Of Calculations");
  Memo1->setPlainText("\nWelcome!");

  BitBtn1 = new QToolButton(Client);
  BitBtn1->setGeometry(11, 440, 57, 49);
  BitBtn1->setText("Start");
  BitBtn1->setToolTip("Start Approximation");
  BitBtn1->setIcon(MakeToolIcon(ToolIcon::Start));
  BitBtn1->setIconSize(QSize(18, 18));
  BitBtn1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

  StringGrid1 = new StringGridView(Table, Client);
  StringGrid1->setGeometry(464, 3, 323, 497);
  StringGrid1->setToolTip("Data table");

  StatusBar1 = new QStatusBar(Client);
  StatusBar1->setGeometry(0, 510, kClientWidth, 19);
  StatusBar1->setSizeGripEnabled(false);
  // Created without a parent; addWidget below hands it to the status bar, which then owns it.
  StatusPanel = new QLabel("Entering parameters");
  StatusPanel->setFixedWidth(800);
  StatusBar1->addWidget(StatusPanel);

  // Both file dialogs live as long as the window and are shown again for later commands, which is
  // how the folder set by RememberDataFolder and the last chosen name carry over.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  SaveDialog1 = new QFileDialog(this);
  SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog1->setFileMode(QFileDialog::AnyFile);
  // The save commands ask their own "File exist!" question after their extension rule.
  SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
  BuildPictureSizeRow();
  // The controls follow the client area's size from now on.
  Client->installEventFilter(this);
}

// Save Picture's own row of the save dialog: the size of a PNG or bitmap picture, the
// diagram's size at first. A vector picture has no pixels to count, and the row is disabled.
void TForm1::BuildPictureSizeRow() {
  // The size row goes into the layout of Qt's own dialog, and a native dialog has no such layout.
  // The option must be set before layout() is asked for.
  SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
  // The cast gives null if the dialog's layout is not a grid. The row is then not placed, but the
  // boxes still exist, because SavePicture1Click reads and sets them in either case.
  auto* grid = qobject_cast<QGridLayout*>(SaveDialog1->layout());
  pictureSizeRow_ = new QWidget(SaveDialog1);
  auto* row = new QHBoxLayout(pictureSizeRow_);
  row->setContentsMargins(0, 0, 0, 0);
  pictureWidth_ = new QSpinBox(pictureSizeRow_);
  pictureHeight_ = new QSpinBox(pictureSizeRow_);
  for (QSpinBox* box : {pictureWidth_, pictureHeight_}) {
    box->setRange(kLeastPictureSide, kLargestPictureSide);
    box->setSuffix(" px");
  }
  pictureWidth_->setObjectName("pictureWidth");
  pictureHeight_->setObjectName("pictureHeight");
  row->addWidget(pictureWidth_);
  row->addWidget(new QLabel(QString::fromUtf8("\u00d7"), pictureSizeRow_));
  row->addWidget(pictureHeight_);
  row->addStretch();
  auto* label = new QLabel("Picture size:", SaveDialog1);
  label->setBuddy(pictureWidth_);
  if (grid) {
    // rowCount() is the first row below those in use. The label takes column 0 and the size boxes
    // span the rest, so a grid of three columns gives them a span of two.
    const int at = grid->rowCount();
    grid->addWidget(label, at, 0);
    grid->addWidget(pictureSizeRow_, at, 1, 1, grid->columnCount() - 1);
  }
  // Hidden from the start because the data and report commands share this dialog;
  // SavePicture1Click shows the row before asking for a name and hides it again afterwards.
  label->setVisible(false);
  pictureSizeRow_->setVisible(false);
  pictureSizeLabel_ = label;
  // This follows the user's changes of file type while the dialog is open. The state on opening is
  // set by SavePicture1Click from the type chosen last time.
  connect(SaveDialog1, &QFileDialog::filterSelected, pictureSizeRow_, [this](const QString& filter) {
    pictureSizeRow_->setEnabled(!filter.contains("*.svg"));
  });
}

// The captions read as always; "&" marks the letter that Alt, then the letter, chooses.
void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  File1 = bar->addMenu("&File");
  NewProject1 = File1->addAction("&New");
  OpenTextDataFile1 = File1->addAction("&Open Text Data File");
  SaveTextDataFile1 = File1->addAction("&Save Text Data File");
  SavePicture1 = File1->addAction("Save P&icture");
  SaveReport1 = File1->addAction("Save &Report");
  Print1 = File1->addAction("&Print");
  File1->addSeparator();
  Exit1 = File1->addAction("E&xit");

  // The table's undo and redo, where a user looks for them.
  Edit1Menu = bar->addMenu("&Edit");
  Undo1 = Edit1Menu->addAction("&Undo");
  Redo1 = Edit1Menu->addAction("&Redo");
  Edit1Menu->addSeparator();
  AddSigmaColumn1 = Edit1Menu->addAction(QString::fromUtf8("&Add \u03c3 Column"));

  Options1 = bar->addMenu("&Options");
  StartApproximation1 = Options1->addAction("&Start Approximation");
  Epsilonvalue1 = Options1->addAction("&Options");
  SetParameters1 = Options1->addAction("Set &Parameters");
  // Epsilonvalue1Click switches this item and its tool button together, according to whether
  // custom parameters are chosen.
  SetParameters1->setEnabled(false);
  ResidualPlot1 = Options1->addAction("Residual P&lot");
  ResidualPlot1->setCheckable(true);
  // The state when nothing else is known; FormCreate then sets what ReadResidualPlot returns.
  ResidualPlot1->setChecked(true);
  Sort1 = Options1->addMenu("So&rt");
  ByX1 = Sort1->addAction("By &X related with Y");
  ByY1 = Sort1->addAction("By &Y related with X");
  ByXY1 = Sort1->addAction("By X &and Y not related");

  Help1 = bar->addMenu("&Help");
  Help2 = Help1->addAction("&Help");
  Readme1 = Help1->addAction("&Readme");
  FunctionsforMinimization1 = Help1->addAction("&Standard Functions");
  Runtimeserrors1 = Help1->addAction("Run &time errors");
  About1 = Help1->addAction("&About");

  // The drop-down menus are windows of their own and do not inherit the form's font.
  for (QMenu* menu : {File1, Edit1Menu, Options1, Sort1, Help1}) menu->setFont(bar->font());

  // The usual keys, shown beside their items; the captions stay as they are.
  NewProject1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  OpenTextDataFile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  SaveTextDataFile1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  StartApproximation1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  Help2->setShortcut(QKeySequence(Qt::Key_F1));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
}

void TForm1::BuildToolBar() {
  // The buttons share this one parent, so SetRunning can disable the whole tool bar for a run with
  // a single call.
  Panel1 = new QWidget(Client);
  Panel1->setGeometry(0, 0, 465, 25);
  for (int i = 0; i < 11; ++i) {
    auto* button = new QToolButton(Panel1);
    button->setGeometry(kToolButtons[i].left, 0, 25, 25);
    button->setToolTip(kToolButtons[i].hint);
    button->setIcon(MakeToolIcon(kToolButtons[i].icon));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    SpeedButtons[i] = button;
  }
  SpeedButtons[8]->setEnabled(false);  // SpeedButton9 follows "Set Parameters"
}

// Wires signals to handlers through two local helpers: `command` for plain commands, and
// `replacing` for those that discard the table's contents. A new command that replaces the data
// belongs to the second, or unsaved edits would be lost without a question.
void TForm1::ConnectCommands() {
  // A run keeps the menu and the tool bar disabled; their keys wait for its end too.
  const auto command = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
      // Exit is let through during a run because it leads to closeEvent, which asks the run to
      // stop and postpones the closing.
      if (running_ && handler != &TForm1::Exit1Click) return;
      RunCommand([this, handler] { (this->*handler)(); });
    });
  };
  // New and Open replace the table: unsaved edits are asked about first.
  const auto replacing = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
      // The question comes before RunCommand, since DataMayBeReplaced runs the save through
      // RunCommand itself and then judges by whether the data still counts as modified.
      if (running_ || !DataMayBeReplaced()) return;
      RunCommand([this, handler] { (this->*handler)(); });
    });
  };
  replacing(NewProject1, &TForm1::NewProject1Click);
  replacing(OpenTextDataFile1, &TForm1::OpenTextDataFile1Click);
  command(SaveTextDataFile1, &TForm1::SaveTextDataFile1Click);
  command(SavePicture1, &TForm1::SavePicture1Click);
  command(SaveReport1, &TForm1::SaveReport1Click);
  command(Print1, &TForm1::Print1Click);
  command(Exit1, &TForm1::Exit1Click);
  command(StartApproximation1, &TForm1::StartApproximation1Click);
  command(Epsilonvalue1, &TForm1::Epsilonvalue1Click);
  command(SetParameters1, &TForm1::SetParameters1Click);
  command(ByX1, &TForm1::ByX1Click);
  command(ByY1, &TForm1::ByY1Click);
  command(ByXY1, &TForm1::ByXY1Click);
  command(About1, &TForm1::About1Click);
  command(Undo1, &TForm1::Undo1Click);
  command(Redo1, &TForm1::Redo1Click);
  command(AddSigmaColumn1, &TForm1::AddSigmaColumn1Click);
  // Offered while the column is not shown.
  const auto sigmaShown = [this] {
    AddSigmaColumn1->setEnabled(!StringGrid1->Model().ShowsSigma());
  };
  connect(&StringGrid1->Model(), &QAbstractItemModel::columnsInserted, this, sigmaShown);
  connect(&StringGrid1->Model(), &QAbstractItemModel::columnsRemoved, this, sigmaShown);
  // Called once by hand, because the signals above report later changes and not the columns
  // present now.
  sigmaShown();
  // Connected to toggled rather than triggered, so that a setChecked call that changes the state,
  // such as the one in FormCreate, also updates the recipe.
  connect(ResidualPlot1, &QAction::toggled, this, &TForm1::ResidualPlot1Toggled);

  // Each tool bar button calls the handler of its menu item.
  QAction* const buttonCommands[11] = {
      NewProject1,         OpenTextDataFile1, SaveTextDataFile1, SavePicture1, SaveReport1, Print1,
      StartApproximation1, Epsilonvalue1,     SetParameters1,    Help2,        About1};
  for (int i = 0; i < 11; ++i) {
    if (i == 9) continue;  // SpeedButton10 keeps working while the help items are disabled
    QAction* action = buttonCommands[i];
    // Triggering the action, rather than calling the handler, gives the button the same checks for
    // a run and for unsaved data as the menu item.
    connect(SpeedButtons[i], &QToolButton::clicked, action, [action] { action->trigger(); });
  }
  // Connected without the running_ check of `command`: during a run this button reads Stop, and
  // Button1Click must still be reached to request it.
  connect(BitBtn1, &QToolButton::clicked, this, [this] { RunCommand([this] { Button1Click(); }); });

  // FormCreate passes this object to HelpLink, so it has to exist before that.
  helpMenu_ = std::make_unique<helplink::HelpMenuActions>(Help2, Readme1, FunctionsforMinimization1,
                                                          Runtimeserrors1);
  // help_ is created in FormCreate, after these connections, hence the null checks. F1 is also
  // held back during a run.
  connect(Help2, &QAction::triggered, this, [this] {
    if (help_ && !running_) help_->Help2Click();
  });
  connect(Readme1, &QAction::triggered, this, [this] {
    if (help_) help_->Readme1Click();
  });
  connect(FunctionsforMinimization1, &QAction::triggered, this, [this] {
    if (help_) help_->FunctionsforMinimization1Click();
  });
  connect(Runtimeserrors1, &QAction::triggered, this, [this] {
    if (help_) help_->Runtimeserrors1Click();
  });
  connect(SpeedButtons[9], &QToolButton::clicked, this, [this] {
    if (help_) help_->SpeedButton10Click();
  });

  connect(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
  // Enter in the formula box starts the approximation, as the Start button does.
  connect(Edit1, &QLineEdit::returnPressed, this,
          [this] { RunCommand([this] { StartApproximation1Click(); }); });
  StringGrid1->SetEnterAction([this] { RunCommand([this] { StringGrid1Enter(); }); });
  // Capturing by reference is enough in the inner lambda, as RunCommand calls it before returning
  // and does not keep it.
  StringGrid1->SetPasteAction([this](int firstRow, const QString& text) {
    RunCommand([&] { StringGrid1Paste(firstRow, text); });
  });
  StringGrid1->SetEditedAction([this] { TableEdited(); });

  // The formula box from anywhere, the table's Ctrl+Tab among other ways.
  formulaShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(formulaShortcut_, &QShortcut::activated, this, [this] {
    Edit1->setFocus(Qt::ShortcutFocusReason);
    Edit1->selectAll();
  });
  QWidget::setTabOrder(StringGrid1, Edit1);

  stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape must stop the run whichever of the program's windows has the focus. SetRunning enables
  // the shortcut for the run alone, which leaves the key to editors and dialogs the rest of the
  // time.
  stopShortcut_->setContext(Qt::ApplicationShortcut);
  stopShortcut_->setEnabled(false);
  // Sets a flag and returns. The run's interface object was given stopRequested_, and SetRunning
  // clears it at both the start and the end of a run.
  connect(stopShortcut_, &QShortcut::activated, this, [this] { stopRequested_ = true; });
}

// Finds the program's folders, fills the start values and headings, and then restores what the
// last session stored. It expects the finished controls and connections.
void TForm1::FormCreate() {
  move(0, 0);
  const ProgramFolders folders = FindProgramFolders(QCoreApplication::applicationDirPath());
  DataDir = folders.Data;
  // Start values are 1 until the Set Parameters dialog stores others.
  Fit.CustomStartValues.fill(Real6(1.0L));
  // The headings are cells of the table's own row 0. They are written straight into the table, so
  // the grid's model has to be refreshed after them.
  Table.SetCell(data::kColumnX, 0, data::kHeaderX);
  Table.SetCell(data::kColumnY, 0, data::kHeaderY);
  Table.SetCell(data::kColumnUses, 0, data::kHeaderUses);
  StringGrid1->Model().Refresh();
  help_ = std::make_unique<helplink::HelpLink>(*helpMenu_, DataDir, folders.HelpLibrary);
  // An exception while reading the settings shows a message instead of leaving the constructor.
  // The settings read before it stay in effect and the remaining ones are not read.
  RunCommand([this] {
    QSettings store(kOrganisation, kApplication);
    Edit1->setText(ReadFunction(store));
    bool maximized = false;
    if (const std::optional<QSize> kept = ReadWindowSize(store, maximized)) {
      // The stored size is that of the client area, raised in each direction to the least size:
      // 600 by 700 becomes 794 by 700. The menu bar's height is then added, as in the constructor.
      const QSize client = kept->expandedTo(QSize(kClientWidth, kClientHeight));
      resize(client.width(), client.height() + menuBar()->sizeHint().height());
    }
    // Set after the resize, so that restoring the maximised window returns it to the kept size.
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
    ResidualPlot1->setChecked(ReadResidualPlot(store));
    ReadCalcSettings(store, Settings);
  });
}

// closeEvent calls this once nothing can cancel the closing any more. A failure to store the
// settings shows a message but does not keep the window open, and the temporary print picture is
// removed either way.
void TForm1::FormClose() {
  RunCommand([this] {
    QSettings store(kOrganisation, kApplication);
    WriteWindowSize(store, NormalClientSize(), QSize(kClientWidth, kClientHeight),
                    isMaximized());
    WriteResidualPlot(store, ResidualPlot1->isChecked());
    WriteSettings(store, Edit1->text(), Settings);
  });
  QFile::remove(PrintFilePath());
}

// Gives the client size to store for the next start. A maximised or full-screen window reports the
// enlarged size, so its normal geometry is used, less the menu bar: 794 by 551 with a bar of 22
// gives 794 by 529.
QSize TForm1::NormalClientSize() const {
  if (!isMaximized() && !isFullScreen()) return Client->size();
  return normalGeometry().size() - QSize(0, menuBar()->height());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A run in progress sits below us on the stack: let it stop first, then close.
  if (running_) {
    // The close request is refused for now and remembered. When the run ends, SetRunning posts a
    // new close, which arrives here with running_ false and goes through the question about
    // unsaved data.
    stopRequested_ = true;
    closePending_ = true;
    event->ignore();
    return;
  }
  // A cancelled question, a cancelled save dialog and a failed write all keep the window open.
  if (!DataMayBeReplaced()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // A window maximised or restored gets its new client size through the resize.
  if (event->type() == QEvent::WindowStateChange) PlaceControls();
}

// Shares out the space beyond the base size: extra width goes to the diagram, formula and report,
// while the table keeps its width and moves right. Extra height goes two thirds to the diagram and
// the rest to the report. A client of 894 by 829 gives dw 100, dh 300, diagramDh 200 and reportDh
// 100; the report then spans 584 to 800, level with the table's bottom.
void TForm1::PlaceControls() {
  // Never negative, so a client area below the base size keeps the base layout instead of
  // shrinking the controls.
  const int dw = std::max(0, Client->width() - kClientWidth);
  const int dh = std::max(0, Client->height() - kClientHeight);
  const int diagramDh = dh * 2 / 3;
  // Taken as the remainder so that rounding loses no pixel: a dh of 100 splits into 66 and 34.
  const int reportDh = dh - diagramDh;
  DiagramImage1->setGeometry(8, 32, diagram::kDiagramImage1Width + dw,
                             diagram::kDiagramImage1Height + diagramDh);
  Label8->move(19, 354 + diagramDh);
  Edit1->setGeometry(80, 352 + diagramDh, 375 + dw, 21);
  Label1->move(8, 390 + diagramDh);
  Memo1->setGeometry(80, 384 + diagramDh, 375 + dw, 116 + reportDh);
  BitBtn1->move(11, 440 + diagramDh);
  StringGrid1->setGeometry(464 + dw, 3, 323, 497 + dh);
  StatusBar1->setGeometry(0, 510 + dh, kClientWidth + dw, 19);
  StatusPanel->setFixedWidth(800 + dw);
  // Must follow the setGeometry call for the diagram, because it compares the view's new size with
  // the canvas.
  FitDiagramToView();
}

// Brings the canvas to the view's size and draws the recipe again. Equal sizes return early, so
// layout calls that leave the diagram alone cost no redraw; SetRunning calls this after a run to
// catch up on a resize.
void TForm1::FitDiagramToView() {
  // The run draws on the image it started with; it gets the new size once it has ended.
  if (running_ || DiagramImage1->size() == QSize(canvas_.Width(), canvas_.Height())) return;
  canvas_.Resize(DiagramImage1->width(), DiagramImage1->height());
  RedrawDiagram();
}

// Also reached from resize events, outside RunCommand, so a FloatFault is caught here; other
// exceptions pass on. PlotPoints calls DrawRecipe directly instead, and its faults are reported to
// the user.
void TForm1::RedrawDiagram() {
  try {
    DrawRecipe(recipe_, diagram_, session_);
  } catch (const FloatFault&) {
    // As when it was first drawn: what was drawn before the fault stays.
  }
  RefreshDiagram();
}

void TForm1::ResidualPlot1Toggled(bool shown) {
  // Kept even when nothing is redrawn now. A run in progress replaces the recipe at its end and
  // reads the check mark again.
  recipe_.Residuals = shown;
  // The order of the tests matters: Run is dereferenced after the kind is known to be Fit, since
  // recipes made by Only leave it null.
  if (running_ || recipe_.What != DiagramRecipe::Kind::Fit || !fit::HasResidualPlot(*recipe_.Run)) {
    return;
  }
  RedrawDiagram();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && DraggedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DraggedFile(event->mimeData());
  // Checked again here because eventFilter passes drops on the formula box straight to this
  // method, whatever dragEnterEvent decided.
  if (running_ || !file) return;
  event->acceptProposedAction();
  if (!DataMayBeReplaced()) return;
  RunCommand([this, &file] { OpenDataFile(*file); });
}

// Watches two objects: a resize of Client lays the controls out again, and a file dragged over the
// formula box is treated as if it were over the window.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Client && event->type() == QEvent::Resize) PlaceControls();
  const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
  if (watched == Edit1 && (drag || event->type() == QEvent::Drop)) {
    // The cast holds for all three event types, as Qt derives the drag enter and drag move events
    // from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    if (DraggedFile(drop->mimeData())) {
      if (event->type() == QEvent::Drop) {
        dropEvent(drop);
      } else if (!running_) {
        drop->acceptProposedAction();
      }
      // Ends the handling here, so the formula box does not insert the file's address as text.
      // Drags without a local file fall through and reach the box as usual.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Has to be called before the About, Options and Set Parameters commands can run, because their
// handlers use these dialogs directly.
void TForm1::CreateDialogs() {
  OKRightDlg = std::make_unique<dialogs::TOKRightDlg>(this);
  OKBottomDlg1 = std::make_unique<dialogs::TOKBottomDlg1>(this);
  Param1C = std::make_unique<dialogs::TParam1C>(this);
}

// Start values are entered for the parameters of one particular formula, so any change of its text
// makes them count as not entered.
void TForm1::Edit1Change() { Settings.StartValuesEntered = false; }

// Runs a command and shows what it throws in an error box, so callers cannot learn of a failure
// from an exception. DataMayBeReplaced therefore checks the modified state after a save.
void TForm1::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const FloatFault& fault) {
    dialogs::ShowErrorBox(this, fault.what());
  } catch (const std::exception& error) {
    dialogs::ShowErrorBox(this, QString::fromLocal8Bit(error.what()));
  }
  // Done after a failure as well, since the command may have changed the table or drawn part of
  // the picture before it threw.
  RefreshGrid();
  RefreshDiagram();
}

void TForm1::ShowMessage(const std::string& text) {
  dialogs::ShowMessage(this, QString::fromStdString(text));
}

// Empty lines are kept, and an empty report gives a list with one empty string, which
// WriteReportTo writes as a single line end.
QStringList TForm1::MemoLines() const { return Memo1->toPlainText().split('\n'); }

QString TForm1::StatusText() const { return StatusPanel->text(); }

void TForm1::RefreshGrid() { StringGrid1->Model().Refresh(); }

// update() schedules a repaint for the event loop, so several calls in a row are merged into one
// painting.
void TForm1::RefreshDiagram() { DiagramImage1->update(); }

}  // namespace orvelle::app

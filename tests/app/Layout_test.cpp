/*
 * Checks how the main window is laid out just after it starts: positions and sizes, captions,
 * hints, menu order and the columns of the data table. Most tests only read properties of the
 * widgets; the last one shows the window, draws three points and looks at the pixels of a grabbed
 * picture. The numbers are exact, so moving or resizing a control means changing them here too.
 */
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "app/DiagramView.h"
#include "app/StringGridView.h"

namespace orvelle::testing {
namespace {

using LayoutTest = AppFixture;

TEST_F(LayoutTest, WindowAndControlsSitWhereTheFormPutsThem) {
  app::TForm1& f = *form_;
  const app::TForm1TestAccess& c = *controls_;
  EXPECT_EQ(f.windowTitle(), "Orvelle");
  EXPECT_EQ(f.pos(), QPoint(0, 0));
  // The status bar ends the client area: its top at 510 plus its height of 19 gives 529, and its
  // width is the full 794.
  EXPECT_EQ(c.Client->size(), QSize(794, 529));
  // The form's size is the least the window takes; it may grow and be maximised.
  EXPECT_EQ(f.minimumSize(), f.size());
  EXPECT_TRUE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  struct Place {
    QWidget* control;
    QRect rect;
  };
  // Rectangles are x, y, width, height. They are compared with geometry(), which is relative to
  // the parent widget and not to the screen.
  const Place places[] = {
      {c.Panel1, {0, 0, 465, 25}},         {c.DiagramImage1, {8, 32, 447, 311}},
      {c.Edit1, {80, 352, 375, 21}},       {c.Label1, {8, 390, 60, 26}},
      {c.Memo1, {80, 384, 375, 116}},      {c.BitBtn1, {11, 440, 57, 49}},
      {c.StringGrid1, {464, 3, 323, 497}}, {c.StatusBar1, {0, 510, 794, 19}},
  };
  for (const Place& place : places) {
    EXPECT_EQ(place.control->geometry(), place.rect) << place.control->metaObject()->className();
  }
  // A label keeps its place and grows only when a stand-in face needs more room.
  EXPECT_EQ(c.Label8->pos(), QPoint(19, 354));
  EXPECT_EQ(c.Label8->height(), 13);
  EXPECT_GE(c.Label8->width(), 44);
  EXPECT_EQ(c.Label8->text(), "Function:");
  EXPECT_EQ(c.Label1->text(), "Report Of Calculations:");
  EXPECT_EQ(c.BitBtn1->text(), "Start");
  EXPECT_EQ(c.BitBtn1->toolTip(), "Start Approximation");
  EXPECT_EQ(c.Edit1->toolTip(), "Approximation function");
  EXPECT_EQ(c.Memo1->toolTip(), "Report Of Calculations");
  EXPECT_EQ(c.StringGrid1->toolTip(), "Data table");
  EXPECT_EQ(c.DiagramImage1->toolTip(), "Diagram");
  EXPECT_TRUE(c.Memo1->isReadOnly());
  EXPECT_EQ(f.MemoLines(), (QStringList{"", "Welcome!"}));
  EXPECT_EQ(f.StatusText(), "Entering parameters");
}

TEST_F(LayoutTest, ToolBarButtonsHaveTheirPlacesAndHints) {
  // Left edge and hint of each button, from left to right. Buttons are 25 wide, so the first
  // covers x from 8 to 32 and shares its last pixel column with the second, which starts at 32.
  const std::pair<int, const char*> buttons[11] = {{8, "New"},
                                                   {32, "Open data"},
                                                   {64, "Save data"},
                                                   {88, "Save picture"},
                                                   {112, "Save Report"},
                                                   {144, "Print Picture"},
                                                   {176, "Start Approximation"},
                                                   {200, "Options"},
                                                   {224, "Set Parameters"},
                                                   {408, "Help"},
                                                   {432, "About"}};
  for (int i = 0; i < 11; ++i) {
    QToolButton* button = controls_->SpeedButtons[i];
    // Failure messages count the buttons from 1, while the array counts from 0.
    EXPECT_EQ(button->geometry(), QRect(buttons[i].first, 0, 25, 25)) << i + 1;
    EXPECT_EQ(button->toolTip(), buttons[i].second) << i + 1;
    EXPECT_FALSE(button->icon().isNull()) << i + 1;
    // Index 8 is "Set Parameters", the one button that starts disabled; its menu item is checked
    // for the same state in the menu test.
    EXPECT_EQ(button->isEnabled(), i != 8) << i + 1;
  }
}

// Gives one string per menu entry, with "-" for a separator, so that a whole menu, its order and
// its dividers included, can be compared in one step. A submenu appears by its own caption only;
// its entries need a call of their own.
QStringList Captions(QMenu* menu) {
  QStringList captions;
  for (QAction* action : menu->actions()) {
    // The captions read without the mnemonic's "&".
    captions << (action->isSeparator() ? QString("-") : QString(action->text()).remove('&'));
  }
  return captions;
}

TEST_F(LayoutTest, MenuHoldsEveryCommandInOrder) {
  const QList<QAction*> menus = form_->menuBar()->actions();
  // An ASSERT, because the lines below index the list up to 3.
  ASSERT_EQ(menus.size(), 4);
  EXPECT_EQ(QString(menus[0]->text()).remove('&'), "File");
  EXPECT_EQ(QString(menus[1]->text()).remove('&'), "Edit");
  EXPECT_EQ(QString(menus[2]->text()).remove('&'), "Options");
  EXPECT_EQ(QString(menus[3]->text()).remove('&'), "Help");
  EXPECT_EQ(Captions(controls_->File1),
            (QStringList{"New", "Open Text Data File", "Save Text Data File", "Save Picture",
                         "Save Report", "Print", "-", "Exit"}));
  EXPECT_EQ(
      Captions(controls_->Options1),
      (QStringList{"Start Approximation", "Options", "Set Parameters", "Residual Plot", "Sort"}));
  EXPECT_EQ(Captions(controls_->Sort1),
            (QStringList{"By X related with Y", "By Y related with X", "By X and Y not related"}));
  EXPECT_EQ(Captions(controls_->Help1),
            (QStringList{"Help", "Readme", "Standard Functions", "Run time errors", "About"}));
  EXPECT_FALSE(controls_->SetParameters1->isEnabled());
}

TEST_F(LayoutTest, DataTableHasItsColumnsRowsAndHeaders) {
  app::StringGridView& grid = *controls_->StringGrid1;
  // The headings are not model rows, so the model has exactly the 299 rows for data, and its row 0
  // is row 1 of the session's table.
  EXPECT_EQ(grid.model()->rowCount(), 299);
  EXPECT_EQ(grid.model()->columnCount(), 3);
  // The three widths add up to 299 of the control's 323 pixels; the remaining 24 are not given to
  // any column.
  EXPECT_EQ(grid.columnWidth(0), 133);
  EXPECT_EQ(grid.columnWidth(1), 134);
  EXPECT_EQ(grid.columnWidth(2), 32);
  EXPECT_EQ(grid.rowHeight(0), 16);
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), " x ");
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), " y = F ( x )");
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Uses");
  EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
}

// A picture of the window after the points are shown: a blank or broken window fails.
TEST_F(LayoutTest, GrabbedWindowShowsControlsAndThePoints) {
  FillTable({{"0", "0", "+"}, {"1", "2", "+"}, {"2", "1", "+"}});
  form_->show();
  // Waits until the window system has really put the window on screen, so the grab does not come
  // too early.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  form_->StringGrid1Enter();
  const QImage image = form_->grab().toImage();
  image.save(PathOf("window.png"));
  // The copy above disappears with the temporary folder. Setting ORVELLE_GRAB to a path keeps
  // another one to look at.
  if (qEnvironmentVariableIsSet("ORVELLE_GRAB")) image.save(qEnvironmentVariable("ORVELLE_GRAB"));
  ASSERT_FALSE(image.isNull());
  // The grab covers the whole window, menu bar included, so the diagram's corner is translated
  // into window coordinates first. Reading pixels at these positions assumes a device pixel ratio
  // of 1.
  const QPoint diagram = controls_->DiagramImage1->mapTo(form_.get(), QPoint(0, 0));
  // The diagram: white inside, a blue frame, red dots somewhere.
  EXPECT_EQ(image.pixelColor(diagram + QPoint(100, 100)), QColor(Qt::white));
  // The frame is the diagram's outermost pixel column, hence x = 0.
  EXPECT_EQ(image.pixelColor(diagram + QPoint(0, 150)), QColor(Qt::blue));
  // Counts pure red only, over the diagram's full 447 by 311 pixels. The limit of 10 leaves the
  // exact size of the dots open and still fails when no points are drawn.
  int red = 0;
  for (int y = 0; y < 311; ++y) {
    for (int x = 0; x < 447; ++x)
      red += image.pixelColor(diagram + QPoint(x, y)) == QColor(Qt::red);
  }
  EXPECT_GT(red, 10);
  // The form around the controls is not white, so the picture is not one blank sheet.
  EXPECT_NE(image.pixelColor(diagram + QPoint(-4, 150)), QColor(Qt::white));
}

}  // namespace
}  // namespace orvelle::testing

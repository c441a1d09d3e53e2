// The commands that hand over to other parts: sorting, About, help, start-up and the sound.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/SoundPlayer.h"
#include "app/StartUp.h"
#include "dialogs/About.h"

namespace orvelle::testing {
namespace {

using CommandsTest = AppFixture;

// In the first table y rises with x, so sorting by x brings 1 and 10 to row 1 together. In the
// second, 1 stands beside 30, yet row 1 ends as 1 and 10: that sort orders each column by itself
// and breaks up the pairs. The picture check before it must come first, as this second sort draws.
TEST_F(CommandsTest, SortsReorderTheTableAndOnlyTheUnrelatedOneRedraws) {
  FillTable({{"3", "30", "+"}, {"1", "10", "+"}, {"2", "20", "+"}});
  session_->Table().TestStringGrid();
  controls_->ByX1->trigger();
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  EXPECT_EQ(session_->Table().Cell(1, 1), "10");
  EXPECT_FALSE(canvas_->HasPicture());
  FillTable({{"3", "10", "+"}, {"1", "30", "+"}, {"2", "20", "+"}});
  controls_->ByXY1->trigger();
  EXPECT_EQ(session_->Table().Cell(0, 1), "1");
  EXPECT_EQ(session_->Table().Cell(1, 1), "10");
  EXPECT_TRUE(canvas_->HasPicture());
}

TEST_F(CommandsTest, SortsRefuseTablesWithoutData) {
  // A blank first row is enough for the refusal, although rows 2 and 3 hold points.
  FillTable({{"", "", ""}, {"1", "10", "+"}, {"2", "20", "+"}});
  ModalAnswerer answerer;
  controls_->ByY1->trigger();
  EXPECT_EQ(answerer.Texts(), QStringList{"Data not loaded!"});
}

TEST_F(CommandsTest, AboutShowsTheBoxWithItsButton) {
  ModalAnswerer answerer;
  bool okShown = false;
  // The handler runs while the box is open, so its findings are kept in a flag and checked after
  // the click has closed it.
  answerer.SetDialogHandler([&](QWidget* window) {
    auto& about = dynamic_cast<dialogs::TOKRightDlg&>(*window);
    okShown = about.OKBtn->isVisible() && !about.Label1->isVisible();
    about.OKBtn->click();
  });
  controls_->SpeedButtons[10]->click();
  EXPECT_TRUE(okShown);
}

TEST_F(CommandsTest, HelpWithoutTheLibraryShowsTheLoadErrorAndKeepsTheItems) {
  ModalAnswerer answerer;
  controls_->Readme1->trigger();
  controls_->SpeedButtons[9]->click();
  // One box for the menu item and one for the speed button; the count must hold before the first
  // is indexed.
  ASSERT_EQ(answerer.Seen().size(), 2);
  EXPECT_TRUE(answerer.Seen()[0].text.startsWith("Error in loading Help1.dll \u2116"))
      << answerer.Seen()[0].text.toStdString();
  EXPECT_TRUE(controls_->Help2->isEnabled());
  EXPECT_TRUE(controls_->Runtimeserrors1->isEnabled());
}

TEST_F(CommandsTest, StartUpShowsTheSplashThenLeavesTheWindowWithItsDialogs) {
  diagram::RasterCanvas canvas(diagram::kDiagramImage1Width, diagram::kDiagramImage1Height);
  fit::Session session(canvas);
  std::unique_ptr<app::TForm1> form = app::StartUp(session, canvas, std::chrono::milliseconds(10));
  EXPECT_TRUE(app::TForm1TestAccess(*form).HasDialogs());
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // The cast gives null for other kinds of window, which makes the left side false, so only a
    // splash still visible fails here.
    EXPECT_EQ(qobject_cast<dialogs::TOKRightDlg*>(window) && window->isVisible(), false);
  }
  form->close();
}

TEST(SoundPlayer, AMissingFileFallsBackToTheBeep) {
  app::SoundPlayer player;
  player.Play("no such sound.wav");
  EXPECT_TRUE(player.LastWasBeep());
}

}  // namespace
}  // namespace orvelle::testing

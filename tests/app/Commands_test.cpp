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

TEST_F(CommandsTest, SortsReorderTheTableAndOnlyTheUnrelatedOneRedraws) {
  FillTable({{"3", "30", "+"}, {"1", "10", "+"}, {"2", "20", "+"}});
  form_->Table.TestStringGrid();
  form_->ByX1->trigger();
  EXPECT_EQ(form_->Table.Cell(0, 1), "1");
  EXPECT_EQ(form_->Table.Cell(1, 1), "10");
  EXPECT_FALSE(form_->DiagramCanvas().HasPicture());
  FillTable({{"3", "10", "+"}, {"1", "30", "+"}, {"2", "20", "+"}});
  form_->ByXY1->trigger();
  EXPECT_EQ(form_->Table.Cell(0, 1), "1");
  EXPECT_EQ(form_->Table.Cell(1, 1), "10");
  EXPECT_TRUE(form_->DiagramCanvas().HasPicture());
}

TEST_F(CommandsTest, SortsRefuseTablesWithoutData) {
  FillTable({{"", "", ""}, {"1", "10", "+"}, {"2", "20", "+"}});
  ModalAnswerer answerer;
  form_->ByY1->trigger();
  EXPECT_EQ(answerer.Texts(), QStringList{"Data not loaded!"});
}

TEST_F(CommandsTest, AboutShowsTheBoxWithItsButton) {
  ModalAnswerer answerer;
  bool okShown = false;
  answerer.SetDialogHandler([&](QWidget* window) {
    auto& about = dynamic_cast<dialogs::TOKRightDlg&>(*window);
    okShown = about.OKBtn->isVisible() && !about.Label1->isVisible();
    about.OKBtn->click();
  });
  form_->SpeedButtons[10]->click();
  EXPECT_TRUE(okShown);
}

TEST_F(CommandsTest, HelpWithoutTheLibraryShowsTheLoadErrorAndKeepsTheItems) {
  ModalAnswerer answerer;
  form_->Readme1->trigger();
  form_->SpeedButtons[9]->click();
  ASSERT_EQ(answerer.Seen().size(), 2);
  EXPECT_TRUE(answerer.Seen()[0].text.startsWith("Error in loading Help1.dll \u2116"))
      << answerer.Seen()[0].text.toStdString();
  EXPECT_TRUE(form_->Help2->isEnabled());
  EXPECT_TRUE(form_->Runtimeserrors1->isEnabled());
}

TEST_F(CommandsTest, StartUpShowsTheSplashThenLeavesTheWindowWithItsDialogs) {
  std::unique_ptr<app::TForm1> form = app::StartUp(std::chrono::milliseconds(10));
  EXPECT_NE(form->OKRightDlg, nullptr);
  EXPECT_NE(form->OKBottomDlg1, nullptr);
  EXPECT_NE(form->Param1C, nullptr);
  for (QWidget* window : QApplication::topLevelWidgets()) {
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

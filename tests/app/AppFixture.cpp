/*
 * Runs a real main window for a test inside a temporary directory, which serves as both the
 * working directory and the user settings root. Start-up goes from canvas to session to form, and
 * closing runs the other way. The helpers drive dialogs, files and table cells of that window.
 */
#include "AppFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "ModalAnswerer.h"
#include "dialogs/DialogEps.h"

namespace orvelle::testing {

QStringList AppFixture::RunOptionsDialog(
    const std::function<void(dialogs::TOKBottomDlg1&)>& edit, bool ok, QStringList boxAnswers) {
  ModalAnswerer answerer(std::move(boxAnswers));
  // Set before the trigger below, so the handler is in place when the dialog opens; a window of
  // another type makes the reference cast throw std::bad_cast.
  answerer.SetDialogHandler([&](QWidget* window) {
    auto& dialog = dynamic_cast<dialogs::TOKBottomDlg1&>(*window);
    edit(dialog);
    (ok ? dialog.OKBtn : dialog.CancelBtn)->click();
  });
  controls_->Epsilonvalue1->trigger();
  return answerer.Texts();
}

void AppFixture::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  // QSettings::setPath does not affect QSettings objects that already exist, so both calls come
  // before StartWindow.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("settings"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("settings"));
  previousDir_ = QDir::currentPath();
  QDir::setCurrent(dir_.path());
  StartWindow();
}

void AppFixture::TearDown() {
  CloseWindow();
  QDir::setCurrent(previousDir_);
}

void AppFixture::StartWindow() {
  // Lets a test call this again to restart; without a window it does nothing.
  CloseWindow();
  canvas_ = std::make_unique<diagram::RasterCanvas>(diagram::kDiagramImage1Width,
                                                    diagram::kDiagramImage1Height);
  session_ = std::make_unique<fit::Session>(*canvas_);
  form_ = std::make_unique<app::TForm1>(*session_, *canvas_);
  controls_ = std::make_unique<app::TForm1TestAccess>(*form_);
  form_->CreateDialogs();
}

void AppFixture::CloseWindow() {
  if (!form_) return;
  {
    // A test that typed into the table leaves unsaved edits: the user lets them go.
    ModalAnswerer discard({"Discard"});
    form_->close();
  }
  // Reverse order of creation, since each object was built on references to the ones released
  // after it.
  controls_.reset();
  form_.reset();
  session_.reset();
  canvas_.reset();
}

void AppFixture::ShowActiveWindow() {
  form_->show();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
}

QString AppFixture::PathOf(const QString& name) const { return dir_.filePath(name); }

QString AppFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  QFile file(PathOf(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

QByteArray AppFixture::ReadFile(const QString& path) const {
  QFile file(path);
  // A file that cannot be opened and an empty one give the same result.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void AppFixture::FillTable(std::initializer_list<std::array<const char*, 3>> rows) {
  // Row 0 is left alone: the second triple lands in row 2.
  int row = 1;
  for (const auto& cells : rows) {
    for (int column = 0; column < 3; ++column)
      session_->Table().SetCell(column, row, cells[column]);
    ++row;
  }
}

}  // namespace orvelle::testing

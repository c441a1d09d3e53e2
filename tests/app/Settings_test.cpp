/*
 * These tests check how the window's settings survive a close and a restart. Each one closes the
 * window so that its settings are stored, reads or plants values through a separate QSettings
 * object, then starts the window again and compares what it took over. The window has to be closed
 * before the store is read or changed, because closing writes the settings and would replace
 * planted values.
 */
#include <QLineEdit>
#include <QSettings>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/AppSettings.h"
#include "common/NumberText.h"

namespace orvelle::testing {
namespace {

using SettingsTest = AppFixture;

TEST_F(SettingsTest, FirstStartTakesTheDefaultsAndExitStoresThem) {
  EXPECT_EQ(controls_->Edit1->text(), "a*sqr(x)+b*x+c");
  EXPECT_EQ(session_->Settings().Exectness, Real6(1e-12L));
  EXPECT_EQ(session_->Settings().MSumFlag, 0);
  CloseWindow();
  QSettings store(app::kOrganisation, app::kApplication);
  EXPECT_EQ(store.value("Function").toString(), "a*sqr(x)+b*x+c");
  EXPECT_EQ(store.value("Exectness").toString(), " 1.0E-0012");
  EXPECT_EQ(store.value("MSumFlag").toString(), "0");
  // The whole key list is compared, so a stored Refine would fail here while the flag is off.
  EXPECT_EQ(store.allKeys(), (QStringList{"Exectness", "Function", "MSumFlag"}));
}

TEST_F(SettingsTest, ValuesComeBackAtTheNextStart) {
  controls_->Edit1->setText(" a * x + b ");
  session_->Settings().Exectness = 0.00123L;
  session_->Settings().MSumFlag = 1;
  CloseWindow();
  {
    QSettings store(app::kOrganisation, app::kApplication);
    // The stored text keeps two significant digits: 0.00123 becomes 1.2E-0003, so the next start
    // gets 0.0012 and the third digit is lost.
    EXPECT_EQ(store.value("Exectness").toString(), " 1.2E-0003");
    EXPECT_EQ(store.value("MSumFlag").toString(), "1");
  }
  StartWindow();
  EXPECT_EQ(controls_->Edit1->text(), " a * x + b ");
  EXPECT_EQ(session_->Settings().Exectness, Real6(0.0012L));
  EXPECT_EQ(session_->Settings().MSumFlag, 1);
}

// Refine is kept as "1" while it is on; off, the settings hold no value for it, as before the
// flag existed, and it reads back as 0.
TEST_F(SettingsTest, RefineIsStoredAndRestored) {
  EXPECT_FALSE(session_->Settings().Refine);
  session_->Settings().Refine = true;
  CloseWindow();
  EXPECT_EQ(QSettings(app::kOrganisation, app::kApplication).value("Refine").toString(), "1");
  StartWindow();
  EXPECT_TRUE(session_->Settings().Refine);
  session_->Settings().Refine = false;
  CloseWindow();
  EXPECT_FALSE(QSettings(app::kOrganisation, app::kApplication).contains("Refine"));
  StartWindow();
  EXPECT_FALSE(session_->Settings().Refine);
  // Blanks around the value are ignored, but only 1 turns the flag on; "2" and "yes" read as off.
  for (const char* stored : {"0", "2", "yes", " 1 "}) {
    CloseWindow();
    QSettings(app::kOrganisation, app::kApplication).setValue("Refine", stored);
    StartWindow();
    EXPECT_EQ(session_->Settings().Refine, std::string(stored) == " 1 ") << stored;
  }
}

TEST_F(SettingsTest, AnEmptyFormulaStaysEmpty) {
  controls_->Edit1->clear();
  StartWindow();
  EXPECT_EQ(controls_->Edit1->text(), "");
}

// The first two fields are the texts planted in the store, the last two the values expected after
// the start; exectness and exactness differ by one letter.
struct StoredCase {
  const char* exectness;
  const char* mSumFlag;
  long double exactness;
  int flag;
};

// An exactness the Options dialog would refuse (not a number, or outside 1e-13 to 0.1, where
// "0.1" stores a little above 0.1) gives way to the default 1e-12, which the next exit stores;
// the flag is read as it was.
TEST_F(SettingsTest, AStoredExactnessTheDialogWouldRefuseTakesTheDefault) {
  const StoredCase cases[] = {
      {"1e-5", "1", 1e-5L, 1},         {"1.5e", "257", 1e-12L, 1}, {"abc", "x", 1e-12L, 0},
      {" 2.0E-0004", " 0 ", 2e-4L, 0}, {"-5", "1", 1e-12L, 1},     {"5", "1", 1e-12L, 1},
      {"0", "1", 1e-12L, 1},           {"0.1", "1", 1e-12L, 1},    {"1e-14", "1", 1e-12L, 1},
      {"0.05", "1", 0.05L, 1},
  };
  for (const StoredCase& c : cases) {
    CloseWindow();
    {
      // The block ends the QSettings object, whose destructor writes out pending changes, before
      // the window starts.
      QSettings store(app::kOrganisation, app::kApplication);
      store.setValue("Exectness", c.exectness);
      store.setValue("MSumFlag", c.mSumFlag);
    }
    StartWindow();
    EXPECT_EQ(session_->Settings().Exectness, Real6(c.exactness)) << c.exectness;
    EXPECT_EQ(session_->Settings().MSumFlag, c.flag) << c.mSumFlag;
    CloseWindow();
    // The exit replaces the planted text: "abc" was read as 1e-12, so " 1.0E-0012" is stored in
    // its place.
    EXPECT_EQ(QSettings(app::kOrganisation, app::kApplication)
                  .value("Exectness")
                  .toString()
                  .toStdString(),
              FormatScientific(Real6(c.exactness), 6))
        << c.exectness;
  }
}

TEST_F(SettingsTest, AnExactnessBeyondTheRealRangeIsShownAndTheWindowStillStarts) {
  CloseWindow();
  {
    QSettings store(app::kOrganisation, app::kApplication);
    store.setValue("Exectness", "1e99");
    store.setValue("Function", "a*x");
  }
  // The message appears during the start itself, so the answerer has to exist before StartWindow.
  ModalAnswerer answerer;
  StartWindow();
  EXPECT_EQ(answerer.Texts(), QStringList{"Floating point overflow"});
  EXPECT_EQ(answerer.Seen()[0].title, "Orvelle");
  // The formula is still taken from the store, although the exactness beside it could not be read.
  EXPECT_EQ(controls_->Edit1->text(), "a*x");
}

}  // namespace
}  // namespace orvelle::testing

/*
 * Edits the starting values of up to ten parameters and, when ShowLimits(true) was called, their
 * constraints in a panel at the right. LoadValues fills the rows and keeps their texts for Cancel;
 * the panel is loaded through its own Load and keeps its own snapshot. On OK, accept() converts
 * the rows just as StoreValues will and lets the panel check itself against those values. The
 * caller reads the values and the constraints after the dialog has closed.
 */
#include "dialogs/DialogParameters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "dialogs/DialogEps.h"
#include "dialogs/DialogFont.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/LabelSize.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/ParameterLimitsPanel.h"
#include "dialogs/ScreenPlace.h"

namespace orvelle::dialogs {

namespace {

constexpr const char* kRowCaption = "Enter parameter: ";
constexpr int kLabelWidth = 78;
constexpr int kWidth = 379;
constexpr int kHeight = 327;

}  // namespace

// A starting value is typed with the same characters as the exactness.
char NumberKeyFilter(char key) { return ExactnessKeyFilter(key); }

TParam1C::TParam1C(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Parameters");
  setFont(SansFont(11));
  setFixedSize(kWidth, kHeight);
  for (int i = 0; i < kRows; ++i) {
    // Five rows to a column, 48 pixels apart: i = 7 gives left 200 and top 16 + 48 * 2 = 112, with
    // its edit box at 128.
    const int left = i < 5 ? 16 : 200;
    const int top = 16 + 48 * (i % 5);
    Labels[i] = new QLabel("Enter parameter ", this);
    Labels[i]->setGeometry(left, top, kLabelWidth, 13);
    FitLabelToText(*Labels[i], kLabelWidth);
    Edits[i] = new QLineEdit(this);
    Edits[i]->setGeometry(left, top + 16, 161, 21);
    KeyFilter::Install(Edits[i], BehindDialogKeys(NumberKeyFilter));
  }
  OKBtn = new QPushButton("OK", this);
  OKBtn->setGeometry(79, 276, 66, 25);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setGeometry(232, 276, 66, 25);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TParam1C::reject);
  Limits = new ParameterLimitsPanel(this);
  // The panel starts at the dialog's normal right edge, so it comes into view only when ShowLimits
  // widens the window.
  Limits->setGeometry(kWidth, 0, ParameterLimitsPanel::kWidth, kHeight);
  Limits->hide();
}

void TParam1C::LoadValues(int count, std::span<const Real6> values,
                          std::span<const QString> names) {
  // After the clamp, `values` and `names` must still hold at least `count` elements; the spans are
  // indexed without a check.
  count = std::clamp(count, 0, kRows);
  LoadedCount = count;
  for (int i = 0; i < kRows; ++i) {
    // Rows beyond `count` get an empty snapshot, so Cancel clears whatever text they had kept.
    SavedValueTexts[i].clear();
    Edits[i]->setEnabled(false);
    Labels[i]->setEnabled(false);
    Labels[i]->setText(kRowCaption);
  }
  for (int i = 0; i < count; ++i) {
    const QString text = QString::fromStdString(FormatGeneral(values[i], '.'));
    SavedValueTexts[i] = text;
    Edits[i]->setText(text);
    Edits[i]->setEnabled(true);
    Labels[i]->setEnabled(true);
    Labels[i]->setText(kRowCaption + names[i]);
    FitLabelToText(*Labels[i], kLabelWidth);
  }
}

bool TParam1C::RunModal() {
  CentreOnScreen(this);
  return exec() == QDialog::Accepted;
}

void TParam1C::StoreValues(int count, std::span<Real6> values) const {
  count = std::clamp(count, 0, kRows);
  for (int i = 0; i < count; ++i) {
    // An empty or malformed text is no error here; only a value that Real6 cannot hold raises a
    // fault.
    const NumberRead read = ReadNumberToken(Edits[i]->text().toStdString());
    values[i] = Real6(read.ok ? read.value : read.partial);
  }
}

void TParam1C::reject() {
  CancelBtnClick();
  QDialog::reject();
}

void TParam1C::CancelBtnClick() {
  for (int i = 0; i < kRows; ++i) Edits[i]->setText(SavedValueTexts[i]);
  // The panel is restored even while hidden, so its rows never keep edits from a cancelled run.
  Limits->Restore();
}

void TParam1C::ShowLimits(bool shown) {
  LimitsShown = shown;
  Limits->setVisible(shown);
  // The size is fixed, so it has to be set again whenever the panel appears or goes.
  setFixedSize(kWidth + (shown ? ParameterLimitsPanel::kWidth : 0), kHeight);
}

void TParam1C::accept() {
  if (LimitsShown) {
    // Rows past LoadedCount stay zero; the values are a trial copy, and nothing reaches the caller
    // from here.
    std::array<Real6, kRows> values{};
    try {
      StoreValues(LoadedCount, values);
    } catch (const FloatFault&) {
      QDialog::accept();  // the store after OK faults as it always did
      return;
    }
    if (const std::optional<QString> problem = Limits->Problem(values)) {
      ShowMessage(this, *problem);
      // Returning without QDialog::accept() keeps the dialog open with the user's texts in place,
      // ready to be corrected.
      return;
    }
  }
  QDialog::accept();
}

}  // namespace orvelle::dialogs

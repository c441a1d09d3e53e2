/*
 * Moves the calculation settings into a set of controls and back around one modal run. LoadValues
 * and LoadAbsoluteSigma fill the controls and keep a snapshot of what they showed; RunModal lets
 * the user edit; StoreValues and AbsoluteSigma then read whatever the controls hold. Since Cancel
 * and Esc write the snapshot back, both loads have to come before each run, or an older state
 * would return. OK checks only the exactness, and the typing filters limit which characters reach
 * the text fields.
 */
#include "dialogs/DialogEps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "common/FloatFault.h"
#include "common/NumberText.h"
#include "dialogs/DialogFont.h"
#include "dialogs/KeyFilter.h"
#include "dialogs/LabelSize.h"
#include "dialogs/MessageBoxes.h"
#include "dialogs/ScreenPlace.h"
#include "fit/CalcSettings.h"
#include "fit/Criterion.h"

namespace orvelle::dialogs {

namespace {

constexpr int kCriterionItemHeight = 20;

// The criterion list's rows keep their height whatever the face's own line height.
class CriterionItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Only the height is replaced; the width still comes from the base class and so follows the
  // item's text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kCriterionItemHeight};
  }
};

// A malformed exactness text keeps what its conversion read, as every number text does.
long double ExactnessOf(const QString& text) {
  const NumberRead read = ReadNumberText(text.toStdString());
  // The ok flag goes no further than this, so callers see a plain number and a malformed text is
  // judged by its value alone.
  return read.ok ? read.value : read.partial;
}

// Only the upper end is checked: the callers pass a std::uint8_t, which cannot be negative.
QString CriterionText(int criterion) {
  return criterion < fit::kCriterionCount ? fit::kCriterionNames[criterion] : QString();
}

}  // namespace

char ExactnessKeyFilter(char key) {
  // Characters are judged one at a time, so a text such as "--1e" can still be typed and is left
  // to the conversion. Key 8 is backspace and has to be listed, or the filter would swallow it.
  const bool passes = key == 8 || key == '-' || key == '.' || (key >= '0' && key <= '9') ||
                      key == 'E' || key == 'e';
  return passes ? key : 0;
}

TOKBottomDlg1::TOKBottomDlg1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle("Calculation Parameters");
  setFont(SansFont(11));
  setFixedSize(311, 259);

  Bevel1 = new QFrame(this);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 297, 241);

  OKBtn = new QPushButton("OK", this);
  OKBtn->setGeometry(63, 196, 66, 25);
  // Enter passes the typing filters untouched, so the dialog can press this button with it.
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setGeometry(184, 196, 66, 25);

  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(32, 40, 249, 21);
  KeyFilter::Install(Edit1, BehindDialogKeys(ExactnessKeyFilter));
  Label1 = new QLabel("Enter the exactness of Calculations", this);
  Label1->setGeometry(32, 24, 166, 13);

  CheckBox1 = new QCheckBox("Flag of minimizing sum", this);
  CheckBox1->setGeometry(32, 72, 249, 17);
  CheckBox2 = new QCheckBox("Custom parameters", this);
  CheckBox2->setGeometry(32, 96, 249, 17);

  ComboBox1 = new QComboBox(this);
  // Being editable gives the box the line edit that setEditText and the filter below need;
  // NoInsert keeps Enter from adding the edit text as a new item.
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setFont(SansFont(16, true));
  ComboBox1->setGeometry(32, 144, 249, 28);
  ComboBox1->setItemDelegate(new CriterionItemDelegate(ComboBox1));
  // Items are added in table order, so an item's index is the criterion number that LoadValues
  // selects and StoreValues reads back.
  for (const char* item : fit::kCriterionNames) ComboBox1->addItem(item);
  // The criterion comes from the list only: every typed character is dropped. The keyboard's
  // events reach the box itself, which hands them to its line edit past any filter there.
  const CharFilter dropAll = BehindDialogKeys([](char) { return char(0); });
  KeyFilter::Install(ComboBox1, dropAll);
  KeyFilter::Install(ComboBox1->lineEdit(), dropAll);
  CheckBox3 = new QCheckBox("Refine by least squares", this);
  CheckBox3->setGeometry(32, 176, 249, 17);
  CheckBox4 = new QCheckBox(QString::fromUtf8("\u03c3 are known standard deviations"), this);
  CheckBox4->setGeometry(32, 227, 249, 17);
  Label2 = new QLabel("Minimizing function", this);
  Label2->setGeometry(32, 128, 89, 13);
  FitLabelToText(*Label1, 166);
  FitLabelToText(*Label2, 89);

  connect(OKBtn, &QPushButton::clicked, this, &TOKBottomDlg1::OKBtnClick);
  // The button goes through reject(), the same way Esc takes, so both restore the snapshot.
  connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg1::reject);
}

void TOKBottomDlg1::LoadValues(std::uint8_t mSum, std::uint8_t criterion, Real6 exactness,
                               std::uint8_t custom, std::uint8_t refine) {
  Edit1->setText(QString::fromStdString(FormatScientific(exactness, 6)));
  // The snapshot is read back from the field, so Cancel restores exactly the text that was shown.
  SavedExactnessText = Edit1->text();
  // Only 1 counts as set: a flag of 2 shows unchecked and is stored as 0 after OK. The custom and
  // refine flags follow the same rule.
  CheckBox1->setChecked(mSum == 1);
  SavedMSum = CheckBox1->isChecked();
  CheckBox2->setChecked(custom == 1);
  SavedCustom = CheckBox2->isChecked();
  // A number past the table, such as 255, selects index -1, and the next line then sets an empty
  // text.
  ComboBox1->setCurrentIndex(criterion < fit::kCriterionCount ? criterion : -1);
  ComboBox1->setEditText(CriterionText(criterion));
  SavedCriterion = criterion;
  CheckBox3->setChecked(refine == 1);
  SavedRefine = CheckBox3->isChecked();
}

void TOKBottomDlg1::LoadAbsoluteSigma(bool absolute) {
  CheckBox4->setChecked(absolute);
  SavedAbsoluteSigma = absolute;
}

bool TOKBottomDlg1::AbsoluteSigma() const { return CheckBox4->isChecked(); }

bool TOKBottomDlg1::RunModal() {
  CentreOnScreen(this);
  return exec() == QDialog::Accepted;
}

void TOKBottomDlg1::StoreValues(Real6& exactness, std::uint8_t& mSum, std::uint8_t& criterion,
                                std::uint8_t& custom, std::uint8_t& refine) const {
  // The exactness is converted before anything is assigned, so a FloatFault leaves all five
  // outputs as they were.
  exactness = Real6(ExactnessOf(Edit1->text()));
  mSum = CheckBox1->isChecked() ? 1 : 0;
  custom = CheckBox2->isChecked() ? 1 : 0;
  // With nothing selected the index is -1, which the cast wraps to 255; LoadValues shows that
  // again as an empty list.
  criterion = static_cast<std::uint8_t>(ComboBox1->currentIndex());
  refine = CheckBox3->isChecked() ? 1 : 0;
}

void TOKBottomDlg1::OKBtnClick() {
  // A text beyond the Real6 range is as far outside the interval as a text can be.
  bool inRange = false;
  try {
    // The same conversion as in StoreValues, so the value tested here is the one stored later.
    inRange = fit::ExectnessInRange(Real6(ExactnessOf(Edit1->text())));
  } catch (const FloatFault&) {
  }
  if (!inRange) {
    ShowMessage(this, fit::kExectnessRangeMessage);
    Edit1->setText(SavedExactnessText);
  }
  // Reached after a refusal too: the field then holds the loaded text again, so the dialog closes
  // with OK and StoreValues reads the earlier exactness along with the other edited controls.
  accept();
}

// QDialog calls this virtual for Esc, so the restore belongs here and not in a slot of the button
// alone.
void TOKBottomDlg1::reject() {
  CancelBtnClick();
  QDialog::reject();
}

void TOKBottomDlg1::CancelBtnClick() {
  Edit1->setText(SavedExactnessText);
  CheckBox1->setChecked(SavedMSum);
  CheckBox2->setChecked(SavedCustom);
  ComboBox1->setEditText(CriterionText(SavedCriterion));
  CheckBox3->setChecked(SavedRefine);
  CheckBox4->setChecked(SavedAbsoluteSigma);
}

}  // namespace orvelle::dialogs

/*
 * Opens each example data file in one running window, types its formula, fits it and reads the
 * fitted values back out of the report text. The cases share the window and its memo, so each one
 * reads from the last "Parameters:" heading on.
 */
#include <QLineEdit>
#include <QPlainTextEdit>

#include "AppFixture.h"
#include "ModalAnswerer.h"

namespace orvelle::testing {
namespace {

struct ExampleCase {
  const char* file;
  const char* formula;
  std::vector<std::pair<const char*, double>> parameters;  // name, value the data were made with
  // Allowed absolute difference, the same for every parameter of the case: 0.3 accepts a fitted a
  // from 1.2 to 1.8 when the data were made with 1.5.
  double tolerance;
};

// The README's first tries: each example file, opened and fitted with its formula, gives back
// the parameters its points were made with.
TEST_F(AppFixture, ExampleFilesFitTheirFormulas) {
  const ExampleCase cases[] = {
      {"parabola-with-noise.txt", "a*sqr(x)+b*x+c", {{"a", 0.5}, {"b", -2}, {"c", 1}}, 0.3},
      {"exponential-decay.txt", "a*exp(-b*x)", {{"a", 3}, {"b", 0.4}}, 0.05},
      {"damped-sine.txt", "a*exp(-b*x)*sin(c*x)", {{"a", 2}, {"b", 0.2}, {"c", 1.0}}, 0.05},
      {"line-with-unused-rows.txt", "a*x+b", {{"a", 1.5}, {"b", 2}}, 0.3},
      {"enzyme-rate.csv", "a*x/(b+x)", {{"a", 2}, {"b", 0.5}}, 0.05},
  };
  for (const ExampleCase& c : cases) {
    ModalAnswerer answerer;
    form_->RunCommand([&] { form_->OpenDataFile(QString(ORVELLE_EXAMPLES_DIR "/") + c.file); });
    controls_->Edit1->setText(c.formula);
    form_->Button1Click();
    EXPECT_TRUE(answerer.Seen().isEmpty())
        << c.file << ": " << answerer.Texts().join("|").toStdString();
    const QStringList lines = form_->MemoLines();
    const int start = lines.lastIndexOf("Parameters:");
    ASSERT_GE(start, 0) << c.file;
    for (const auto& [name, value] : c.parameters) {
      const QString prefix = QString(name) + " = ";
      // NAN is near no number, so a parameter that the report does not list fails the check below.
      double fitted = NAN;
      for (int i = start + 1; i < lines.size(); ++i) {
        if (lines[i].startsWith(prefix)) fitted = lines[i].mid(prefix.size()).toDouble();
      }
      EXPECT_NEAR(fitted, value, c.tolerance) << c.file << " " << name;
    }
  }
}

}  // namespace
}  // namespace orvelle::testing

#pragma once

#include <initializer_list>
#include <vector>

namespace orvelle::refine::testing {

// Formulas that between them use every standard function, for comparing one evaluator of the
// refinement with another; followed by more, each test's own.
inline std::vector<const char*> EvaluatorFormulas(std::initializer_list<const char*> more) {
  std::vector<const char*> formulas = {
      "a*sqr(x)+b*x+c",         "sqrt(a*x)+b",           "sin(a*x)+cos(b*x)",
      "tg(x/a)+ctg(x+b)",       "abs(x-a)*b",            "exp(a*x)-ln(b+x)",
      "lg(a*x)*b",              "arctg(a*x)+b",          "frac(a*x+0.1)+int(b*x)",
      "sgn(x-a)*b",             "kub(a*x)-b",            "arcctg(a*x)+c",
      "sec(a*x)+cosec(b*x)",    "sh(a*x)+ch(b*x)",       "th(a*x)*cth(b+x)",
      "arsh(a*x)+arch(b+sqr(x))", "arth(x/(a+5))*b",     "(x-a)^b",
  };
  formulas.insert(formulas.end(), more);
  return formulas;
}

}  // namespace orvelle::refine::testing

#pragma once

// Reference problems for the global search: NIST StRD nonlinear regression problems (data and
// certified values as published by NIST's Statistical Reference Datasets), and two generated
// problems with deterministic data.

#include <string>
#include <string_view>
#include <vector>

namespace orvelle::refine::testing {

struct ReferenceProblem {
  std::string Name;
  std::string Formula;  // in the formula language, parameters in the order of the certificate
  std::vector<double> X, Y;
  std::vector<double> Certified;  // by parameter, in the formula's order; empty when unknown
  // Orders of the parameters that give the same model (terms that swap), the identity first.
  std::vector<std::vector<int>> Orders;
  bool SignsCancel = false;  // only the magnitudes are determined (a parameter squared, say)
};

// Misra1a-d, BoxBOD, DanWood, MGH09, MGH17, Rat42, Rat43, Eckerle4, MGH10, Lanczos1-3.
std::vector<ReferenceProblem> NistProblems();
// The one of them called name; throws std::out_of_range for another name.
const ReferenceProblem& NistProblem(std::string_view name);

// Two Gaussian peaks on an exponential decay, in the shape of NIST's Gauss3 (250 points, peaks
// at 111.6 and 147.8 that overlap), with deterministic normal noise of deviation 2.5; plus an
// offset c when withOffset (9 parameters), and points x = 1 to count. No certificate.
ReferenceProblem GaussPeaksOnDecay(int count = 250, bool withOffset = false);

// The digits of agreement: the smallest over the parameters of -log10(|estimate - certified| /
// |certified|), up to 15, under the best of the problem's orders.
double CorrectDigits(const ReferenceProblem& problem, const std::vector<double>& estimate);

}  // namespace orvelle::refine::testing

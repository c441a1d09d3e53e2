#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvelle::data {

// Whether a standard deviation can weigh a point: a number above 0 and finite.
inline bool IsUsableSigma(double sigma) { return sigma > 0 && std::isfinite(sigma); }

// The data of one fit in double precision, as the engine takes them: every point of the source
// in its order, each with its mark. The window's table converts to and from it; the readers and
// the command line make it directly, with no limit on its size but memory.
struct Dataset {
  std::vector<double> X;
  std::vector<double> Y;
  // The standard deviation of each y, when the source gives one; empty otherwise. When not
  // empty it holds one entry per point, NaN where a point has none.
  std::vector<double> Sigma;
  // By point: used by the fit ("+", "Ok") or left out.
  std::vector<bool> Used;
  // The column names of a header the source began with; empty when it had none.
  std::string XName, YName;

  std::size_t Size() const { return X.size(); }
  std::size_t UsedCount() const { return std::count(Used.begin(), Used.end(), true); }
  bool HasSigma() const { return !Sigma.empty(); }
  // Whether a used point has a sigma: the data weigh a least-squares fit.
  bool HasUsedSigma() const;

  void Add(double x, double y, bool used, std::optional<double> sigma = std::nullopt);

  // The used points alone, in their order (their marks all set; Sigma kept where given).
  Dataset UsedPoints() const;
};

}  // namespace orvelle::data

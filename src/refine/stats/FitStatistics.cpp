#include "refine/stats/FitStatistics.h"

#include <gsl/gsl_cdf.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "common/NumberText.h"
#include "refine/local/GslHandles.h"
#include "refine/local/ScaledSvd.h"
#include "refine/model/ResidualModel.h"
#include "refine/stats/NameList.h"

namespace orvelle::refine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A parameter whose share in the free directions exceeds this is not determined.
constexpr double kFreeShare = 1e-6;

// The condition number of the unit-scaled Jacobian below which the batch's statistics take the
// covariance from its QR, without the SVD's rank test.
constexpr double kBatchCondition = 1e4;

constexpr const char* kNoEffect = "the model does not change with it at the used points";
constexpr const char* kNoDerivatives = "the derivatives are not finite at a data point";

std::vector<std::vector<double>> Square(int n) {
  return std::vector<std::vector<double>>(n, std::vector<double>(n, kNaN));
}

// The reason for a parameter caught in the free directions together with others.
std::string CombinationReason(const std::vector<std::string>& partners) {
  if (partners.empty()) return "the data do not fix it";
  return "the data fix only a combination with " + NameList(partners);
}

// The figures a weighted fit adds, and the unweighted coefficient of determination of its
// curve, with values as work space.
void WeighedFigures(ResidualModel& model, std::span<const double> p, bool absoluteSigma,
                    std::span<double> values, FitStatistics& s) {
  s.Weighted = true;
  s.AbsoluteSigma = absoluteSigma;
  const std::span<const double> y = model.Data().Y;
  if (!model.Values(p, values)) return;
  double mean = 0;
  for (const double v : y) mean += v / static_cast<double>(y.size());
  double rss = 0, tss = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    rss += (y[i] - values[i]) * (y[i] - values[i]);
    tss += (y[i] - mean) * (y[i] - mean);
  }
  if (tss > 0) s.RSquared = 1 - rss / tss;
}

// The figures for s.Dof degrees of freedom, t the t quantile for them.
void PerDegree(FitStatistics& s, int n, bool absoluteSigma, double t) {
  s.Sigma = std::sqrt(s.Rss / s.Dof);
  if (s.RSquared) s.AdjustedRSquared = 1 - (1 - *s.RSquared) * (n - 1) / s.Dof;
  s.TQuantile = t;
  if (s.Weighted) {
    s.ReducedChiSquare = s.Rss / s.Dof;
    if (absoluteSigma) {
      s.ChiSquareQ = gsl_cdf_chisq_Q(s.Rss, s.Dof);
      s.TQuantile = gsl_cdf_ugaussian_Pinv(0.975);
    }
  }
}

double TQuantileOf(int dof, TQuantiles* quantiles) {
  return quantiles ? quantiles->At(dof) : gsl_cdf_tdist_Pinv(0.975, dof);
}

// What the statistics hold before the errors, for the full rank: N, p, the RSS and the figures
// per degree of freedom, with values as work space; false where they end there (the model
// faults, too few points, or no parameters), with the reason in NoErrors for the first two.
bool Figures(ResidualModel& model, std::span<const double> p, const Linearisation& at,
             bool linearised, bool absoluteSigma, TQuantiles* quantiles,
             std::vector<double>& values, FitStatistics& s) {
  const int n = model.PointCount();
  const int m = static_cast<int>(p.size());
  s.Points = n;
  s.Parameters = m;
  s.Rank = m;
  s.Dof = DegreesOfFreedom(n, m);
  s.Rss = linearised ? SumOfSquares(at.Residuals) : model.Rss(p, values);
  if (std::isnan(s.Rss)) {
    s.NoErrors = "the model cannot be evaluated at a data point";
    return false;
  }
  const double tss = model.TotalSumOfSquares();
  if (model.Weighted()) {
    WeighedFigures(model, p, absoluteSigma, values, s);
    if (tss > 0) s.WeightedRSquared = 1 - s.Rss / tss;
  } else if (tss > 0) {
    s.RSquared = 1 - s.Rss / tss;
  }
  if (s.Dof <= 0) {
    s.NoErrors = "N = " + FormatInteger(n) + " points for p = " + FormatInteger(m) +
                 " parameters, N - p must be at least 1";
    return false;
  }
  PerDegree(s, n, absoluteSigma, TQuantileOf(s.Dof, quantiles));
  return m > 0;
}

// The covariance, the correlation and each determined parameter's error and interval at p from
// inverse, (J^T J)^-1 or its pseudo-inverse.
void ErrorsFrom(const std::vector<std::vector<double>>& inverse, std::span<const double> p,
                FitStatistics& s) {
  const int m = static_cast<int>(p.size());
  const double variance = s.AbsoluteSigma ? 1 : s.Rss / s.Dof;
  s.Covariance = Square(m);
  s.Correlation = Square(m);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      s.Covariance[i][j] = variance * inverse[i][j];
      s.Correlation[i][j] = inverse[i][j] / std::sqrt(inverse[i][i] * inverse[j][j]);
    }
    if (!s.Errors[i].NotDetermined.empty()) continue;
    const double error = std::sqrt(s.Covariance[i][i]);
    s.Errors[i].StdError = error;
    s.Errors[i].Low = p[i] - s.TQuantile * error;
    s.Errors[i].High = p[i] + s.TQuantile * error;
  }
}

// (J^T J)^-1 of the n x m Jacobian rows (row-major) into inverse, from the Householder QR of J
// with its columns scaled to unit length; false where a column is 0 or the scaled J's condition
// number |R|_F |R^-1|_F reaches kBatchCondition. Below it the SVD finds the full rank (every
// singular value far above kRankTolerance times the largest), and the inverse is GSL's to a few
// units of rounding times the condition number.
bool WellConditionedInverse(std::span<const double> rows, int n, int m,
                            std::vector<std::vector<double>>& inverse) {
  std::vector<double> a(static_cast<std::size_t>(n) * m), norms(m, 0);  // a column-major
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < m; ++k) norms[k] += rows[i * m + k] * rows[i * m + k];
  }
  for (int k = 0; k < m; ++k) {
    norms[k] = std::sqrt(norms[k]);
    if (!(norms[k] > 0) || !std::isfinite(norms[k])) return false;
    for (int i = 0; i < n; ++i) a[k * n + i] = rows[i * m + k] / norms[k];
  }
  for (int k = 0; k < m; ++k) {
    double* column = a.data() + k * n;
    double norm = 0;
    for (int i = k; i < n; ++i) norm += column[i] * column[i];
    norm = std::sqrt(norm);
    if (!(norm > 0)) return false;
    const double alpha = column[k] > 0 ? -norm : norm;
    column[k] -= alpha;
    const double vv = -2 * alpha * column[k];
    for (int j = k + 1; j < m; ++j) {
      double* other = a.data() + j * n;
      double dot = 0;
      for (int i = k; i < n; ++i) dot += column[i] * other[i];
      const double f = 2 * dot / vv;
      for (int i = k; i < n; ++i) other[i] -= f * column[i];
    }
    column[k] = alpha;
  }
  // Z = R^-1, upper triangular, column by column.
  std::vector<double> z(static_cast<std::size_t>(m) * m, 0);  // row-major
  double normR = 0, normZ = 0;
  for (int j = 0; j < m; ++j) {
    for (int k = j; k >= 0; --k) {
      double sum = k == j ? 1 : 0;
      for (int i = k + 1; i <= j; ++i) sum -= a[i * n + k] * z[i * m + j];
      z[k * m + j] = sum / a[k * n + k];
      normZ += z[k * m + j] * z[k * m + j];
      normR += a[j * n + k] * a[j * n + k];
    }
  }
  if (!(std::sqrt(normR * normZ) < kBatchCondition)) return false;
  inverse = Square(m);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      double sum = 0;  // (Z Z^T)_ij
      for (int k = std::max(i, j); k < m; ++k) sum += z[i * m + k] * z[j * m + k];
      inverse[i][j] = sum / (norms[i] * norms[j]);
    }
  }
  return true;
}

}  // namespace

double TQuantiles::At(int dof) {
  if (dof >= static_cast<int>(known_.size())) known_.resize(dof + 1, kNaN);
  if (std::isnan(known_[dof])) known_[dof] = gsl_cdf_tdist_Pinv(0.975, dof);
  return known_[dof];
}

FitStatistics ComputeStatistics(ResidualModel& model, const std::vector<std::string>& names,
                                std::span<const double> p, const Linearisation& at,
                                bool absoluteSigma) {
  FitStatistics s;
  const int n = model.PointCount();
  const int m = static_cast<int>(p.size());
  const bool linearised = at.Residuals.size() == static_cast<std::size_t>(n) &&
                          at.Jacobian.size() == static_cast<std::size_t>(n) * m;
  std::vector<double> values(n);
  if (!Figures(model, p, at, linearised, absoluteSigma, nullptr, values, s)) return s;

  // The Jacobian, read in place as GSL's matrix (its rows are row-major already), and the SVD
  // of a copy with its columns scaled to unit length for the rank test.
  std::vector<double> computed;
  if (!linearised) {
    computed.resize(static_cast<std::size_t>(n) * m);
    if (!model.Residuals(p, values, computed)) {
      s.NoErrors = kNoDerivatives;
      return s;
    }
  }
  const std::vector<double>& rows = linearised ? at.Jacobian : computed;
  const gsl_matrix_const_view jacobian = gsl_matrix_const_view_array(rows.data(), n, m);
  const GslMatrix scaled = NewMatrix(n, m);
  gsl_matrix_memcpy(scaled.get(), &jacobian.matrix);
  ScaledSvd svd(n, m);
  svd.Decompose(scaled.get());
  const std::span<const double> norms = svd.Norms();
  auto inFree = [&](int j, int k) { return svd.Free(k) && std::fabs(svd.V(j, k)) > kFreeShare; };
  // A direction the data leave free fits no part of the noise: it takes no degree of freedom.
  s.Rank = 0;
  for (int k = 0; k < m; ++k) s.Rank += svd.Free(k) ? 0 : 1;
  if (s.Rank < m) {
    s.Dof = DegreesOfFreedom(n, s.Rank);
    PerDegree(s, n, absoluteSigma, TQuantileOf(s.Dof, nullptr));
  }

  s.Errors.resize(m);
  bool fullRank = true;
  for (int j = 0; j < m; ++j) {
    if (norms[j] == 0) {
      s.Errors[j].NotDetermined = kNoEffect;
      fullRank = false;
      continue;
    }
    std::vector<std::string> partners;
    bool undetermined = false;
    for (int k = 0; k < m; ++k) {
      if (!inFree(j, k)) continue;
      undetermined = true;
      for (int i = 0; i < m; ++i) {
        if (i != j && norms[i] > 0 && inFree(i, k) &&
            std::find(partners.begin(), partners.end(), names[i]) == partners.end()) {
          partners.push_back(names[i]);
        }
      }
    }
    if (undetermined) {
      s.Errors[j].NotDetermined = CombinationReason(partners);
      fullRank = false;
    }
  }

  // (J^T J)^-1, or its pseudo-inverse over the determined directions.
  auto inverse = Square(m);
  if (fullRank) {
    const GslMatrix covar = NewMatrix(m, m);
    gsl_multifit_nlinear_covar(&jacobian.matrix, 0.0, covar.get());
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) inverse[i][j] = gsl_matrix_get(covar.get(), i, j);
    }
  } else {
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j < m; ++j) {
        if (!s.Errors[i].NotDetermined.empty() || !s.Errors[j].NotDetermined.empty()) continue;
        double sum = 0;
        for (int k = 0; k < m; ++k) {
          if (svd.Free(k)) continue;
          const double sk = svd.Singular(k);
          sum += svd.V(i, k) * svd.V(j, k) / (sk * sk);
        }
        inverse[i][j] = sum / (norms[i] * norms[j]);
      }
    }
  }

  ErrorsFrom(inverse, p, s);
  return s;
}

FitStatistics BatchStatistics(ResidualModel& model, const std::vector<std::string>& names,
                              std::span<const double> p, const Linearisation& at,
                              bool absoluteSigma, TQuantiles& quantiles) {
  const int n = model.PointCount();
  const int m = static_cast<int>(p.size());
  std::vector<std::vector<double>> inverse;
  const bool linearised = at.Residuals.size() == static_cast<std::size_t>(n) &&
                          at.Jacobian.size() == static_cast<std::size_t>(n) * m;
  if (!linearised || m == 0 || n <= m || !WellConditionedInverse(at.Jacobian, n, m, inverse)) {
    return ComputeStatistics(model, names, p, at, absoluteSigma);
  }
  FitStatistics s;
  std::vector<double> values(model.Weighted() ? n : 0);
  if (!Figures(model, p, at, linearised, absoluteSigma, &quantiles, values, s)) return s;
  s.Errors.resize(m);
  ErrorsFrom(inverse, p, s);
  return s;
}

std::optional<double> ConfidenceHalfWidth(const FitStatistics& statistics,
                                          std::span<const double> g) {
  // The matrices span every parameter, a fixed one too, which the band leaves out.
  const int m = static_cast<int>(statistics.Covariance.size());
  if (!statistics.NoErrors.empty() || static_cast<int>(statistics.Errors.size()) != m) {
    return std::nullopt;
  }
  // g^T C g over the triangle of the symmetric C, for the curve at every pixel column.
  double sum = 0;
  for (int i = 0; i < m; ++i) {
    if (g[i] == 0 || statistics.Errors[i].Fixed) continue;
    if (!statistics.Errors[i].StdError) return std::nullopt;
    const std::vector<double>& row = statistics.Covariance[i];
    double off = 0;
    for (int j = i + 1; j < m; ++j) off += row[j] * g[j];
    sum += g[i] * (row[i] * g[i] + 2 * off);
  }
  return statistics.TQuantile * std::sqrt(std::max(sum, 0.0));
}

}  // namespace orvelle::refine

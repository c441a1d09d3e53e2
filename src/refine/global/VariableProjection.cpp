/*
 * Finds the best values of a model's separable parameters while the others stay fixed. Solve
 * evaluates the model with the separable ones at zero, decomposes their scaled Jacobian columns
 * and reads both the solution and the remaining residuals from the singular vectors. The vectors
 * and the rank stay in the object, so ProjectOut works on the state of the latest Solve and must
 * follow a finite one.
 */
#include "refine/global/VariableProjection.h"

#include <gsl/gsl_linalg.h>

#include <cmath>
#include <limits>

#include "refine/local/GslHandles.h"

namespace orvelle::refine {
namespace {

constexpr double kFault = std::numeric_limits<double>::infinity();
constexpr double kRelativeRank = 1e-12;

}  // namespace

struct VariableProjection::GslParts {
  GslMatrix U;  // the scaled columns, then the left singular vectors
  GslMatrix V;
  GslVector S;
  GslVector Work;
  std::vector<double> Scale;  // of each column
  std::vector<double> Coefficients;

  GslParts(std::size_t points, std::size_t columns)
      : U(NewMatrix(points, columns)),
        V(NewMatrix(columns, columns)),
        S(NewVector(columns)),
        Work(NewVector(columns)),
        Scale(columns),
        Coefficients(columns) {}
};

VariableProjection::VariableProjection(ResidualModel& model, std::vector<int> linear)
    : Model(model),
      Linear(std::move(linear)),
      Residuals(model.PointCount()),
      Jacobian(std::size_t(model.PointCount()) * model.ParameterCount()),
      Projected(model.PointCount()) {
  // GSL's SVD needs at least as many rows as columns. A null Gsl marks the cases with nothing to
  // solve, and both Solve and ProjectOut test it.
  if (!Linear.empty() && model.PointCount() >= static_cast<int>(Linear.size())) {
    Gsl = std::make_unique<GslParts>(model.PointCount(), Linear.size());
  }
}

VariableProjection::~VariableProjection() = default;

double VariableProjection::Solve(std::span<double> p) {
  // Reset before anything can fail, so that no rank of an earlier solve is left beside newer
  // matrices.
  Rank = 0;
  if (!Gsl) {
    if (!Model.Residuals(p, Projected, {})) return kFault;
    const double rss = SumOfSquares(Projected);
    return std::isfinite(rss) ? rss : kFault;
  }
  // The model is affine in the separable parameters: r(c) = r(0) + G c with G their Jacobian
  // columns, so the best c solves G c = -r(0) in the least-squares sense.
  for (int k : Linear) p[k] = 0;
  if (!Model.Residuals(p, Residuals, Jacobian)) return kFault;
  const std::size_t m = Residuals.size();
  const std::size_t n = Model.ParameterCount();
  const std::size_t columns = Linear.size();
  for (std::size_t j = 0; j < columns; ++j) {
    double squares = 0;
    for (std::size_t i = 0; i < m; ++i)
      squares += Jacobian[i * n + Linear[j]] * Jacobian[i * n + Linear[j]];
    const double norm = std::sqrt(squares);
    // A column of zeros keeps the scale 1, which avoids dividing by zero; it then adds a zero
    // singular value, which the rank test drops.
    Gsl->Scale[j] = norm > 0 && std::isfinite(norm) ? norm : 1;
    for (std::size_t i = 0; i < m; ++i) {
      gsl_matrix_set(Gsl->U.get(), i, j, Jacobian[i * n + Linear[j]] / Gsl->Scale[j]);
    }
  }
  if (gsl_linalg_SV_decomp(Gsl->U.get(), Gsl->V.get(), Gsl->S.get(), Gsl->Work.get()) !=
      GSL_SUCCESS)
    return kFault;
  const double largest = gsl_vector_get(Gsl->S.get(), 0);
  if (!std::isfinite(largest)) return kFault;
  // GSL returns the singular values in descending order, so the count can stop at the first small
  // one. For 2, 1 and 1e-13 the threshold is 2e-12 and Rank becomes 2; if all are zero it stays 0.
  while (Rank < static_cast<int>(columns) &&
         gsl_vector_get(Gsl->S.get(), Rank) > kRelativeRank * largest) {
    ++Rank;
  }
  // c = -D^-1 V S^-1 U^T r(0) over the kept singular values; the residual left is r(0) less
  // its projection U U^T r(0).
  Projected = Residuals;
  std::vector<double>& c = Gsl->Coefficients;
  std::fill(c.begin(), c.end(), 0.0);
  // For one column (3, 4) and r(0) = (5, 10), the scale is 5 and U is (0.6, 0.8) up to sign. The
  // dot product is 11, so c is -11, or -2.2 once unscaled, and the residuals left are (-1.6, 1.2),
  // orthogonal to the column.
  for (int s = 0; s < Rank; ++s) {
    double dot = 0;
    for (std::size_t i = 0; i < m; ++i) dot += gsl_matrix_get(Gsl->U.get(), i, s) * Residuals[i];
    for (std::size_t i = 0; i < m; ++i) Projected[i] -= dot * gsl_matrix_get(Gsl->U.get(), i, s);
    const double weight = dot / gsl_vector_get(Gsl->S.get(), s);
    for (std::size_t j = 0; j < columns; ++j) c[j] -= weight * gsl_matrix_get(Gsl->V.get(), j, s);
  }
  const double rss = SumOfSquares(Projected);
  for (std::size_t j = 0; j < columns; ++j) {
    const double value = c[j] / Gsl->Scale[j];
    if (!std::isfinite(value)) return kFault;
    p[Linear[j]] = value;
  }
  return std::isfinite(rss) ? rss : kFault;
}

void VariableProjection::ProjectOut(std::span<double> columns, int columnCount) const {
  if (!Gsl) return;
  const std::size_t m = Residuals.size();
  for (int k = 0; k < columnCount; ++k) {
    for (int s = 0; s < Rank; ++s) {
      double dot = 0;
      for (std::size_t i = 0; i < m; ++i)
        dot += gsl_matrix_get(Gsl->U.get(), i, s) * columns[i * columnCount + k];
      for (std::size_t i = 0; i < m; ++i)
        columns[i * columnCount + k] -= dot * gsl_matrix_get(Gsl->U.get(), i, s);
    }
  }
}

}  // namespace orvelle::refine

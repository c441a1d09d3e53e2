/*
 * Exercises a formula bound to data points, from its residuals and derivatives up to a local fit
 * that runs on it. Residuals fills the caller's buffers and returns false where the formula
 * faults. The same model can be given new ordinates, or serve as the source of a factory that
 * hands out thinned models. Reuse has to give exactly the numbers of a newly built model, so those
 * comparisons are for equality, not closeness.
 */
#include "refine/model/ResidualModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "ModelConveniences.h"
#include "refine/global/LocalFit.h"

namespace orvelle::refine {
namespace {

TEST(ResidualModel, ResidualsAndJacobianOverThePoints) {
  // a*exp(b*x) at a = 2, b = 0.5: residual 2 e^(x/2) - y, columns e^(x/2) and 2 x e^(x/2).
  ResidualModel model = testing::ModelOver("a*exp(b*x)", {0, 1, 2}, {1, 2, 3});
  // The counts fix the buffer sizes below: 3 residuals and 3*2 Jacobian entries, stored point by
  // point, so entry 2*i + k belongs to point i and parameter k.
  ASSERT_EQ(model.ParameterCount(), 2);
  ASSERT_EQ(model.PointCount(), 3);
  const std::vector<double> p = {2, 0.5};
  std::vector<double> r(3), jacobian(6), valuesOnly(3);
  ASSERT_TRUE(model.Residuals(p, r, jacobian));
  // An empty Jacobian asks for the values alone; they must equal those of the pass with
  // derivatives to the last bit.
  ASSERT_TRUE(model.Residuals(p, valuesOnly, {}));
  for (int i = 0; i < 3; ++i) {
    const double e = std::exp(0.5 * i);
    EXPECT_DOUBLE_EQ(r[i], 2 * e - (i + 1)) << i;
    EXPECT_EQ(valuesOnly[i], r[i]) << i;
    EXPECT_DOUBLE_EQ(jacobian[2 * i], e) << i;
    EXPECT_DOUBLE_EQ(jacobian[2 * i + 1], 2 * i * e) << i;
  }
  // ln(x - b) faults at x = 0 for b = 0.
  ResidualModel faulting = testing::ModelOver("a*ln(x-b)", {0, 1}, {0, 0});
  EXPECT_FALSE(faulting.Residuals(std::vector<double>{1, 0}, r, {}));
  EXPECT_FALSE(faulting.Residuals(std::vector<double>{1, 0}, r, jacobian));
  // With b = -1 the logarithms are of 1 and 2: a fault belongs to the parameters of that call and
  // does not stick to the model.
  EXPECT_TRUE(faulting.Residuals(std::vector<double>{1, -1}, r, jacobian));
}

// New ordinates at the same abscissas are what a new model over them would be, bit for bit,
// weighted or not; the abscissas compare by their bits.
TEST(ResidualModel, NewOrdinatesAreANewModelsOwn) {
  const PreciseModel model("a*exp(0-b*x)+c/x");
  const std::vector<double> x = {0.5, 1, 2, 4}, y1 = {3, 2, 1, 0.5}, y2 = {2.5, 1.5, 1.2, 0.1};
  const std::vector<double> sigma = {0.1, 0.2, 0.1, 0.3}, none;
  const std::vector<double> p = {2, 0.5, 0.25};
  ResidualModel reused(model, {x, y1, sigma});
  EXPECT_TRUE(reused.HasAbscissas(x));
  EXPECT_FALSE(reused.HasAbscissas(std::vector<double>{0.5, 1, 2}));
  // The last value is the next double above 4, so a comparison with any tolerance would wrongly
  // accept it. Below, -0.0 equals 0.0 as a number but differs in its sign bit.
  EXPECT_FALSE(reused.HasAbscissas(std::vector<double>{0.5, 1, 2, 4.000000000000001}));
  EXPECT_FALSE(ResidualModel(model, {std::vector<double>{0.0}, std::vector<double>{1.0}})
                   .HasAbscissas(std::vector<double>{-0.0}));
  // The model starts out weighted, so this order drops the weights, brings them back and drops
  // them again; weights left over from an earlier round would show in the residuals.
  for (const std::vector<double>* weights : {&none, &sigma, &none}) {
    reused.SetOrdinates(y2, *weights);
    ResidualModel fresh(model, {x, y2, *weights});
    EXPECT_EQ(reused.Weighted(), !weights->empty());
    std::vector<double> r1(4), r2(4), j1(12), j2(12);
    ASSERT_TRUE(reused.Residuals(p, r1, j1));
    ASSERT_TRUE(fresh.Residuals(p, r2, j2));
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(j1, j2);
    EXPECT_EQ(reused.TotalSumOfSquares(), fresh.TotalSumOfSquares());
  }
}

TEST(ResidualModel, FactoryThinsToEveryStrideThPoint) {
  std::vector<double> x, y;
  for (int i = 0; i < 10; ++i) {
    x.push_back(i);
    y.push_back(i * i);
  }
  const ModelFactory models = CopiesOf(testing::ModelOver("a*x", x, y));
  x.assign(10, 0.0);  // the factory keeps its own copy of the points
  const auto all = models(1);
  const auto thinned = models(3);
  ASSERT_EQ(all->PointCount(), 10);
  ASSERT_EQ(thinned->PointCount(), 4);  // the points 0, 3, 6 and 9
  std::vector<double> r(4);
  ASSERT_TRUE(thinned->Residuals(std::vector<double>{1}, r, {}));
  // At a = 1 the residual is x - x*x. Had the factory looked at the overwritten x, these would be
  // 0, -9, -36 and -81.
  EXPECT_EQ(r, (std::vector<double>{0, 3 - 9, 6 - 36, 9 - 81}));
}

TEST(ResidualModel, LocalFitIsTheRefinementAndHearsTheStop) {
  // y = 3 e^(-x/2) exactly: the fit is a = 3, b = 0.5 with RSS 0.
  std::vector<double> x, y;
  for (int i = 0; i < 8; ++i) {
    x.push_back(i);
    y.push_back(3 * std::exp(-0.5 * i));
  }
  ResidualModel model = testing::ModelOver("a*exp(-b*x)", x, y);
  const LocalFit fit = RefinementLocalFit();
  std::atomic<bool> stop{false};
  const std::vector<double> start = {1, 1};
  const LocalFitResult found = fit(model, start, stop);
  EXPECT_TRUE(found.Converged);
  EXPECT_NEAR(found.Parameters[0], 3, 1e-12);
  EXPECT_NEAR(found.Parameters[1], 0.5, 1e-12);
  // The exact minimum is 0, but the data and the model are rounded, so a tiny remainder is
  // allowed.
  EXPECT_LT(found.Rss, 1e-25);

  // The flag is raised before the call, so the fit must give back the start untouched, together
  // with the RSS that belongs to it, and not claim convergence.
  stop = true;
  const LocalFitResult stopped = fit(model, start, stop);
  EXPECT_FALSE(stopped.Converged);
  EXPECT_EQ(stopped.Parameters, start);
  EXPECT_EQ(stopped.Rss, ModelRss(model, start));
}

}  // namespace
}  // namespace orvelle::refine

/*
 * Fills a row-major array with consecutive points of GSL's Sobol generator, which is created for
 * the call and freed on return.
 */
#include "refine/global/SobolSequence.h"

#include <gsl/gsl_qrng.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace orvelle::refine {

std::vector<double> SobolPoints(int dimension, int count) {
  if (dimension < 1 || dimension > kMaxSobolDimension) {
    throw std::invalid_argument("Sobol dimension out of range");
  }
  const std::unique_ptr<gsl_qrng, decltype(&gsl_qrng_free)> generator(
      gsl_qrng_alloc(gsl_qrng_sobol, static_cast<unsigned>(dimension)), &gsl_qrng_free);
  if (!generator) throw std::bad_alloc();
  std::vector<double> points(static_cast<std::size_t>(count) * dimension);
  // Each call advances the generator by one point; in dimension 3, point 2 fills elements 6 to 8.
  for (int i = 0; i < count; ++i) gsl_qrng_get(generator.get(), points.data() + i * dimension);
  return points;
}

}  // namespace orvelle::refine

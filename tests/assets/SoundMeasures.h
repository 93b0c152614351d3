// Measures of sampled sound used by the sound tests: loop steps and periodicity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace zbt {

// The largest step between neighbouring samples inside the sound.
template <typename T>
double LargestInnerStep(const std::vector<T>& s) {
  double m = 0;
  for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(double(s[i]) - double(s[i - 1])));
  return m;
}

// The step from the last sample back to the first, as a loop plays it.
template <typename T>
double WrapStep(const std::vector<T>& s) {
  return s.empty() ? 0 : std::abs(double(s.front()) - double(s.back()));
}

// How periodic the loudest stretch of the sound is: the highest normalised autocorrelation
// after the autocorrelation first falls below zero. A steady tone gives near 1, noise little.
template <typename T>
double Periodicity(const std::vector<T>& s, size_t window = 1024, size_t maxLag = 600) {
  if (s.size() < window + 1) window = s.size() / 2;
  if (window < 64) return 0;
  size_t best = 0;
  double bestEnergy = -1;
  for (size_t at = 0; at + window <= s.size(); at += window / 4) {
    double e = 0;
    for (size_t i = at; i < at + window; ++i) e += double(s[i]) * double(s[i]);
    if (e > bestEnergy) { bestEnergy = e; best = at; }
  }
  if (bestEnergy <= 0) return 0;
  double peak = 0;
  bool fell = false;
  for (size_t lag = 1; lag < std::min(maxLag, window / 2); ++lag) {
    double c = 0;
    for (size_t i = best; i + lag < best + window; ++i) c += double(s[i]) * double(s[i + lag]);
    c = c / bestEnergy * double(window) / double(window - lag);
    if (c < 0) fell = true;
    if (fell) peak = std::max(peak, c);
  }
  return peak;
}

}  // namespace zbt

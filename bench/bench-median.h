// The figure every benchmark quotes: the median of its rounds (the mean of
// the middle two for an even count), `none` when no round produced one.
#pragma once

#include <algorithm>

template <typename Values> double benchMedian(Values values, double none = -1)
{
    if (values.empty()) return none;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    if (n % 2 == 1) return double(values[n / 2]);
    return (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

// The figure every benchmark quotes: the median of its rounds (the upper
// middle for an even count), `none` when no round produced one.
#pragma once

#include <algorithm>

template <typename Values> double benchMedian(Values values, double none = -1)
{
    if (values.empty()) return none;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

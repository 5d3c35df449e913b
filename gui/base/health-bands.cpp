/*
 * Both graders test their thresholds in order, so each later return relies on the earlier tests
 * having failed.
 */
#include "gui/base/health-bands.h"

namespace HealthBands {

const char* latencyBand(int ms)
{
    if (ms <= 150) return kGood;
    return ms <= 300 ? kFair : kPoor;
}

const char* uptimeBand(int percent)
{
    if (percent >= 100) return kGood;
    if (percent >= 95) return kFair;
    return percent >= 80 ? kPoor : kBad;
}

} // namespace HealthBands

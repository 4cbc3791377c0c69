/*
 * Works out growing, randomly varied pauses: First opens the series, and After needs the caller's
 * last Pause back, since the schedule itself keeps no progress.
 */
#include "cli/wait_schedule.h"

#include <algorithm>
#include <random>

namespace cli {
namespace {

// Pauses vary by up to a tenth either way, so that runs started together do not ask in step.
constexpr double kSpreadFraction = 0.1;
constexpr int kGrowth = 2;

}  // namespace

WaitSchedule::WaitSchedule(std::chrono::milliseconds firstPause, std::function<double()> unitRandom)
    : firstPause_(firstPause), unitRandom_(std::move(unitRandom)) {}

WaitSchedule::Pause WaitSchedule::First() const { return Spread(std::min(firstPause_, kLongestPause)); }

WaitSchedule::Pause WaitSchedule::After(const Pause& previous) const {
  return Spread(std::min(previous.base * kGrowth, kLongestPause));
}

WaitSchedule::Pause WaitSchedule::Spread(std::chrono::milliseconds base) const {
  // Maps [0, 1) to a factor from 0.9 up to 1.1: a draw of 0.75 turns 10 s into 10.5 s.
  const double factor = 1.0 + kSpreadFraction * (2.0 * unitRandom_() - 1.0);
  const auto length =
      std::chrono::milliseconds(static_cast<long long>(static_cast<double>(base.count()) * factor));
  // The base is returned unspread, so variations don't compound from pause to pause.
  return Pause{std::clamp(length, std::chrono::milliseconds(1), kLongestPause), base};
}

std::function<double()> SystemUnitRandom() {
  return [engine = std::mt19937(std::random_device{}()),
          unit = std::uniform_real_distribution<double>(0.0, 1.0)]() mutable { return unit(engine); };
}

}  // namespace cli

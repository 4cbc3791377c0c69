#pragma once
// When upo-fetch asks again for a reference number the gateway is still processing.

#include <chrono>
#include <functional>

namespace cli {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kDefaultInterval = 10s;
inline constexpr std::chrono::milliseconds kLongestPause = 5min;
inline constexpr std::chrono::milliseconds kLongestWait = 72h;

class WaitSchedule {
 public:
  // `unitRandom` gives a number in [0, 1); tests give a fixed one.
  WaitSchedule(std::chrono::milliseconds firstPause, std::function<double()> unitRandom);

  // The pause before the next ask, and the base the one after it doubles from.
  struct Pause {
    std::chrono::milliseconds length;
    std::chrono::milliseconds base;
  };
  // The first pause after a reference number's first ask.
  Pause First() const;
  // The pause after one that had `previous` as its base: twice as long, at most kLongestPause.
  Pause After(const Pause& previous) const;

 private:
  Pause Spread(std::chrono::milliseconds base) const;

  std::chrono::milliseconds firstPause_;
  std::function<double()> unitRandom_;
};

// A spread from the system's random source.
std::function<double()> SystemUnitRandom();

}  // namespace cli

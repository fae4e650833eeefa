#include "ui/LocalZone.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace ui {

namespace {

// Days from 1970-01-01 to a civil date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

double LocalZoneOffsetMinutes(double utcMs) {
  if (std::isnan(utcMs)) return 0;
  // The Windows runtime places 1970 to 3000 only; a day inside keeps it off the edges.
  constexpr double kFirst = 86400.0, kLast = 32503593600.0;
  double seconds = std::floor(utcMs / 1000.0);
  // A 32-bit time_t ends in 2038.
  const double last = std::fmin(kLast, static_cast<double>(std::numeric_limits<std::time_t>::max()) - 86400.0);
  seconds = seconds < kFirst ? kFirst : seconds > last ? last : seconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  if (localtime_s(&local, &t) != 0) return 0;
#else
  if (!localtime_r(&t, &local)) return 0;
#endif
  const long long localSeconds =
      DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday)) *
          86400 +
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return static_cast<double>(localSeconds - static_cast<long long>(t)) / 60.0;
}

}  // namespace ui

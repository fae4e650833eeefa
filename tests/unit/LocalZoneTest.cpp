// The system's time zone as movies see it, under zones set through TZ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "ui/LocalZone.h"

namespace {

// Sets TZ for one test and puts the old value back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(LocalZone, OffsetsFollowTheZoneAndItsSummerTime) {
  struct Row {
    const char* tz;
    double utcMs;
    double minutes;
  };
  constexpr double kJan2024 = 1705320000000.0;  // 2024-01-15 12:00 UTC
  constexpr double kJul2024 = 1721044800000.0;  // 2024-07-15 12:00 UTC
  // 2024-03-31 00:59:59 and 01:00:00 UTC: central Europe moves to summer time.
  constexpr double kBeforeSwitch = 1711846799000.0, kAtSwitch = 1711846800000.0;
  const Row rows[] = {
      {"UTC0", kJan2024, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kJan2024, 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kJul2024, 120},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kBeforeSwitch, 60},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kAtSwitch, 120},
      {"EST5EDT,M3.2.0,M11.1.0", kJan2024, -300},
      {"EST5EDT,M3.2.0,M11.1.0", kJul2024, -240},
      {"<+0530>-5:30", kJul2024, 330},
      {"<-0930>9:30", kJan2024, -570},
      // Before 1970 and far ahead: the offset of the nearest time the runtime places.
      {"CET-1CEST,M3.5.0,M10.5.0/3", -1e12, 60},
      {"EST5EDT,M3.2.0,M11.1.0", 8.64e15, -300},
      {"EST5EDT,M3.2.0,M11.1.0", std::nan(""), 0},
  };
  for (const Row& r : rows) {
    ZoneScope zone(r.tz);
    EXPECT_EQ(ui::LocalZoneOffsetMinutes(r.utcMs), r.minutes) << r.tz << " at " << r.utcMs;
  }
}

}  // namespace

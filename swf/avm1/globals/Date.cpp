// Date: a time in milliseconds since 1970 UTC. Local time comes from the
// host's zone (UTC without one); the clock from the host as well.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

constexpr double kMsPerDay = 86400000.0;

double Day(double t) { return std::floor(t / kMsPerDay); }
double TimeInDay(double t) {
  double r = std::fmod(t, kMsPerDay);
  return r < 0 ? r + kMsPerDay : r;
}
double DaysFromYear(double y) {
  return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}
bool Leap(double y) { return std::fmod(y, 4) == 0 && (std::fmod(y, 100) != 0 || std::fmod(y, 400) == 0); }
double YearOf(double t) {
  double d = Day(t);
  double y = std::floor(d / 365.2425) + 1970;
  while (DaysFromYear(y) > d) --y;
  while (DaysFromYear(y + 1) <= d) ++y;
  return y;
}
const int kMonthStart[2][13] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
                                {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

struct Fields {
  double year, month, date, hours, minutes, seconds, ms, weekDay;
};
Fields Split(double t) {
  Fields f{};
  f.year = YearOf(t);
  int dayInYear = static_cast<int>(Day(t) - DaysFromYear(f.year));
  const int* starts = kMonthStart[Leap(f.year) ? 1 : 0];
  int m = 0;
  while (m < 11 && dayInYear >= starts[m + 1]) ++m;
  f.month = m;
  f.date = dayInYear - starts[m] + 1;
  double ms = TimeInDay(t);
  f.hours = std::floor(ms / 3600000.0);
  f.minutes = std::fmod(std::floor(ms / 60000.0), 60);
  f.seconds = std::fmod(std::floor(ms / 1000.0), 60);
  f.ms = std::fmod(ms, 1000);
  double wd = std::fmod(Day(t) + 4, 7);
  f.weekDay = wd < 0 ? wd + 7 : wd;
  return f;
}
// Day number of year/month/date; months beyond 0..11 carry into years.
double MakeDay(double year, double month, double date) {
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return std::nan("");
  year = std::trunc(year);
  month = std::trunc(month);
  date = std::trunc(date);
  double y = year + std::floor(month / 12);
  double m = std::fmod(month, 12);
  if (m < 0) m += 12;
  if (std::fabs(y) > 400000) return std::nan("");
  return DaysFromYear(y) + kMonthStart[Leap(y) ? 1 : 0][static_cast<int>(m)] + date - 1;
}
double MakeTime(double h, double m, double s, double ms) {
  if (!std::isfinite(h) || !std::isfinite(m) || !std::isfinite(s) || !std::isfinite(ms)) return std::nan("");
  return std::trunc(h) * 3600000.0 + std::trunc(m) * 60000.0 + std::trunc(s) * 1000.0 + std::trunc(ms);
}
double TimeClip(double t) {
  if (!std::isfinite(t) || std::fabs(t) > 8.64e15) return std::nan("");
  return std::trunc(t) + 0.0;
}

double ZoneOffsetMs(Interpreter& in, double utc) {
  const auto& zone = in.GetStage().Callbacks().zoneOffsetMinutes;
  if (!zone || !std::isfinite(utc)) return 0;
  double m = zone(utc);
  return std::isfinite(m) && std::fabs(m) < 24 * 60 ? m * 60000.0 : 0;
}
double LocalOf(Interpreter& in, double utc) { return utc + ZoneOffsetMs(in, utc); }
double UtcOf(Interpreter& in, double local) {
  // The offset in force at the local time, found from an estimate of its instant.
  double guess = local - ZoneOffsetMs(in, local);
  return local - ZoneOffsetMs(in, guess);
}
double Now(Interpreter& in) {
  const auto& clock = in.GetStage().Callbacks().wallClock;
  if (double t = clock ? clock() : std::nan(""); std::isfinite(t)) return std::floor(t);
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Only the Date constructor gives a plain object a number as its value.
Object* DateOf(const Value& self) {
  return self.kind == Kind::Object && self.obj->cls == Class::Plain && self.obj->primitive.kind == Kind::Number
             ? self.obj
             : nullptr;
}
double TimeOf(const Value& self) {
  Object* d = DateOf(self);
  return d ? d->primitive.num : std::nan("");
}

std::string Format(Interpreter& in, double t) {
  if (std::isnan(t)) return "Invalid Date";
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  double offset = ZoneOffsetMs(in, t);
  Fields f = Split(t + offset);
  int zone = static_cast<int>(std::lround(offset / 60000.0));
  int za = zone < 0 ? -zone : zone;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %s %d %02d:%02d:%02d GMT%c%02d%02d %.0f", kDays[static_cast<int>(f.weekDay)],
                kMonths[static_cast<int>(f.month)], static_cast<int>(f.date), static_cast<int>(f.hours),
                static_cast<int>(f.minutes), static_cast<int>(f.seconds), zone < 0 ? '-' : '+', za / 60, za % 60,
                f.year);
  return buf;
}

// Year, month and the rest as Date(y, m, ...) and Date.UTC take them; years
// 0 to 99 mean 1900 to 1999.
double FromParts(Interpreter& in, const Args& a) {
  double n[7] = {0, 0, 1, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 7 && i < a.size(); ++i) n[i] = in.Num(a[i]);
  if (std::isfinite(n[0]) && n[0] >= 0 && n[0] <= 99) n[0] = 1900 + std::trunc(n[0]);
  return MakeDay(n[0], n[1], n[2]) * kMsPerDay + MakeTime(n[3], n[4], n[5], n[6]);
}

Value DateCtor(Interpreter& in, const Value& self, Args& a) {
  if (!in.Constructing() || self.kind != Kind::Object) return in.MakeStr(Format(in, Now(in)));
  double t;
  if (a.empty()) t = Now(in);
  else if (a.size() == 1) t = TimeClip(in.Num(a[0]));
  else t = TimeClip(UtcOf(in, FromParts(in, a)));
  self.obj->primitive = Value::Num(t);
  return self;
}
Value DateUTC(Interpreter& in, const Value&, Args& a) {
  if (a.size() < 2) return Value::Num(std::nan(""));
  return Value::Num(TimeClip(FromParts(in, a)));
}

Value Store(const Value& self, double t) {
  Object* d = DateOf(self);
  if (!d) return Value::Num(std::nan(""));
  d->primitive = Value::Num(TimeClip(t));
  return d->primitive;
}

// Getters: one field of the local or UTC time.
enum class Field { Year, FullYear, Month, Date, Day, Hours, Minutes, Seconds, Ms };
template <Field F, bool Utc>
Value Get(Interpreter& in, const Value& self, Args&) {
  double t = TimeOf(self);
  if (std::isnan(t)) return Value::Num(t);
  Fields f = Split(Utc ? t : LocalOf(in, t));
  switch (F) {
    case Field::Year: return Value::Num(f.year - 1900);
    case Field::FullYear: return Value::Num(f.year);
    case Field::Month: return Value::Num(f.month);
    case Field::Date: return Value::Num(f.date);
    case Field::Day: return Value::Num(f.weekDay);
    case Field::Hours: return Value::Num(f.hours);
    case Field::Minutes: return Value::Num(f.minutes);
    case Field::Seconds: return Value::Num(f.seconds);
    case Field::Ms: return Value::Num(f.ms);
  }
  return Value::Undef();
}

// Setters: the first field given and the ones after it that follow; the
// rest keep their values. A date that was invalid starts from 0 for years.
template <Field F, bool Utc>
Value Set(Interpreter& in, const Value& self, Args& a) {
  Object* d = DateOf(self);
  if (!d) return Value::Num(std::nan(""));
  double t = d->primitive.num;
  bool yearSetter = F == Field::FullYear || F == Field::Year;
  if (std::isnan(t) && !yearSetter) return Value::Num(t);
  if (std::isnan(t)) t = 0;
  double local = Utc ? t : LocalOf(in, t);
  Fields f = Split(local);
  auto arg = [&](std::size_t i, double dflt) { return i < a.size() ? in.Num(a[i]) : dflt; };
  if (a.empty()) return Store(self, std::nan(""));
  switch (F) {
    case Field::Year: {
      double y = arg(0, f.year);
      if (std::isfinite(y) && y >= 0 && y <= 99) y = 1900 + std::trunc(y);
      f.year = y;
      break;
    }
    case Field::FullYear: f.year = arg(0, f.year); f.month = arg(1, f.month); f.date = arg(2, f.date); break;
    case Field::Month: f.month = arg(0, f.month); f.date = arg(1, f.date); break;
    case Field::Date: f.date = arg(0, f.date); break;
    case Field::Hours:
      f.hours = arg(0, f.hours); f.minutes = arg(1, f.minutes); f.seconds = arg(2, f.seconds); f.ms = arg(3, f.ms);
      break;
    case Field::Minutes: f.minutes = arg(0, f.minutes); f.seconds = arg(1, f.seconds); f.ms = arg(2, f.ms); break;
    case Field::Seconds: f.seconds = arg(0, f.seconds); f.ms = arg(1, f.ms); break;
    case Field::Ms: f.ms = arg(0, f.ms); break;
    default: break;
  }
  double nt = MakeDay(f.year, f.month, f.date) * kMsPerDay + MakeTime(f.hours, f.minutes, f.seconds, f.ms);
  return Store(self, Utc ? nt : UtcOf(in, nt));
}

Value GetTime(Interpreter&, const Value& self, Args&) { return Value::Num(TimeOf(self)); }
Value SetTime(Interpreter& in, const Value& self, Args& a) { return Store(self, in.Num(Arg(a, 0))); }
Value GetTimezoneOffset(Interpreter& in, const Value& self, Args&) {
  double t = TimeOf(self);
  if (std::isnan(t)) return Value::Num(t);
  // Minutes to add to local time for UTC: west of Greenwich is positive.
  return Value::Num(-ZoneOffsetMs(in, t) / 60000.0);
}
Value DateToString(Interpreter& in, const Value& self, Args&) {
  if (!DateOf(self)) return in.MakeStr("[object Object]");
  return in.MakeStr(Format(in, TimeOf(self)));
}

}  // namespace

void InstallDate(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  Object* proto = in.NewObject(p.object);
  const std::pair<const char*, avm1::NativeFn> methods[] = {
      {"getYear", Get<Field::Year, false>},
      {"getFullYear", Get<Field::FullYear, false>},
      {"getMonth", Get<Field::Month, false>},
      {"getDate", Get<Field::Date, false>},
      {"getDay", Get<Field::Day, false>},
      {"getHours", Get<Field::Hours, false>},
      {"getMinutes", Get<Field::Minutes, false>},
      {"getSeconds", Get<Field::Seconds, false>},
      {"getMilliseconds", Get<Field::Ms, false>},
      {"getUTCFullYear", Get<Field::FullYear, true>},
      {"getUTCYear", Get<Field::Year, true>},
      {"getUTCMonth", Get<Field::Month, true>},
      {"getUTCDate", Get<Field::Date, true>},
      {"getUTCDay", Get<Field::Day, true>},
      {"getUTCHours", Get<Field::Hours, true>},
      {"getUTCMinutes", Get<Field::Minutes, true>},
      {"getUTCSeconds", Get<Field::Seconds, true>},
      {"getUTCMilliseconds", Get<Field::Ms, true>},
      {"setYear", Set<Field::Year, false>},
      {"setFullYear", Set<Field::FullYear, false>},
      {"setMonth", Set<Field::Month, false>},
      {"setDate", Set<Field::Date, false>},
      {"setHours", Set<Field::Hours, false>},
      {"setMinutes", Set<Field::Minutes, false>},
      {"setSeconds", Set<Field::Seconds, false>},
      {"setMilliseconds", Set<Field::Ms, false>},
      {"setUTCFullYear", Set<Field::FullYear, true>},
      {"setUTCMonth", Set<Field::Month, true>},
      {"setUTCDate", Set<Field::Date, true>},
      {"setUTCHours", Set<Field::Hours, true>},
      {"setUTCMinutes", Set<Field::Minutes, true>},
      {"setUTCSeconds", Set<Field::Seconds, true>},
      {"setUTCMilliseconds", Set<Field::Ms, true>},
      {"getTime", GetTime},
      {"setTime", SetTime},
      {"getTimezoneOffset", GetTimezoneOffset},
      {"toString", DateToString},
      {"valueOf", GetTime}};
  for (auto [n, f] : methods) Method(in, proto, n, f);
  Object* date = DefineClass(in, g, "Date", DateCtor, proto);
  Method(in, date, "UTC", DateUTC);
}

}  // namespace swf::globals

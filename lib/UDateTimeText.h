// Date-time values as text, independent of any locale. A date-time value counts days since
// 30 December 1899; the fraction is the time of day (for days before that date the fraction still
// counts forward from midnight: -1.25 is 29 December 1899, 06:00).
#pragma once

#include <string>
#include <string_view>

namespace vlx {

// ISO 8601 "yyyy-MM-ddTHH:mm:ss", rounded to the nearest second. False for a value that is not
// finite or lies outside the years 1 to 9999.
bool DateTimeToIsoText(double AValue, std::string& AText);

// Reads "yyyy-MM-ddTHH:mm:ss" (or with a space for the "T"), "d.M.yyyy H:mm:ss" and
// "M/d/yyyy h:mm:ss AM" / "PM"; the seconds, and the whole time, may be left out. Blanks around
// are ignored. False for anything else, or a date or time that does not exist.
bool TryTextToDateTime(std::string_view AText, double& AValue);

// Days since 30 December 1899 of a calendar date (proleptic Gregorian).
long DaysOfDate(int AYear, int AMonth, int ADay);

}  // namespace vlx

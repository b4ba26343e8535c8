/*
 * Converts between date-time values and text. Calendar dates become day counts through
 * civil-calendar routines shifted by UnixEpochDays, and Put writes the zero-padded fields of the
 * ISO output. Parsing trims blanks, then tries the ISO, dotted day-first and slashed month-first
 * forms in that order. Each attempt uses a fresh TScanner cursor, and ScanTime reads the optional
 * time part.
 */
#include "UDateTimeText.h"

#include <cmath>
#include <cstdint>

namespace vlx {

namespace {

// DaysOfDate(1970, 1, 1) is DaysFromCivil giving 0 plus this offset, so 25569.
constexpr long UnixEpochDays = 25569;  // 1 January 1970 counted from 30 December 1899
constexpr int64_t SecondsPerDay = 86400;

// Days since 1 January 1970 (H. Hinnant's civil calendar algorithms).
long DaysFromCivil(long Y, unsigned M, unsigned D) {
  // Years are counted from March, so January and February belong to the previous year and a leap
  // day falls at the end of a year. For example, 2000-03-01 gives Doy 0, Yoe 0 and Era 5, and the
  // result is 730485 - 719468 = 11017.
  Y -= M <= 2;
  const long Era = (Y >= 0 ? Y : Y - 399) / 400;
  const unsigned Yoe = static_cast<unsigned>(Y - Era * 400);
  const unsigned Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const unsigned Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  return Era * 146097 + static_cast<long>(Doe) - 719468;
}

// Inverse of DaysFromCivil: 11017 gives back 2000, 3, 1.
void CivilFromDays(long Z, int& AYear, int& AMonth, int& ADay) {
  Z += 719468;
  const long Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const unsigned Doe = static_cast<unsigned>(Z - Era * 146097);
  const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const unsigned Mp = (5 * Doy + 2) / 153;
  ADay = static_cast<int>(Doy - (153 * Mp + 2) / 5 + 1);
  AMonth = static_cast<int>(Mp < 10 ? Mp + 3 : Mp - 9);
  AYear = static_cast<int>(static_cast<long>(Yoe) + Era * 400 + (AMonth <= 2));
}

bool IsLeap(int Y) { return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0; }

bool ValidDate(int Y, int M, int D) {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1) return false;
  return D <= Days[M - 1] + (M == 2 && IsLeap(Y) ? 1 : 0);
}

// Writes the non-negative value in decimal with leading zeros up to AWidth, so Put(7, 2) writes
// "07"; the buffer holds 8 digits.
void Put(std::string& AOut, int AValue, int AWidth) {
  char Buf[8];
  int N = 0;
  do {
    Buf[N++] = static_cast<char>('0' + AValue % 10);
    AValue /= 10;
  } while (AValue > 0);
  for (int K = N; K < AWidth; ++K) AOut += '0';
  while (N > 0) AOut += Buf[--N];
}

// A cursor over the text with the few tokens the accepted forms are made of.
struct TScanner {
  std::string_view S;
  size_t P = 0;

  bool AtEnd() const { return P >= S.size(); }
  bool Char(char C) {
    if (P < S.size() && S[P] == C) return ++P, true;
    return false;
  }
  // AMin..AMax decimal digits.
  bool Number(int AMin, int AMax, int& AValue) {
    int N = 0;
    AValue = 0;
    while (P < S.size() && N < AMax && S[P] >= '0' && S[P] <= '9') AValue = AValue * 10 + (S[P++] - '0'), ++N;
    return N >= AMin;
  }
  bool Blanks() {
    size_t From = P;
    while (P < S.size() && S[P] == ' ') ++P;
    return P > From;
  }
  bool Word(std::string_view AWord) {
    if (S.size() - P < AWord.size()) return false;
    for (size_t K = 0; K < AWord.size(); ++K)
      if ((S[P + K] & ~0x20) != AWord[K]) return false;
    P += AWord.size();
    return true;
  }
};

// H:mm[:ss[.fff]] [AM|PM]; the fraction of a day in ATime.
bool ScanTime(TScanner& A, bool AAllowAmPm, double& ATime) {
  int H, M, Sec = 0;
  double Fraction = 0;
  // Hours take one or two digits; minutes and seconds take exactly two.
  if (!A.Number(1, 2, H) || !A.Char(':') || !A.Number(2, 2, M)) return false;
  if (A.Char(':')) {
    if (!A.Number(2, 2, Sec)) return false;
    if (A.Char('.')) {
      double Scale = 0.1;
      size_t From = A.P;
      while (!A.AtEnd() && A.S[A.P] >= '0' && A.S[A.P] <= '9') Fraction += (A.S[A.P++] - '0') * Scale, Scale /= 10;
      if (A.P == From) return false;
    }
  }
  if (AAllowAmPm) {
    size_t Mark = A.P;
    A.Blanks();
    bool Am = A.Word("AM"), Pm = !Am && A.Word("PM");
    if (Am || Pm) {
      if (H < 1 || H > 12) return false;
      // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
      H = H % 12 + (Pm ? 12 : 0);
    } else {
      // Blanks without a marker are given back, so the caller's end check sees them and rejects
      // the text.
      A.P = Mark;
    }
  }
  if (H > 23 || M > 59 || Sec > 59) return false;
  // For example, 06:30 gives 23400 / 86400 = 0.2708.
  ATime = (H * 3600 + M * 60 + Sec + Fraction) / static_cast<double>(SecondsPerDay);
  return true;
}

// Before day 0 the fraction still counts forward from midnight, so 29 December 1899 (day -1) at
// 06:00 gives -1.25.
double Combine(long ADays, double ATime) { return ADays >= 0 ? ADays + ATime : ADays - ATime; }

bool TryForm(std::string_view AText, int AForm, double& AValue) {
  TScanner A{AText};
  int Y, M, D;
  bool Ok;
  switch (AForm) {
    case 0: Ok = A.Number(4, 4, Y) && A.Char('-') && A.Number(1, 2, M) && A.Char('-') && A.Number(1, 2, D); break;
    case 1: Ok = A.Number(1, 2, D) && A.Char('.') && A.Number(1, 2, M) && A.Char('.') && A.Number(4, 4, Y); break;
    default: Ok = A.Number(1, 2, M) && A.Char('/') && A.Number(1, 2, D) && A.Char('/') && A.Number(4, 4, Y); break;
  }
  if (!Ok || !ValidDate(Y, M, D)) return false;
  double Time = 0;
  if (!A.AtEnd()) {
    // 'T' is accepted only in the ISO form; blanks are accepted in all forms.
    bool Separator = (AForm == 0 && A.Char('T')) || A.Blanks();
    if (!Separator || !ScanTime(A, AForm == 2, Time) || !A.AtEnd()) return false;
  }
  AValue = Combine(DaysOfDate(Y, M, D), Time);
  return true;
}

}  // namespace

long DaysOfDate(int AYear, int AMonth, int ADay) {
  return DaysFromCivil(AYear, static_cast<unsigned>(AMonth), static_cast<unsigned>(ADay)) + UnixEpochDays;
}

bool DateTimeToIsoText(double AValue, std::string& AText) {
  // One day of slack on each side lets a fractional value be truncated first and checked exactly
  // below.
  if (!std::isfinite(AValue) || AValue < DaysOfDate(1, 1, 1) - 1 || AValue > DaysOfDate(9999, 12, 31) + 1) return false;
  double Whole = std::trunc(AValue);
  long Days = static_cast<long>(Whole);
  // The fraction is taken as an absolute value to match Combine, so -1.25 gives Whole -1 and 21600
  // seconds, which is 06:00.
  int64_t Seconds = std::llround(std::fabs(AValue - Whole) * SecondsPerDay);
  if (Seconds >= SecondsPerDay) {
    // Rounded up into the next day; the last day has none, its last second stands.
    if (Days == DaysOfDate(9999, 12, 31)) Seconds = SecondsPerDay - 1;
    else Seconds -= SecondsPerDay, ++Days;
  }
  if (Days < DaysOfDate(1, 1, 1) || Days > DaysOfDate(9999, 12, 31)) return false;
  int Y, M, D;
  CivilFromDays(Days - UnixEpochDays, Y, M, D);
  std::string Out;
  Put(Out, Y, 4), Out += '-', Put(Out, M, 2), Out += '-', Put(Out, D, 2), Out += 'T';
  const int S = static_cast<int>(Seconds);
  Put(Out, S / 3600, 2), Out += ':', Put(Out, S / 60 % 60, 2), Out += ':', Put(Out, S % 60, 2);
  AText = std::move(Out);
  return true;
}

bool TryTextToDateTime(std::string_view AText, double& AValue) {
  while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t')) AText.remove_prefix(1);
  while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t')) AText.remove_suffix(1);
  // The first form that accepts the whole text wins.
  for (int Form = 0; Form < 3; ++Form)
    if (TryForm(AText, Form, AValue)) return true;
  return false;
}

}  // namespace vlx

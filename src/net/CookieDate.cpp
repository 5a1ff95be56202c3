#include "net/CookieDate.h"

#include <array>
#include <cstddef>

#include "platform/AsciiText.h"

namespace velkor {

namespace {

using namespace std::chrono;

// Two-digit years from 70 to 99 are 1970 to 1999; below 70 they are 2000 to 2069.
constexpr int kFirstTwoDigitYearOfLastCentury = 70;
// Earlier years predate the Gregorian calendar that the algorithm assumes.
constexpr int kEarliestYear = 1601;

constexpr std::array<std::u16string_view, 7> kWeekdayNames = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                              u"Thu", u"Fri", u"Sat"};
constexpr std::array<std::u16string_view, 12> kMonthNames = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// delimiter = %x09 / %x20-2F / %x3B-40 / %x5B-60 / %x7B-7E
bool IsDelimiter(char16_t c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Reads minDigits to maxDigits digits at position; they must end the token or be
// followed by a character that is not a digit.
std::optional<int> ReadNumber(std::u16string_view token, std::size_t& position, int minDigits,
                              int maxDigits) {
  int value = 0;
  int digits = 0;
  while (position < token.size() && IsAsciiDigit(token[position]) && digits < maxDigits) {
    value = value * 10 + (token[position] - u'0');
    ++position;
    ++digits;
  }
  if (digits < minDigits || (position < token.size() && IsAsciiDigit(token[position])))
    return std::nullopt;
  return value;
}

struct TimeOfDay {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// time = 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT ( non-digit *OCTET ); the ranges of the
// fields are checked once every token has been read.
std::optional<TimeOfDay> ReadTime(std::u16string_view token) {
  std::size_t position = 0;
  std::array<int, 3> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      if (position >= token.size() || token[position] != u':')
        return std::nullopt;
      ++position;
    }
    std::optional<int> field = ReadNumber(token, position, 1, 2);
    if (!field)
      return std::nullopt;
    fields[i] = *field;
  }
  return TimeOfDay{fields[0], fields[1], fields[2]};
}

// A whole number of minDigits to maxDigits digits at the start of the token.
std::optional<int> ReadLeadingNumber(std::u16string_view token, int minDigits, int maxDigits) {
  std::size_t position = 0;
  return ReadNumber(token, position, minDigits, maxDigits);
}

// month = ( "jan" / "feb" / ... / "dec" ) *OCTET, without regard to case.
std::optional<int> ReadMonth(std::u16string_view token) {
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (EqualsIgnoringAsciiCase(token.substr(0, 3), kMonthNames[i]))
      return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

struct DateParts {
  std::optional<TimeOfDay> Time;
  std::optional<int> DayOfMonth;
  std::optional<int> Month;
  std::optional<int> Year;

  // Each token fills the first part not yet found that it matches:
  // day-of-month = 1*2DIGIT ( non-digit *OCTET ), year = 2*4DIGIT ( non-digit *OCTET ).
  void Take(std::u16string_view token) {
    if (!Time && (Time = ReadTime(token)))
      return;
    if (!DayOfMonth && (DayOfMonth = ReadLeadingNumber(token, 1, 2)))
      return;
    if (!Month && (Month = ReadMonth(token)))
      return;
    if (!Year)
      Year = ReadLeadingNumber(token, 2, 4);
  }
};

int FullYear(int year) {
  if (year >= kFirstTwoDigitYearOfLastCentury && year <= 99)
    return year + 1900;
  if (year < kFirstTwoDigitYearOfLastCentury)
    return year + 2000;
  return year;
}

void AppendTwoDigits(std::u16string& text, unsigned value) {
  text += static_cast<char16_t>(u'0' + value / 10 % 10);
  text += static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

std::optional<sys_seconds> ParseCookieDate(std::u16string_view text) {
  DateParts parts;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && IsDelimiter(text[position]))
      ++position;
    const std::size_t start = position;
    while (position < text.size() && !IsDelimiter(text[position]))
      ++position;
    if (position > start)
      parts.Take(text.substr(start, position - start));
  }
  if (!parts.Time || !parts.DayOfMonth || !parts.Month || !parts.Year)
    return std::nullopt;
  const TimeOfDay time = *parts.Time;
  const int year = FullYear(*parts.Year);
  if (year < kEarliestYear || time.Hour > 23 || time.Minute > 59 || time.Second > 59)
    return std::nullopt;
  const year_month_day date{std::chrono::year{year},
                            std::chrono::month{static_cast<unsigned>(*parts.Month)},
                            day{static_cast<unsigned>(*parts.DayOfMonth)}};
  if (!date.ok())
    return std::nullopt;
  return sys_days{date} + hours(time.Hour) + minutes(time.Minute) + seconds(time.Second);
}

std::u16string FormatCookieDate(sys_seconds moment) {
  const sys_days dayStart = floor<days>(moment);
  const year_month_day date{dayStart};
  const hh_mm_ss time{moment - dayStart};
  std::u16string text{kWeekdayNames[weekday{dayStart}.c_encoding()]};
  text += u", ";
  AppendTwoDigits(text, static_cast<unsigned>(date.day()));
  text += u' ';
  text += kMonthNames[static_cast<unsigned>(date.month()) - 1];
  text += u' ';
  const unsigned year = static_cast<unsigned>(static_cast<int>(date.year()));
  AppendTwoDigits(text, year / 100);
  AppendTwoDigits(text, year % 100);
  text += u' ';
  AppendTwoDigits(text, static_cast<unsigned>(time.hours().count()));
  text += u':';
  AppendTwoDigits(text, static_cast<unsigned>(time.minutes().count()));
  text += u':';
  AppendTwoDigits(text, static_cast<unsigned>(time.seconds().count()));
  text += u" GMT";
  return text;
}

}  // namespace velkor

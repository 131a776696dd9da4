// Text and number helpers shared by every layer: fixed-width fields, the
// decimal forms of numbers used in messages, and the numeric value of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostlin {

std::string rtrim(std::string_view text);          // trailing blanks removed
std::string trim(std::string_view text);           // blanks removed at both ends
std::string upper(std::string_view text);          // ASCII letters upper-cased
std::string fitField(std::string_view text, std::size_t width);  // cut or blank-padded

// Decimal with a leading blank when not negative, "-" when negative.
std::string str(std::int64_t value);
// Decimal without the leading blank.
std::string trimStr(std::int64_t value);

// The value of the leading number of a line: leading blanks skipped, a sign,
// digits and a decimal point taken, the rest ignored; 0 when there is none.
double numericValue(std::string_view line);
// Rounds to the nearest whole number, halves to the even one.
double roundHalfEven(double value);
// Rounded value in a 16-bit (32-bit) field; throws DosError(6) on overflow.
std::int16_t toInt16(double value);
std::int32_t toInt32(double value);

}  // namespace ostlin

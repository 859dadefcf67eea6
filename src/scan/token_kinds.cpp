// Classifying tokens by a scan of their whole text: the sign, digits and
// values of the integer, fraction and exponent parts of a number-like token.
#include "scan/token_kinds.h"

#include <cmath>

#include "scan/float_narrowing.h"

namespace {

// Sign, digits and values of the three parts of a number-like token.
struct NumberScan {
  enum Part { integer_part, fraction_part, exponent_part };
  Part part = integer_part;
  bool is_word = false;
  bool negative = false;
  bool exponent_negative = false;
  bool integer_signed = false;
  bool exponent_signed = false;
  uint32_t integer_value = 0;
  uint32_t fraction_value = 0;
  uint32_t exponent_value = 0;
  uint32_t mantissa_value = 0;
  int integer_digits = 0;
  int fraction_digits = 0;
  int exponent_digits = 0;
};

void scan_number_char(NumberScan& scan, char c) {
  if (ascii_is_digit(c)) {
    uint32_t digit = static_cast<uint32_t>(c - '0');
    if (scan.part == NumberScan::integer_part) {
      scan.integer_value = scan.integer_value * 10u + digit;
      scan.integer_digits++;
    } else if (scan.part == NumberScan::fraction_part) {
      scan.fraction_value = scan.fraction_value * 10u + digit;
      scan.fraction_digits++;
    } else {
      scan.exponent_value = scan.exponent_value * 10u + digit;
      scan.exponent_digits++;
    }
    if (scan.part != NumberScan::exponent_part)
      scan.mantissa_value = scan.mantissa_value * 10u + digit;
    return;
  }
  switch (c) {
    case ' ':
      return;
    case '+':
    case '-':
      if (scan.part == NumberScan::integer_part && scan.integer_digits == 0 &&
          !scan.integer_signed) {
        scan.integer_signed = true;
        scan.negative = (c == '-');
      } else if (scan.part == NumberScan::exponent_part && scan.exponent_digits == 0 &&
                 !scan.exponent_signed) {
        scan.exponent_signed = true;
        scan.exponent_negative = (c == '-');
      } else {
        scan.is_word = true;
      }
      return;
    case '.':
      if (scan.part == NumberScan::integer_part)
        scan.part = NumberScan::fraction_part;
      else
        scan.is_word = true;
      return;
    case 'e':
    case 'E':
      if (scan.part == NumberScan::exponent_part)
        scan.is_word = true;
      else
        scan.part = NumberScan::exponent_part;
      return;
    default:
      scan.is_word = true;
  }
}

}  // namespace

void classify_by_scan(Token& token, std::string_view text) {
  NumberScan scan;
  for (char c : text) {
    scan_number_char(scan, c);
    if (scan.is_word) break;
  }
  if (!scan.is_word && scan.part == NumberScan::exponent_part &&
      (scan.integer_digits + scan.fraction_digits == 0 || scan.exponent_digits == 0))
    scan.is_word = true;
  if (scan.is_word) {
    token.kind = token_word;
    token.integer_value = 0;
    token.real_value = 0.0f;
    return;
  }
  // 32-bit accumulators wrap; the signed view of the bits is the value.
  int32_t mantissa = static_cast<int32_t>(scan.mantissa_value);
  token.integer_value = scan.negative ? static_cast<int32_t>(0u - scan.mantissa_value) : mantissa;
  float fraction = static_cast<float>(static_cast<int32_t>(scan.fraction_value));
  for (int i = 0; i < scan.fraction_digits; ++i) fraction = fraction / 10.0f;
  double sum = static_cast<double>(static_cast<int32_t>(scan.integer_value)) +
               static_cast<double>(fraction);
  float real = static_cast<float>(sum);
  if (scan.negative) real = -real;
  // A zero mantissa stays zero whatever the exponent (ten to a huge
  // exponent is an infinity in double, and zero times it no number).
  if (scan.part == NumberScan::exponent_part && real != 0.0f) {
    int32_t exponent = static_cast<int32_t>(scan.exponent_value);
    double power = std::pow(10.0, scan.exponent_negative ? -static_cast<double>(exponent)
                                                         : static_cast<double>(exponent));
    real = narrow_to_float(static_cast<double>(real) * power);
  }
  token.real_value = real;
  token.kind = (scan.part == NumberScan::integer_part) ? token_integer : token_real;
}

#include "core/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorsk {

namespace {
constexpr int kSignificantDigits = 7;

struct Decimal {
    std::string digits;  // no trailing zeros, first digit non-zero
    int exponent = 0;    // power of ten of the first digit
};

Decimal toDecimal(double magnitude) {
    char buffer[32];
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds any double in this format
    std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, magnitude);
    Decimal result;
    const char* p = buffer;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p != '.') result.digits.push_back(*p);
    result.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (result.digits.size() > 1 && result.digits.back() == '0') result.digits.pop_back();
    return result;
}

std::string plain(const Decimal& d) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent >= count - 1) return d.digits + std::string(d.exponent - (count - 1), '0');
    if (d.exponent >= 0)
        return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
    return "." + std::string(-d.exponent - 1, '0') + d.digits;
}

std::string scientific(const Decimal& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    char exponent[16];
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds any int exponent in this format
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}
}  // namespace

std::string formatNumber(float value) {
    if (value == 0.0f) return " 0 ";
    if (std::isnan(value)) return " NaN ";
    if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
    const std::string sign = value < 0 ? "-" : " ";
    const Decimal d = toDecimal(std::fabs(static_cast<double>(value)));
    const int placesBefore = d.exponent + 1;
    const int placesAfter = static_cast<int>(d.digits.size()) - 1 - d.exponent;
    const bool isPlain = placesBefore <= kSignificantDigits && placesAfter <= kSignificantDigits;
    return sign + (isPlain ? plain(d) : scientific(d)) + " ";
}

}  // namespace vorsk

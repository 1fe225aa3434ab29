#pragma once

// Values passed to texts with named parameters. A value is inserted in its ordinary text form:
// a text as it is, an integer as its digits, a decimal number in its shortest form with ".0" when
// it is whole (2.0 -> "2.0"). Nothing is formatted: amounts, dates and times arrive formatted.

#include <QtCore/QLatin1StringView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmora {

// Which label an instrument's status takes.
enum class StatusContext { active, inactive };

namespace i18n_detail {
template <typename T>
concept TextInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                      !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                      !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;
QString integerText(long long value);
QString integerText(unsigned long long value);
QString decimalText(double value);
}  // namespace i18n_detail

class TextArg {
 public:
  TextArg(const QString& text) : text_(text) {}
  TextArg(QStringView text) : text_(text.toString()) {}
  TextArg(const char16_t* text) : text_(QString::fromUtf16(text)) {}
  TextArg(QLatin1StringView text) : text_(text) {}
  template <i18n_detail::TextInteger I>
  TextArg(I value)
      : text_(std::is_signed_v<I>
                  ? i18n_detail::integerText(static_cast<long long>(value))
                  : i18n_detail::integerText(static_cast<unsigned long long>(value))),
        number_(static_cast<double>(value)) {}
  TextArg(double value) : text_(i18n_detail::decimalText(value)), number_(value) {}
  TextArg(StatusContext context);

  const QString& text() const { return text_; }
  // Set for numbers; the plural choice reads it.
  std::optional<double> number() const { return number_; }
  std::optional<StatusContext> context() const { return context_; }

 private:
  QString text_;
  std::optional<double> number_;
  std::optional<StatusContext> context_;
};

// The count `n` of a plural text: numbers only.
class TextNumber : public TextArg {
 public:
  template <i18n_detail::TextInteger I>
  TextNumber(I value) : TextArg(value) {}
  TextNumber(double value) : TextArg(value) {}
};

// Named values for a text reached through the flat lookup.
using TextArgs = std::vector<std::pair<QString, TextArg>>;

}  // namespace zelmora

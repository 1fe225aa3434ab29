/*
 * Gives argument values their inserted text: integers as plain digits without grouping (1234567
 * stays 1234567), status values as a name. The status constructor also keeps the enum value, which
 * formatEntry uses to choose the label.
 */
#include "app/i18n/text_arg.h"

#include "app/common/json/number_text.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace i18n_detail {

QString integerText(long long value) {
  return QString::number(value);
}

QString integerText(unsigned long long value) {
  return QString::number(value);
}

QString decimalText(double value) {
  return QString::fromStdString(formatDouble(value));
}

}  // namespace i18n_detail

TextArg::TextArg(StatusContext context)
    : text_(context == StatusContext::active ? u"StatusContext.active"_s
                                             : u"StatusContext.inactive"_s),
      context_(context) {}

}  // namespace zelmora

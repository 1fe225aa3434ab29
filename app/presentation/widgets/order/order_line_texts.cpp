/*
 * Builds the texts of an order line as lists of toned runs and turns such lists into strings. The
 * builders set only a tone per run; an empty size, a linkedGroup() without products or a blank
 * note gives an empty list. html() turns tones into colour and weight while plain() drops them, so
 * both show the same characters from the same runs.
 */
#include "app/presentation/widgets/order/order_line_texts.h"

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::order_line_texts {

namespace {

using Tone = TextRun::Tone;

// " (a)", ",", " (b)": a comma after every option but the last.
void appendOptions(TextRuns& runs, const std::vector<OrderOption>& options, Tone tone) {
  for (size_t i = 0; i < options.size(); ++i) {
    runs.push_back({u" ("_s + options[i].name.value_or(QString()) + u")"_s, tone});
    if (i + 1 < options.size()) runs.push_back({u","_s, tone});
  }
}

// An empty result stands for the normal tone: html() then writes no colour, and the run takes that
// of its surroundings.
QString colourOf(Tone tone) {
  switch (tone) {
    case Tone::label:
      return color(AppColors::secondaryLabel).name();
    case Tone::strong:
      return color(AppColors::text).name();
    case Tone::muted:
      return color(AppColors::disabledLabel).name();
    case Tone::normal:
      break;
  }
  return {};
}

}  // namespace

TextRuns size(const QString& size) {
  if (size.isEmpty()) return {};
  return {{t().common().size(), Tone::label}, {u" ("_s + size + u")"_s, Tone::normal}};
}

TextRuns optionType(const OrderOptionType& type) {
  TextRuns runs{{type.name.value_or(QString()), Tone::label}};
  appendOptions(runs, type.options, Tone::normal);
  return runs;
}

TextRuns optionTypeRow(const OrderOptionType& type) {
  TextRuns runs{{u"- "_s + type.name.value_or(QString()) + u":"_s, Tone::strong}};
  appendOptions(runs, type.options, Tone::muted);
  return runs;
}

TextRuns linkedGroup(const OrderLinkedProductGroup& group) {
  if (group.linkedProducts.empty()) return {};
  // A factor of 1 keeps the quantities as stored. The check above is the difference from the
  // summary, which gives the name even without products.
  return linkedGroupSummary(group, 1);
}

TextRuns linkedGroupSummary(const OrderLinkedProductGroup& group, std::int64_t factor) {
  // A factor of 0 or less counts as 1: a quantity of 2 shows as (x6) for factor 3 and as (x2) for
  // factor 0. An absent quantity shows as (x0).
  const std::int64_t times = std::max<std::int64_t>(1, factor);
  TextRuns runs{{group.name.value_or(QString()), Tone::label}};
  const auto& products = group.linkedProducts;
  for (size_t i = 0; i < products.size(); ++i) {
    runs.push_back({u" "_s + products[i].getName() + u" (x"_s +
                        QString::number(products[i].qty.value_or(0) * times) + u")"_s,
                    Tone::normal});
    if (i + 1 < products.size()) runs.push_back({u","_s, Tone::normal});
  }
  return runs;
}

std::optional<QString> note(const std::optional<QString>& note) {
  if (!note) return std::nullopt;
  QString trimmed = note->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

TextRuns labelledNote(const std::optional<QString>& label, const std::optional<QString>& text) {
  // The parameter is named text because one named note would hide the function called here.
  const auto trimmed = note(text);
  if (!trimmed) return {};
  // The colon belongs to the fallback alone; a given label is used as it stands.
  const QString head = label ? *label : t().common().note() + u":"_s;
  return {{u"- "_s + head, Tone::strong}, {u" "_s + *trimmed, Tone::muted}};
}

QString plain(const TextRuns& runs) {
  QString out;
  for (const TextRun& run : runs) out += run.text;
  return out;
}

QString html(const TextRuns& runs, bool struck, bool grey) {
  QString out;
  for (const TextRun& run : runs) {
    QString style;
    // grey replaces only the colour, so a strong run keeps its weight.
    const QString colour = grey ? color(AppColors::secondaryLabel).name() : colourOf(run.tone);
    if (!colour.isEmpty()) style += u"color:"_s + colour + u";"_s;
    if (run.tone == Tone::strong) style += u"font-weight:500;"_s;
    if (struck) style += u"text-decoration:line-through;"_s;
    out += u"<span style=\""_s + style + u"\">"_s + run.text.toHtmlEscaped() + u"</span>"_s;
  }
  return out;
}

}  // namespace zelmora::order_line_texts

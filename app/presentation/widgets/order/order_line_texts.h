#pragma once

// The texts of an order line's pieces (size, options, linked products, notes) as runs of one
// tone each, so that the rules are checked without widgets and the widgets only paint them.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/data/models/order_item.h"

namespace zelmora {

struct TextRun {
  enum class Tone {
    normal,  // the default text colour
    label,   // label grey 0xFFA7ADB2
    strong,  // medium weight, dark 0xFF22313F
    muted,   // 0xFF4E5A65
  };
  QString text;
  Tone tone = Tone::normal;

  bool operator==(const TextRun&) const = default;
};

using TextRuns = std::vector<TextRun>;

namespace order_line_texts {

// "Size" in label grey, then " (M)". Nothing for an empty size.
TextRuns size(const QString& size);
// "Sugar" in label grey, then " (50%)", ",", " (Less ice)".
TextRuns optionType(const OrderOptionType& type);
// "- Sugar:" strong, then the options muted.
TextRuns optionTypeRow(const OrderOptionType& type);
// "Toppings" in label grey, then " Pearl (x2)", ",", " Jelly Large (x1)". Nothing for a group
// without linked products.
TextRuns linkedGroup(const OrderLinkedProductGroup& group);
// A phone line's group: its name in label grey (also without linked products), then each
// product's quantity times `factor`, which is never below 1 (a wholly voided line shows one
// unit's quantities).
TextRuns linkedGroupSummary(const OrderLinkedProductGroup& group, std::int64_t factor);
// The trimmed note; none when absent or blank.
std::optional<QString> note(const std::optional<QString>& note);
// "- Note:" (or "- " and the given label) strong, then " " and the trimmed note muted; nothing
// when the note is blank.
TextRuns labelledNote(const std::optional<QString>& label, const std::optional<QString>& note);

// The runs joined without tones.
QString plain(const TextRuns& runs);
// The runs as rich text, each user text escaped. `grey` paints every run label grey (voided
// lines of the list forms); `struck` strikes every run through.
QString html(const TextRuns& runs, bool struck, bool grey);

}  // namespace order_line_texts
}  // namespace zelmora

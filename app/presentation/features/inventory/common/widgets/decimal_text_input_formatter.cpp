/*
 * Undoes an edit with too many decimals by storing back the text and caret saved at the last
 * reported change.
 */
#include "app/presentation/features/inventory/common/widgets/decimal_text_input_formatter.h"

#include <algorithm>

namespace zelmora {

DecimalTextInputFormatter::DecimalTextInputFormatter(int maxDecimals, const QString& text,
                                                     QObject* parent)
    : TextController(text, parent), maxDecimals_(std::max(0, maxDecimals)), shownText_(text) {
  connect(this, &TextController::changed, this, [this] {
    shownText_ = this->text();
    shownCursor_ = cursor();
  });
}

void DecimalTextInputFormatter::rewrite() {
  if (!rewritingAnEdit()) return;
  const QString now = text();
  if (now == QStringLiteral(".")) {
    store(QStringLiteral("0."), 2);
    return;
  }
  const qsizetype dot = now.indexOf(QLatin1Char('.'));
  // With two decimals, "1.234" has 5 - 1 - 1 = 3 and is put back, while "1.23" passes; with none,
  // "1." still passes.
  if (dot >= 0 && now.size() - dot - 1 > maxDecimals_) store(shownText_, shownCursor_);
}

}  // namespace zelmora

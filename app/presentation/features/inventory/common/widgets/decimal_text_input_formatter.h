#pragma once

// The edit rule of the inventory's decimal quantity inputs (stock counts, conversion rates):
// a text controller that refuses a typed or pasted text with more characters after its first
// "." than `maxDecimals`, keeping the text and caret shown before, and turns a lone "." into
// "0." with the caret after it. Texts the program sets are kept as given.

#include "app/basekit/text_controller.h"

namespace zelmora {

class DecimalTextInputFormatter : public TextController {
  Q_OBJECT

 public:
  explicit DecimalTextInputFormatter(int maxDecimals, const QString& text = {},
                                     QObject* parent = nullptr);

  int maxDecimals() const { return maxDecimals_; }

 protected:
  void rewrite() override;

 private:
  int maxDecimals_;
  // What the input showed after the last change listeners were told about.
  QString shownText_;
  int shownCursor_ = -1;
};

}  // namespace zelmora

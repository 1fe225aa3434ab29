#pragma once

// A label showing text runs of an order line in the small title style, wrapping. Without runs it
// takes no room. Voided pieces are struck through and, where the piece wants it, greyed.

#include <optional>

#include "app/presentation/kit/themed_label.h"
#include "app/presentation/widgets/order/order_line_texts.h"

namespace zelmora {

class RunsLabel : public ThemedLabel {
  Q_OBJECT

 public:
  struct Look {
    bool struck = false;
    bool grey = false;
    std::optional<QColor> color;     // the colour of normal runs; none: the style's
    std::optional<double> fontSize;  // .sp; none: the style's
  };

  explicit RunsLabel(QWidget* parent = nullptr);
  RunsLabel(TextRuns runs, Look look, QWidget* parent = nullptr);

  void setRuns(TextRuns runs, Look look);
  const TextRuns& runs() const { return runs_; }
  const Look& look() const { return look_; }
  // What the label reads, without tones.
  QString plainText() const { return order_line_texts::plain(runs_); }

 private:
  void render();

  TextRuns runs_;
  Look look_;
};

}  // namespace zelmora

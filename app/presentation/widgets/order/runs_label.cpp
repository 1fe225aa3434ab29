/*
 * Rebuilds the label's HTML from the stored runs and look, both when they are set and when the
 * scale changes.
 */
#include "app/presentation/widgets/order/runs_label.h"

#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

RunsLabel::RunsLabel(QWidget* parent) : RunsLabel({}, {}, parent) {}

RunsLabel::RunsLabel(TextRuns runs, Look look, QWidget* parent)
    : ThemedLabel(QString(), TextRole::titleSmall, parent) {
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::NoTextInteraction);
  followScale(this, [this] { render(); });
  setRuns(std::move(runs), std::move(look));
}

void RunsLabel::setRuns(TextRuns runs, Look look) {
  runs_ = std::move(runs);
  look_ = std::move(look);
  render();
}

void RunsLabel::render() {
  if (look_.color) setTextColor(*look_.color);
  if (look_.fontSize) setDesignSize(*look_.fontSize);
  if (runs_.empty()) {
    setText(QString());
    // Fixing the size pins both minimum and maximum at zero, so the two calls below must release
    // them when runs return.
    setFixedSize(0, 0);
    return;
  }
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // HTML would otherwise collapse repeated spaces; pre-wrap keeps them and still wraps.
  setText(u"<span style=\"white-space:pre-wrap\">"_s +
          order_line_texts::html(runs_, look_.struck, look_.grey) + u"</span>"_s);
}

}  // namespace zelmora

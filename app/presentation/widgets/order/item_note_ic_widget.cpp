/*
 * Lays out an icon and a note text in one row, or collapses to zero size when
 * order_line_texts::note() gives no text.
 */
#include "app/presentation/widgets/order/item_note_ic_widget.h"

#include <QtWidgets/QHBoxLayout>

#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/runs_label.h"

namespace zelmora {

ItemNoteICWidget::ItemNoteICWidget(const std::optional<QString>& note, bool isDeleted, QColor color,
                                   std::optional<double> fontSize, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("itemNoteIc"));
  const auto trimmed = order_line_texts::note(note);
  // This early return leaves text_ null and sets no layout, so callers of text() must expect null
  // for such a note.
  if (!trimmed) {
    setFixedSize(0, 0);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  auto* icon = new SvgIcon(QStringLiteral("assets/icons/note.svg"),
                           {.width = 16, .height = 16, .padding = QMargins(0, 3, 0, 0)});
  // Top alignment keeps the icon beside the first line when the note wraps to several.
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = new RunsLabel({{*trimmed, TextRun::Tone::normal}},
                        {.struck = isDeleted, .color = color, .fontSize = fontSize.value_or(14)});
  row->addWidget(text_, 1);
}

}  // namespace zelmora

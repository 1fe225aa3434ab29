/*
 * Draws a bordered box with a fixed header above a scrolling note text. The constructor builds the
 * layout, paintEvent() adds the outline, and a language change renews the title alone, since the
 * note is the caller's own text.
 */
#include "app/presentation/widgets/order/note_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QVBoxLayout>
#include "app/presentation/kit/layout_pieces.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

NoteWidget::NoteWidget(const QString& note, QWidget* parent) : QWidget(parent) {
  setObjectName(u"noteWidget"_s);
  const bool small = kitIsSmallDevice();
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(8));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(4)));
  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(4)));
  const double icon = small ? 16 : 20;
  header->addWidget(new SvgIcon(u"assets/icons/note.svg"_s, {.width = icon, .height = icon}));
  title_ = new ThemedLabel(t().common().note(), TextRole::headlineSmall);
  header->addWidget(title_, 1);
  column->addLayout(header);
  text_ = new ThemedLabel(note, TextRole::bodyLarge, color(AppColors::secondaryText));
  text_->setObjectName(u"noteText"_s);
  text_->setWordWrap(true);
  // Plain text shows a note such as "<b>2</b>" as typed instead of reading it as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setDesignSize(small ? 14 : 16);
  scroller_ = new TransparentScrollArea(text_);
  scroller_->setObjectName(u"noteScroller"_s);
  // The stretch gives spare height to the scroller, so the header stays in view while a long note
  // scrolls.
  column->addWidget(scroller_, 1);
  // The height is capped only off small devices; there the parent's layout decides.
  if (!small) setMaximumHeight(Scale::px(Scale::w(120)));
}

QString NoteWidget::noteText() const {
  return text_->text();
}

void NoteWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(AppColors::disabled), 1));
  p.setBrush(Qt::NoBrush);
  const double radius = Scale::r(8);
  // The half-pixel inset keeps the 1-wide pen inside the widget: at 100 by 40 the outline runs
  // from 0.5 to 99.5 across and covers whole pixels at the edges.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void NoteWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) title_->setText(t().common().note());
  QWidget::changeEvent(event);
}

}  // namespace zelmora

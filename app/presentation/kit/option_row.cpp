/*
 * Builds choice rows out of a label and a hand-drawn radio mark. OptionRow keeps pointers to both
 * and forwards its setters and getters to them, so the text and the checked state are stored only
 * there. A tap runs the given action and does not move the mark; the owner does that with
 * setChecked.
 */
#include "app/presentation/kit/option_row.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QWidget* optionRowFace(ThemedLabel* title, QWidget* trailing) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  // The face becomes the parent of both widgets and so deletes them with itself.
  title->setParent(face);
  row->addWidget(title, 1);
  trailing->setParent(face);
  row->addWidget(trailing);
  return face;
}

RadioMark::RadioMark(QWidget* parent) : QWidget(parent) {
  setObjectName(u"radio"_s);
}

void RadioMark::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  update();
}

QSize RadioMark::sizeHint() const {
  const int side = Scale::px(Scale::w(22));
  return {side, side};
}

void RadioMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = Scale::w(2);
  // The pen is centred on the outline, so half of it falls outside. With side 22 and border 2 the
  // circle is 20 wide, from 1 to 21, and the ring just fits.
  const double side = std::min(width(), height()) - border;
  const QRectF outer((width() - side) / 2, (height() - side) / 2, side, side);
  // A radio that cannot be picked is drawn faint, like the kit's disabled faces.
  const QRgb ring = !isEnabled() ? AppColors::switchTrackOff
                    : checked_   ? AppColors::primary
                                 : AppColors::outline;
  p.setPen(QPen(color(ring), border));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(outer);
  if (checked_) {
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::primary));
    // A quarter off each side leaves a dot half as wide as the ring: 20 gives an inset of 5 and a
    // dot of 10.
    const double inset = side * 0.25;
    p.drawEllipse(outer.adjusted(inset, inset, -inset, -inset));
  }
}

// The base class gets no face at first, because title_ and radio_ must be created and kept before
// the face is built around them.
OptionRow::OptionRow(const QString& title, std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(nullptr, std::move(onTap), {}, 8, parent) {
  title_ = new ThemedLabel(title, TextRole::bodyLarge);
  title_->setObjectName(u"title"_s);
  radio_ = new RadioMark;
  auto* face = optionRowFace(title_, radio_);
  face->setParent(this);
  layout()->addWidget(face);
}

void OptionRow::setTitle(const QString& title) {
  title_->setText(title);
}

void OptionRow::setChecked(bool checked) {
  radio_->setChecked(checked);
}

bool OptionRow::isChecked() const {
  return radio_->isChecked();
}

QString OptionRow::title() const {
  return title_->text();
}

}  // namespace zelmora

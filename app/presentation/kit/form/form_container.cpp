/*
 * Draws the common surroundings of an input: a rounded box holding the label, the input and an
 * optional trailing widget, with an error line below. The setters store their value and call
 * refresh(), which rewrites the texts and schedules a repaint; the box then asks the frame for its
 * border and fill colours while painting. Presses on the box or the label are caught by an event
 * filter and sent out as tapped(), and the owning field decides what to do with them.
 */
#include "app/presentation/kit/form/form_container.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The rounded box; its colours come from the frame.
class FrameBox : public QWidget {
 public:
  explicit FrameBox(FormContainer* frame) : QWidget(frame), frame_(frame) {
    setAttribute(Qt::WA_Hover);
  }
  double radius = 8;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = Scale::w(1);
    // A pen is centred on its path, so the rectangle shrinks by half the border on each side;
    // otherwise the outer half would be clipped. A border of 2 pixels insets it by 1.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(frame_->borderColor().alpha() == 0 ? QPen(Qt::NoPen)
                                                : QPen(frame_->borderColor(), border));
    p.setBrush(frame_->fillColor());
    p.drawRoundedRect(r, Scale::w(radius), Scale::w(radius));
  }

 private:
  FormContainer* frame_;
};

}  // namespace

FormContainer::FormContainer(QWidget* child, Options options, QWidget* suffix, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* box = new FrameBox(this);
  box->radius = options_.radius;
  box_ = box;
  box_->setObjectName(u"formFrame"_s);
  label_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryLabel), box_);
  // refresh() builds HTML for the coloured mark, so the format is fixed instead of guessed from
  // the text.
  label_->setTextFormat(Qt::RichText);
  error_ = new ThemedLabel({}, TextRole::bodySmall, color(kErrorText), this);
  error_->setObjectName(u"formError"_s);
  error_->setWordWrap(true);
  // The line keeps its room while hidden, so the fields below do not jump when it appears.
  QSizePolicy keep = error_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  error_->setSizePolicy(keep);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(2)));
  column->addWidget(label_);
  if (child) {
    // Reparenting hands ownership to the box, which goes with this frame; callers can pass widgets
    // without a parent.
    child->setParent(box_);
    child->setMinimumHeight(Scale::px(Scale::w(20)));
    // The input takes the whole width of the frame: placeholders and long text are not cut
    // short, and a trailing sign stays at the edge.
    child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    column->addWidget(child, 0, Qt::AlignVCenter);
  }
  auto* row = new QHBoxLayout(box_);
  const int pad = Scale::px(Scale::w(12));
  // A trailing widget gets a narrower right margin: 4 units instead of the 12 used on the left.
  row->setContentsMargins(pad, Scale::px(Scale::w(8)), suffix ? Scale::px(Scale::w(4)) : pad,
                          Scale::px(Scale::w(8)));
  row->addLayout(column, 1);
  if (suffix) {
    suffix->setParent(box_);
    row->addWidget(suffix, 0, Qt::AlignVCenter);
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(Scale::px(Scale::h(4)));
  outer->addWidget(box_);
  outer->addWidget(error_);

  // A press on the frame or on its label reaches the field; both never take the focus.
  box_->installEventFilter(this);
  label_->installEventFilter(this);
  box_->setFocusPolicy(Qt::NoFocus);
  label_->setFocusPolicy(Qt::NoFocus);
  refresh();
}

void FormContainer::setLabel(const QString& label) {
  options_.label = label;
  refresh();
}

void FormContainer::setRequired(bool required) {
  options_.isRequired = required;
  refresh();
}

void FormContainer::setFocused(bool focused) {
  // Fields may report the same focus state repeatedly; without a change there is nothing to
  // rebuild or repaint.
  if (focused == focused_) return;
  focused_ = focused;
  refresh();
}

void FormContainer::setError(bool hasError, const std::optional<QString>& errorText) {
  // The flag and the text are independent: an error without a text colours the border but leaves
  // the line below hidden.
  hasError_ = hasError;
  errorText_ = errorText;
  refresh();
}

void FormContainer::setFieldEnabled(bool enabled) {
  options_.enabled = enabled;
  refresh();
}

QColor FormContainer::borderColor() const {
  // Focus wins over error, so a wrong field shows the primary colour while focused and turns to
  // the error colour once the focus leaves.
  if (focused_) return color(AppColors::primary);
  if (hasError_) return color(AppColors::error);
  return Qt::transparent;
}

QColor FormContainer::fillColor() const {
  return color(options_.enabled ? kFill : kDisabledFill);
}

void FormContainer::refresh() {
  // Visibility depends on the label alone, so a required field with an empty label shows no mark
  // either.
  label_->setVisible(!options_.label.isEmpty());
  // Escaped because the result is read as rich text: "A<B" becomes "A&lt;B" and shows as typed.
  // The mark is added afterwards, so its own tags stay intact.
  QString html = options_.label.toHtmlEscaped();
  if (options_.isRequired)
    html += u"<span style=\"color:%1\"> *</span>"_s.arg(color(AppColors::error).name());
  label_->setText(html);
  // The optional is tested before it is dereferenced, so the order of the conditions matters.
  const bool showError = hasError_ && errorText_ && !errorText_->isEmpty();
  error_->setText(showError ? *errorText_ : QString());
  error_->setVisible(showError);
  box_->update();
}

bool FormContainer::eventFilter(QObject* watched, QEvent* event) {
  // Presses that the widgets inside ignore travel up to the box and count as taps too. A disabled
  // frame reports none and lets the event pass.
  if ((watched == box_ || watched == label_) && event->type() == QEvent::MouseButtonPress &&
      options_.enabled) {
    emit tapped();
    if (watched == label_) return true;  // handled: the box would report it a second time
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora

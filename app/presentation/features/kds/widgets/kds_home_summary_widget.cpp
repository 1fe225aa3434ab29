/*
 * Shows the kitchen's item summary as a narrow panel with a title, a list of quantities and names,
 * and a footer counting hidden items. The panel listens to three parts of the order state, and
 * each new value goes through build, the one place that fills the model and picks what is visible.
 * The delegate reads items straight from the model and draws a row in two parts, so the model, the
 * row height and the painting have to change together. The spinner lies outside the layout and is
 * centred by hand over the rest.
 */
#include "app/presentation/features/kds/widgets/kds_home_summary_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <tuple>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- model -----------------------------------------------------------------------------------

int KdsSummaryModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent has no children. items_ is not checked for null here
  // because it starts as an empty list and setItems keeps it non-null.
  return parent.isValid() ? 0 : static_cast<int>(items_->size());
}

QVariant KdsSummaryModel::data(const QModelIndex& index, int role) const {
  // Rejects indexes that are invalid, out of range or from another model, because item() below
  // does no bounds check of its own.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const KdsSummaryItem& it = item(index.row());
  if (role == Qt::DisplayRole) return it.productName.value_or(QString());
  // A screen reader gets the tag and the name as one phrase, such as "x2 Tea", since the painted
  // row offers it no text.
  if (role == Qt::AccessibleTextRole)
    return qtyText(it) + u" "_s + it.productName.value_or(QString());
  return {};
}

QString KdsSummaryModel::qtyText(const KdsSummaryItem& item) {
  // A missing quantity reads "x0", so the tag is not left blank.
  return u"x"_s + QString::number(item.qty.value_or(0));
}

void KdsSummaryModel::setItems(SharedList<KdsSummaryItem> items) {
  // Null becomes an empty list, which lets rowCount and item dereference items_ without a check.
  if (!items) items = makeSharedList<KdsSummaryItem>();
  // The swap must stay between the begin and end calls, so that views drop their old indexes
  // before they ask for rows of the new list.
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

// ---- delegate --------------------------------------------------------------------------------

namespace {

// Both fonts are fetched through these helpers by sizeHint and paint alike, which keeps the
// measured height in step with the drawn text.
QFont tagFont() {
  return Theme::font(TextRole::labelLarge);
}
QFont nameFont() {
  return Theme::font(TextRole::bodyMedium);
}

}  // namespace

QSize KdsSummaryItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
  // The taller font sets the line. With a 20 pixel line at scale 1 the row takes 20 + 8 + 6 = 34
  // pixels, of which paint leaves the last 6 blank as the gap, so 28 are drawn.
  const int line = std::max(QFontMetrics(tagFont()).height(), QFontMetrics(nameFont()).height());
  return {option.rect.width(), line + Scale::px(Scale::w(8)) + Scale::px(Scale::w(6))};
}

void KdsSummaryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // The cast is unchecked: this delegate works only on a view whose model is KdsSummaryModel
  // itself, not a proxy around it.
  const auto* model = static_cast<const KdsSummaryModel*>(index.model());
  const KdsSummaryItem& item = model->item(index.row());
  // The view uses one painter for its rows, so pen, brush, font and render hint are put back at
  // the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect.adjusted(0, 0, 0, -Scale::px(Scale::w(6)));  // the gap below
  const QString qty = KdsSummaryModel::qtyText(item);
  const QFontMetrics tm(tagFont());
  const int pad = Scale::px(Scale::w(6));
  // The tag grows with its text: "x12" measuring 20 pixels with 6 of padding on both sides gives a
  // tag 32 wide.
  const QRect tag(row.left(), row.top(), tm.horizontalAdvance(qty) + 2 * pad, row.height());
  painter->setPen(Qt::NoPen);
  painter->setBrush(color(KDSHomeSummaryWidget::kTag));
  painter->drawRoundedRect(tag, Scale::r(6), Scale::r(6));
  painter->setFont(tagFont());
  painter->setPen(color(AppColors::text));
  painter->drawText(tag, Qt::AlignCenter, qty);
  const QRect name = row.adjusted(tag.width() + pad, 0, 0, 0);
  painter->setFont(nameFont());
  // Elided to the width left after the tag, so a long name ends in an ellipsis and stays inside
  // the row.
  const QString shown =
      QFontMetrics(nameFont())
          .elidedText(item.productName.value_or(QString()), Qt::ElideRight, name.width());
  painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  if (option.state & QStyle::State_HasFocus) {
    // The pen is 2 wide and centred on its rectangle, so an inset of 1 keeps the whole frame
    // inside the row.
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

// ---- panel -----------------------------------------------------------------------------------

KDSHomeSummaryWidget::KDSHomeSummaryWidget(std::shared_ptr<KdsOrderBloc> orders, QWidget* parent)
    : QWidget(parent) {
  setFixedWidth(Scale::px(Scale::w(kWidth)));
  setAccessibleName(t().kds().kdsSummary());
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));
  title_ =
      new ThemedLabel(t().kds().kdsSummary(), TextRole::titleMedium, color(AppColors::text), this);
  column->addWidget(title_);

  // The order of pages matters: the picture is added first as index 0 and the list second as index
  // 1, and build and showsPicture rely on those numbers.
  content_ = new QStackedWidget(this);
  auto* empty = new QWidget;
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->setContentsMargins(0, Scale::px(Scale::w(16)), 0, 0);
  picture_ = new QLabel;
  picture_->setObjectName(u"kdsSummaryEmpty"_s);
  const int side = Scale::px(Scale::w(100));
  picture_->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                          .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture_->setFixedSize(side, side);
  picture_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(picture_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  content_->addWidget(empty);

  model_ = new KdsSummaryModel(this);
  list_ = new QListView;
  list_->setModel(model_);
  // setItemDelegate takes no ownership, so the list is made the delegate's parent to have it
  // deleted.
  list_->setItemDelegate(new KdsSummaryItemDelegate(list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the view measure one row for all, which holds because sizeHint does not look at the
  // index.
  list_->setUniformItemSizes(true);
  list_->setFocusPolicy(Qt::StrongFocus);
  // Leaves the viewport unfilled so that the surface drawn in paintEvent shows behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  list_->setAccessibleName(t().kds().kdsSummary());
  content_->addWidget(list_);
  column->addWidget(content_, 1);

  separator_ = new SeparatorWidget(1, color(kSeparator), true, 4, this);
  column->addWidget(separator_);
  // The design's grey 0xFF7A838C reads 3.9:1 on white; the deepened served grey reads.
  hidden_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(KdsColors::servedText), this);
  hidden_->setAlignment(Qt::AlignCenter);
  column->addWidget(hidden_);

  // A plain child outside the column: it can lie over the content without pushing it, but needs
  // resizeEvent to place it.
  spinner_ = new CircleSpinner(color(AppColors::primary), 32, 1200, this);
  spinner_->hide();

  bindSlice(
      this, *orders,
      [](const KdsOrderState& s) {
        return std::tuple(s.summaryItems, s.hiddenItems, s.summaryStatus);
      },
      [this](const auto& slice) {
        build(std::get<0>(slice), std::get<1>(slice),
              std::get<2>(slice) == KdsOrderSummaryStatus::loading);
      });
}

void KDSHomeSummaryWidget::build(const SharedList<KdsSummaryItem>& items, std::int64_t hidden,
                                 bool loading) {
  ++builds_;
  if (!items || items->empty()) {
    // The old rows are cleared as well as covered, so the row count used for the focus policy
    // below is right.
    model_->setItems(makeSharedList<KdsSummaryItem>());
    content_->setCurrentIndex(0);
  } else {
    model_->setItems(items);
    content_->setCurrentIndex(1);
  }
  list_->setFocusPolicy(model_->rowCount() > 0 ? Qt::StrongFocus : Qt::NoFocus);
  // A count of 0 or less hides both the line and the text.
  separator_->setVisible(hidden > 0);
  hidden_->setVisible(hidden > 0);
  hidden_->setText(hidden > 0 ? t().kds().kdsItemHidden({.n = hidden}) : QString());
  spinner_->setVisible(loading);
  // Brings the spinner above its sibling widgets, which would otherwise be able to cover it.
  if (loading) spinner_->raise();
  // Null stands for "just centre the spinner again"; resizeEvent skips the base call for it.
  resizeEvent(nullptr);
}

bool KDSHomeSummaryWidget::showsPicture() const {
  return content_->currentIndex() == 0;
}

QString KDSHomeSummaryWidget::hiddenText() const {
  // isVisibleTo asks whether the label would show once the panel does, so the answer is right even
  // before the panel is on screen.
  return hidden_->isVisibleTo(this) ? hidden_->text() : QString();
}

bool KDSHomeSummaryWidget::separatorShown() const {
  return separator_->isVisibleTo(this);
}

bool KDSHomeSummaryWidget::loadingShown() const {
  return spinner_->isVisibleTo(this);
}

void KDSHomeSummaryWidget::resizeEvent(QResizeEvent* event) {
  if (event) QWidget::resizeEvent(event);
  const QSize s = spinner_->sizeHint();
  // Centred on both axes: a 32 pixel spinner in a 216 pixel panel starts at x = 92.
  spinner_->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

void KDSHomeSummaryWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::r(12);
  const QRectF box = rect();
  QPainterPath path;
  // Runs clockwise from the bottom left. Only the top corners are rounded, each curve using the
  // true corner as its control point; the bottom ones stay square.
  path.moveTo(box.bottomLeft());
  path.lineTo(box.left(), box.top() + r);
  path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
  path.lineTo(box.right() - r, box.top());
  path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
  path.lineTo(box.bottomRight());
  path.closeSubpath();
  p.fillPath(path, color(AppColors::surface));
}

}  // namespace zelmora

/*
 * Shows a coupon code field above a stack of three pages: loading, empty and the coupon list. The
 * constructor and setData store the data and call rebuild, which throws the old rows away, picks
 * the page and creates the rows from groupCoupons. Taps and the code field only report through the
 * callbacks; the applied mark changes when setData brings new data. The free functions decide
 * matching, grouping and row texts without touching any widget.
 */
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"

#include <algorithm>

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>
#include "app/presentation/kit/layout_pieces.h"

#include "app/basekit/text_controller.h"
#include "app/common/utils/date_time_utils.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The applied coupon must have a code or an id before it is compared, since two empty optionals
// are equal: without that check, an applied coupon lacking a code would match every entry that
// lacks one. Either match is enough, so the same code with a different id still counts.
bool isAppliedCoupon(const std::optional<Coupon>& applied, const Coupon& entry) {
  if (!applied) return false;
  if (applied->couponCode && applied->couponCode == entry.couponCode) return true;
  return applied->id && applied->id == entry.id;
}

// Works on a copy, so the given list stays as it is. An applied coupon X that is not the
// customer's, with the list A (customer), B (other), C (customer), gives X, A, B, C and then the
// groups A, C and X, B. X therefore leads its own group, not necessarily the whole sheet.
CouponGroups groupCoupons(const std::optional<Coupon>& applied,
                          const std::vector<Coupon>& coupons) {
  std::vector<Coupon> all = coupons;
  if (applied) {
    // The same rule as isAppliedCoupon, so an applied coupon counts as listed exactly when some
    // row will be marked for it.
    const bool listed = std::any_of(all.begin(), all.end(), [&](const Coupon& entry) {
      return (applied->id && applied->id == entry.id) ||
             (applied->couponCode && applied->couponCode == entry.couponCode);
    });
    if (!listed) all.insert(all.begin(), *applied);
  }
  CouponGroups groups;
  for (auto& coupon : all)
    (coupon.isCustomer() ? groups.customer : groups.others).push_back(std::move(coupon));
  return groups;
}

// A name that is present wins even when it is an empty string; the code steps in only when there
// is no name at all.
QString couponTitle(const Coupon& coupon) {
  if (coupon.name) return *coupon.name;
  return coupon.couponCode.value_or(QString());
}

// Without a name the title already is the code, and an equal name would show the same text twice,
// so both cases give no line.
std::optional<QString> couponCodeLine(const Coupon& coupon) {
  if (coupon.name && coupon.couponCode && *coupon.name != *coupon.couponCode)
    return coupon.couponCode;
  return std::nullopt;
}

namespace {

// A row's face: light orange with an orange border when selected, else light grey.
class CouponRowFrame : public QWidget {
 public:
  CouponRowFrame(bool selected, QWidget* parent = nullptr) : QWidget(parent), selected_(selected) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = selected_ ? 1.5 : 0;
    p.setPen(selected_ ? QPen(color(AppColors::primary), border) : QPen(Qt::NoPen));
    p.setBrush(color(selected_ ? AppColors::primaryLight : AppColors::background));
    // A pen is centred on its path, so the rectangle shrinks by half the border (0.75 for 1.5) to
    // keep the outer half of the line inside the widget. Unselected rows have no border and fill
    // the whole rectangle.
    const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.drawRoundedRect(r, Scale::r(12), Scale::r(12));
  }

 private:
  bool selected_;
};

}  // namespace

CouponBottomSheet::CouponBottomSheet(std::optional<Coupon> coupon, std::vector<Coupon> coupons,
                                     bool isLoading, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      coupon_(std::move(coupon)),
      coupons_(std::move(coupons)),
      isLoading_(isLoading),
      callbacks_(std::move(callbacks)) {
  setObjectName(u"couponBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));

  auto* top = new QHBoxLayout;
  top->setSpacing(Scale::px(Scale::w(8)));
  CustomTextFormField::Options fieldOptions;
  fieldOptions.hintText = kitText("common.inputCouponCode");
  fieldOptions.showClearButton = true;
  code_ = new CustomTextFormField(fieldOptions);
  code_->setObjectName(u"couponCode"_s);
  top->addWidget(code_, 1);
  ButtonOptions applyOptions;
  applyOptions.height = kitIsSmallDevice() ? Theme::kIconButtonSmallSize : Theme::kIconButtonSize;
  auto* apply = new ButtonContainer(
      kitText("common.apply"),
      [this] {
        // Spaces around the code are dropped, and a code that is blank after that is not reported.
        const QString code = code_->controller().text().trimmed();
        if (!code.isEmpty() && callbacks_.onApply) callbacks_.onApply(code);
      },
      applyOptions);
  apply->setObjectName(u"applyCode"_s);
  apply->setDefaultFor(code_);  // Return in the code field applies it
  top->addWidget(apply);
  column->addLayout(top);

  // The order in which the pages are added matters: rebuild and rows address them by index, 0 for
  // loading, 1 for empty and 2 for the list.
  pages_ = new QStackedLayout;
  column->addLayout(pages_, 1);
  auto* loadingPage = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loadingPage);
  auto* spinner = new CircleSpinner(color(AppColors::primary), 32);
  spinner->setObjectName(u"loading"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loadingPage);

  auto* emptyPage = new QWidget;
  auto* emptyColumn = new QVBoxLayout(emptyPage);
  auto* empty = new QLabel;
  empty->setObjectName(u"empty"_s);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                       .scaledToHeight(Scale::px(120), Qt::SmoothTransformation));
  emptyColumn->addWidget(empty, 0, Qt::AlignCenter);
  pages_->addWidget(emptyPage);

  auto* scroll = new TransparentScrollArea;
  list_ = new QWidget;
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(Scale::px(Scale::w(12)));
  scroll->setContent(list_);
  pages_->addWidget(scroll);
  // Comes last because it needs the pages and the list column to exist.
  rebuild();
}

CouponBottomSheet::~CouponBottomSheet() = default;

// Replaces all three values together and builds the rows anew; the text typed in the code field is
// left alone.
void CouponBottomSheet::setData(std::optional<Coupon> coupon, std::vector<Coupon> coupons,
                                bool isLoading) {
  coupon_ = std::move(coupon);
  coupons_ = std::move(coupons);
  isLoading_ = isLoading;
  rebuild();
}

std::vector<QWidget*> CouponBottomSheet::rows() const {
  std::vector<QWidget*> out;
  // On the other two pages there are no rows to report.
  if (pages_->currentIndex() != 2) return out;
  for (int i = 0; i < listColumn_->count(); ++i) {
    QWidget* w = listColumn_->itemAt(i)->widget();
    // The column also holds headings and a final stretch; the stretch has no widget, and the
    // object name tells a row from a heading.
    if (w && (w->objectName() == u"couponRow"_s || w->objectName() == u"selectedCouponRow"_s))
      out.push_back(w);
  }
  return out;
}

void CouponBottomSheet::rebuild() {
  // Rows go on the next loop turn: the tap that changed the coupon may still run inside one.
  while (QLayoutItem* item = listColumn_->takeAt(0)) {
    if (QWidget* row = item->widget()) {
      // The row lives on until the event loop deletes it, so it is hidden at once and does not
      // show beside its replacement.
      row->hide();
      row->deleteLater();
    }
    // takeAt hands over the layout item, which is separate from the row widget and has to be freed
    // here. The old stretch goes this way too, so stretches do not pile up.
    delete item;
  }
  // Checked after the old rows are cleared and before the lists are looked at, so loading hides
  // even coupons that are already known.
  if (isLoading_) {
    pages_->setCurrentIndex(0);
    return;
  }
  const CouponGroups groups = groupCoupons(coupon_, coupons_);
  if (groups.customer.empty() && groups.others.empty()) {
    pages_->setCurrentIndex(1);
    return;
  }
  const auto addGroup = [this](const char* heading, const std::vector<Coupon>& group) {
    // A group without coupons gets no heading either.
    if (group.empty()) return;
    auto* title = new ThemedLabel(kitText(heading), TextRole::titleMedium);
    title->setObjectName(QString::fromLatin1(heading));
    listColumn_->addWidget(title);
    for (const auto& entry : group)
      listColumn_->addWidget(buildRow(entry, isAppliedCoupon(coupon_, entry)));
  };
  addGroup("main.customerDiscountCoupon", groups.customer);
  addGroup("main.otherDiscountCoupon", groups.others);
  // Takes up the spare height, so a short list stays at the top instead of spreading out.
  listColumn_->addStretch(1);
  pages_->setCurrentIndex(2);
}

QWidget* CouponBottomSheet::buildRow(const Coupon& coupon, bool selected) {
  auto* row = new CouponRowFrame(selected);
  row->setObjectName(selected ? u"selectedCouponRow"_s : u"couponRow"_s);
  auto* line = new QHBoxLayout(row);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 8 : 12));
  line->setContentsMargins(pad, pad, pad, pad);
  line->setSpacing(Scale::px(Scale::w(12)));
  line->addWidget(new SvgIcon(u"assets/icons/ic_coupon.svg"_s));

  auto* text = new QVBoxLayout;
  text->setSpacing(Scale::px(Scale::w(4)));
  auto* titleRow = new QHBoxLayout;
  auto* title = new ElidedLabel(couponTitle(coupon), TextRole::titleSmall);
  title->setObjectName(u"title"_s);
  // The title takes the spare width, which leaves the value beside it at its own size.
  titleRow->addWidget(title, 1);
  auto* value = new ThemedLabel(coupon.stringValue(), TextRole::titleSmall, color(AppColors::info));
  value->setObjectName(u"value"_s);
  titleRow->addWidget(value);
  text->addLayout(titleRow);
  if (const auto code = couponCodeLine(coupon)) {
    auto* codeLabel = new ThemedLabel(*code, TextRole::bodyMedium, color(AppColors::primary));
    codeLabel->setObjectName(u"code"_s);
    text->addWidget(codeLabel);
  }
  if (coupon.endAt) {
    auto* expiry = new ThemedLabel(kitText("common.expirationDate") +
                                       DateTimeUtils::getDate(*coupon.endAt, {.isShowHhMM = true}),
                                   TextRole::bodySmall, color(AppColors::secondaryText));
    expiry->setObjectName(u"expiry"_s);
    text->addWidget(expiry);
  }
  line->addLayout(text, 1);

  // The applied coupon can only be removed and the others only be chosen, so a row carries one of
  // the two buttons.
  if (selected) {
    auto* close = new CloseModalButton([this] {
      if (callbacks_.onRemove) callbacks_.onRemove();
    });
    close->setObjectName(u"removeCoupon"_s);
    line->addWidget(close);
  } else {
    ButtonOptions options;
    options.height = 36;
    options.compact = true;
    options.padding = QMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(12)), 0);
    // The coupon is captured by value: the parameter refers to an entry of the local groups in
    // rebuild, which are gone by the time the button is tapped.
    auto* apply = new ButtonContainer(
        kitText("common.apply"),
        [this, coupon] {
          if (callbacks_.onSelect) callbacks_.onSelect(coupon);
        },
        options);
    apply->setObjectName(u"selectCoupon"_s);
    line->addWidget(apply);
  }
  return row;
}

}  // namespace zelmora

/*
 * Shows the shop's payment methods as tiles and marks the one the payment holder has chosen. A
 * click or the keyboard runs activate on a tile, which calls the list's select; that sends the
 * choice to PaymentBloc, and the mark moves when the new method comes back through bindSlice. A
 * tile does not mark itself, so the holder's state stays the source of the selection. The tiles
 * are built in the constructor, and a language change renames them in place.
 */
#include "app/presentation/features/payment/widgets/payment_method_list_widget.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

constexpr QRgb kLightGrey = 0xFFF4F5F5;
constexpr double kTileRadius = 12;
constexpr double kIconBoxRadius = 8;

// The shop's payment settings as the settings holder has them now.
class LoadedSettings final : public PaymentSettingsSource {
 public:
  // Keeps a reference, so the object must not outlive the cubit; it is made on the stack just for
  // the naming calls.
  explicit LoadedSettings(const SettingCubit& setting) : setting_(setting) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    return setting_.state().paymentSetting;
  }

 private:
  const SettingCubit& setting_;
};

// The grey square behind a method's icon.
class IconBox : public QWidget {
 public:
  explicit IconBox(SvgIcon* icon) {
    // The inset of 4 on each side leaves 48 of 56, or 56 of 64, units for the icon, the same side
    // the tile computes for its SvgIcon; change these numbers together.
    const int side = Scale::px(Scale::w(kitIsSmallDevice() ? 56 : 64));
    setFixedSize(side, side);
    auto* layout = new QVBoxLayout(this);
    const int inset = Scale::px(Scale::w(4));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(icon);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(PaymentMethodItemWidget::kIconBox));
    const double r = Scale::r(kIconBoxRadius);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }
};

void paintPanel(QWidget* widget, const QColor& fill, double radius,
                std::optional<QColor> border = std::nullopt, double borderWidth = 0) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  // Half the border width, since the pen is centred on the outline; without it the outer half of
  // the stroke would be cut off at the widget's edge.
  const double inset = border ? borderWidth / 2 : 0;
  p.setPen(border ? QPen(*border, borderWidth) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

}  // namespace

// ---- tile -----------------------------------------------------------------------------------

PaymentMethodItemWidget::PaymentMethodItemWidget(PaymentMethodModel method, QString name,
                                                 bool selected, std::function<void()> onTap,
                                                 std::optional<QColor> tileColor, QWidget* parent)
    : QWidget(parent),
      method_(std::move(method)),
      selected_(selected),
      onTap_(std::move(onTap)),
      tile_(tileColor.value_or(color(kitIsSmallDevice() ? AppColors::surface : kLightGrey))) {
  setObjectName(QStringLiteral("paymentMethodItem"));
  setCursor(Qt::PointingHandCursor);
  SvgIcon::Options iconOptions;
  const double iconSide = (kitIsSmallDevice() ? 56 : 64) - 8;
  iconOptions.width = iconSide;
  iconOptions.height = iconSide;
  iconOptions.fit = BoxFit::contain;
  // The parameter was moved into method_, so the path has to be read from the member.
  icon_ = new SvgIcon(method_.iconPath(), iconOptions);
  icon_->setObjectName(QStringLiteral("methodIcon"));
  // The bundled face has no medium weight: the regular one stands in.
  name_ = new ElidedLabel(name, TextRole::titleMedium, 2);
  name_->setObjectName(QStringLiteral("methodName"));
  name_->setWordWrap(true);

  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(new IconBox(icon_));
  row->addWidget(name_, 1);
  activateByKeyboard(this, [this] { activate(); });
}

void PaymentMethodItemWidget::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void PaymentMethodItemWidget::setName(const QString& name) {
  name_->setFullText(name);
}

// A selected tile ignores the tap. Another one just reports it; setSelected follows once the
// holder has the method.
void PaymentMethodItemWidget::activate() {
  if (selected_ || !onTap_) return;
  onTap_();
}

// Accepting the press makes this widget receive the matching release; an ignored press would go on
// to the parent.
void PaymentMethodItemWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void PaymentMethodItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

void PaymentMethodItemWidget::paintEvent(QPaintEvent*) {
  const double radius = Scale::r(kTileRadius);
  if (selected_)
    paintPanel(this, tile_, radius, color(kSelectedBorder), Scale::w(kSelectedBorderWidth));
  else
    paintPanel(this, tile_, radius);
}

// ---- list -----------------------------------------------------------------------------------

PaymentMethodListWidget::PaymentMethodListWidget(std::shared_ptr<PaymentBloc> bloc,
                                                 std::shared_ptr<SettingCubit> setting,
                                                 PaymentMethodListOptions options, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      setting_(std::move(setting)),
      options_(std::move(options)) {
  setObjectName(QStringLiteral("paymentMethodList"));
  const bool small = kitIsSmallDevice();
  // Panel and tiles take opposite defaults: a grey panel with surface-coloured tiles on a small
  // device, the reverse on a large one.
  panel_ = options_.color.value_or(color(small ? kLightGrey : AppColors::surface));
  radius_ = options_.radius.value_or(small ? 0 : 16);

  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  title_ = new ThemedLabel(options_.title.value_or(kitText("payment.paymentMethods")),
                           TextRole::displaySmall);
  title_->setObjectName(QStringLiteral("title"));
  title_->setWordWrap(true);
  column->addWidget(title_);
  column->addSpacing(pad);

  const std::vector<PaymentMethodModel> methods =
      setting_ ? setting_->paymentMethods() : std::vector<PaymentMethodModel>{};
  // A null settings holder ends here just like an empty list. The early return leaves items_ empty
  // and binds nothing, as there is no tile to mark.
  if (methods.empty()) {
    empty_ = new ThemedLabel(kitText("payment.paymentMethodEmpty"), TextRole::titleMedium,
                             color(kEmptyText));
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setWordWrap(true);
    column->addWidget(empty_);
    column->addStretch(1);
    return;
  }

  auto* tiles = new QWidget;
  tiles->setObjectName(QStringLiteral("methodTiles"));
  QBoxLayout* tileColumn = options_.horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(tiles))
                                               : new QVBoxLayout(tiles);
  tileColumn->setContentsMargins(0, 0, 0, 0);
  tileColumn->setSpacing(Scale::px(Scale::w(options_.horizontal ? 8 : 12)));
  const LoadedSettings settings(*setting_);
  const auto& current = bloc_->state().method;
  for (const auto& method : methods) {
    // The handler copies the method, because the vector it comes from ends with the constructor.
    auto* item = new PaymentMethodItemWidget(
        method, method.displayName(settings), current == method, [this, method] { select(method); },
        options_.itemColor);
    tileColumn->addWidget(item);
    items_.push_back(item);
  }
  if (options_.horizontal) {
    tileColumn->addStretch(1);
    auto* scroll = new TransparentScrollArea(tiles);
    scroll->setObjectName(QStringLiteral("methodScroll"));
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fixed height is that of the tallest tile, but at least 60 units. On a small device the
    // icon box of 56 and two margins of 8 already make 72, so the tiles decide.
    int height = Scale::px(Scale::w(60));
    for (auto* item : items_) {
      item->setMinimumWidth(Scale::px(Scale::w(160)));
      height = std::max(height, item->sizeHint().height());
    }
    scroll->setFixedHeight(height);
    column->addWidget(scroll);
  } else if (options_.shrinkWrap) {
    // Without a scroll area the panel asks for the full height of its tiles, and its host has to
    // give them room.
    column->addWidget(tiles);
  } else {
    // The stretch keeps a short list at the top of the scroll area instead of spreading the tiles
    // over it.
    tileColumn->addStretch(1);
    auto* scroll = new TransparentScrollArea(tiles);
    scroll->setObjectName(QStringLiteral("methodScroll"));
    column->addWidget(scroll, 1);
  }
  // Follows the method alone out of the payment state. With none chosen the empty optional equals
  // no tile's method, so the mark is cleared everywhere.
  bindSlice(
      this, *bloc_, [](const PaymentState& s) { return s.method; },
      [this](const std::optional<PaymentMethodModel>& chosen) {
        for (auto* item : items_) item->setSelected(chosen == item->method());
      });
}

// Choosing the current method again neither sends the event nor calls onSelected. Otherwise
// onSelected runs straight after the event is added, not from the bindSlice listener.
void PaymentMethodListWidget::select(const PaymentMethodModel& method) {
  if (bloc_->state().method == method) return;
  bloc_->add(SetPaymentMethodEvent{method});
  if (options_.onSelected) options_.onSelected();
}

void PaymentMethodListWidget::retranslate() {
  // A title given in the options stays as it is; the default is looked up again.
  title_->setText(options_.title.value_or(kitText("payment.paymentMethods")));
  if (empty_) empty_->setText(kitText("payment.paymentMethodEmpty"));
  // Also guards the line below: setting_ can be null only when there are no tiles.
  if (items_.empty()) return;
  // Methods without a name of their own are named by type in the current language.
  const LoadedSettings settings(*setting_);
  for (auto* item : items_) item->setName(item->method().displayName(settings));
}

void PaymentMethodListWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void PaymentMethodListWidget::paintEvent(QPaintEvent*) {
  paintPanel(this, panel_, Scale::r(radius_));
}

}  // namespace zelmora

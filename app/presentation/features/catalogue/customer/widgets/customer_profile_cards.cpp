/*
 * Lays out a customer's profile as a grid of small cards, each a label over a value, where the
 * editable ones all run the same edit callback. customerProfileItems turns the record and the
 * optional relationship detail into an ordered list, and CustomerProfileCards builds its cards
 * from such a list. On phones the grid is fixed at construction and picks items by their position
 * in the list, so order matters there. Elsewhere resizeEvent switches between three and four
 * columns as the width changes.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_profile_cards.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/phone/phone_number_format.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/customer/bloc/customer_state.h"
#include "app/presentation/features/catalogue/customer/customer_figures.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// In design units; profileUnits scales it to pixels before it reaches the grid.
constexpr double kGap = 8;

int profileUnits(double value) {
  return Scale::px(Scale::w(value));
}

QString orDashes(const QString& text) {
  return text.isEmpty() ? u"--"_s : text;
}

// One card: white, rounded, bordered; an editable one answers a tap and Return/Space.
class ProfileCard : public QWidget {
 public:
  // A card that is not editable drops the callback, which makes edit() a no-op, so the mouse
  // handler needs no check of its own.
  ProfileCard(const CustomerProfileItem& item, std::function<void()> onEdit, QWidget* parent)
      : QWidget(parent), onEdit_(item.editable ? std::move(onEdit) : nullptr) {
    setObjectName(u"customerProfileCard"_s);
    setAccessibleName(item.label);
    // Ignoring the horizontal size hint keeps a long value from widening its column; the column
    // stretches alone divide the width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Phones put three in a row: tighter insets, a smaller value, a label that may wrap.
    const bool phone = kitIsSmallDevice();
    auto* row = new QHBoxLayout(this);
    const int inset = profileUnits(phone ? 8 : 12);
    row->setContentsMargins(inset, profileUnits(phone ? 8 : 10), inset,
                            profileUnits(phone ? 8 : 10));
    row->setSpacing(profileUnits(phone ? 4 : 8));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(profileUnits(2));
    auto* label =
        new ThemedLabel(item.label, TextRole::labelSmall, color(AppColors::secondaryLabel), this);
    label->setWordWrap(phone);
    lines->addWidget(label);
    auto* value = new ElidedLabel(item.value, phone ? TextRole::bodyMedium : TextRole::bodyLarge,
                                  color(AppColors::text), 1, this);
    value->setObjectName(u"profileValue"_s);
    lines->addWidget(value);
    row->addLayout(lines, 1);
    // Leaving here keeps read-only cards out of the tab order and without pencil, hand cursor or
    // keyboard activation.
    if (!item.editable) {
      setFocusPolicy(Qt::NoFocus);
      return;
    }
    auto* mark =
        crmIcon(u"assets/icons/ic_pencil.svg"_s, phone ? 14 : 16, color(AppColors::primary), this);
    mark->setObjectName(u"profileEditMark"_s);
    row->addWidget(mark, 0, Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    activateByKeyboard(this, [this] { edit(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintCrmCardFace(this, 10); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release outside the card does nothing, so a press can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) edit();
  }

 private:
  void edit() {
    if (onEdit_) onEdit_();
  }

  std::function<void()> onEdit_;
};

}  // namespace

// The phone layout selects from this list by index, so inserting or reordering entries here means
// updating kPhoneItems too.
std::vector<CustomerProfileItem> customerProfileItems(
    const Customer& customer, const std::optional<CrmCustomerDetail>& detail) {
  const auto& crm = t().crm();
  QString tier = detail ? detail->loyalty.tierName.value_or(QString()) : QString();
  // An empty tier name in the detail counts as missing: with "" there and "Gold" on the customer,
  // the card shows "Gold". With neither it shows dashes.
  if (tier.isEmpty()) tier = customer.tierName.value_or(QString());
  const std::optional<DateTime> since = detail ? detail->memberSince : std::nullopt;
  return {
      {crm.profilePhone(), orDashes(formatPhoneNumber(customer.phoneNumber.value_or(QString()))),
       true},
      {crm.profileEmail(), orDashes(customer.email.value_or(QString())), true},
      {crm.profileFullName(), orDashes(customer.name()), true},
      {crm.profileGender(), customer.gender ? toName(*customer.gender) : u"--"_s, true},
      {crm.profileDob(), customerBirthdayText(customer.dob), true},
      {crm.profileTier(), orDashes(tier), false},
      {crm.profileRegistrationDate(), since ? CrmFormat::shortDate(since) : u"--"_s, false},
  };
}

// The limit itself still gives three: 750 units yield 3 columns, 751 yield 4.
int customerProfileCardsPerRow(double widthUnits) {
  return widthUnits > 750 ? 4 : 3;
}

CustomerProfileCards::CustomerProfileCards(std::vector<CustomerProfileItem> items,
                                           std::function<void()> onEdit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"customerProfileCards"_s);
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(profileUnits(kGap));
  phone_ = kitIsSmallDevice();
  if (phone_) {
    // Phones: phone and e-mail full width, then gender, birthday and registration date; the
    // header shows the name and tier itself.
    constexpr std::size_t kPhoneItems[] = {0, 1, 3, 4, 6};
    // Positions 2 and 5, the full name and the tier, are skipped. The bounds check lets a shorter
    // list produce fewer cards instead of reading past its end.
    for (std::size_t i : kPhoneItems)
      if (i < items.size()) cards_.push_back(new ProfileCard(items[i], onEdit, this));
    for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, 1);
    // Cards 0 and 1 each span all three columns in rows 0 and 1; cards 2 to 4 share row 2, so the
    // registration date, card 4, lands in column 2.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
      if (i < 2)
        grid_->addWidget(cards_[i], static_cast<int>(i), 0, 1, 3);
      else
        grid_->addWidget(cards_[i], 2, static_cast<int>(i) - 2);
    }
    perRow_ = 3;
    return;
  }
  // Each card receives its own copy of onEdit, because the card moves from its parameter.
  for (const CustomerProfileItem& item : items)
    cards_.push_back(new ProfileCard(item, onEdit, this));
  // A starting arrangement only; resizeEvent corrects it once the real width is known.
  place(3);
}

void CustomerProfileCards::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (phone_) return;
  const double unit = Scale::w(1);
  // Converts pixels back to design units, so the column limit follows the scale: 1600 pixels at 2
  // pixels per unit are 800 units, hence 4 columns. A unit of zero falls back to raw pixels rather
  // than dividing by it.
  const int perRow = customerProfileCardsPerRow(unit > 0 ? width() / unit : width());
  // The grid is rebuilt only when the column count changes, not on every resize step.
  if (perRow != perRow_) place(perRow);
}

void CustomerProfileCards::place(int perRow) {
  perRow_ = perRow;
  // Removing a card from the grid does not delete it; it stays a child of this widget and is added
  // again below.
  for (QWidget* card : cards_) grid_->removeWidget(card);
  // All four columns are set each time. Going from 4 to 3, the last one must drop to stretch 0, or
  // it would keep a share of the width while empty.
  for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < perRow ? 1 : 0);
  // Fills row by row: the seventh card, index 6, sits at row 2, column 0 with three per row, and
  // at row 1, column 2 with four.
  for (std::size_t i = 0; i < cards_.size(); ++i)
    grid_->addWidget(cards_[i], static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
}

}  // namespace zelmora

/*
 * Builds the parts of the customer page's hero from a customer's profile and loyalty records. The
 * identity block reads the profile and leaves out lines whose value is missing or empty, so its
 * height depends on the data. The points go through nested widgets: the panel creates the figure,
 * wraps it in the progress row and paints the rounded face behind both. All of them are filled in
 * their constructors and have no setters, so new data needs new widgets.
 */
#include "app/presentation/features/crm/widgets/crm_hero.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kPointsInk = 0xFFBC5625;

int heroUnits(double value) {
  return Scale::px(Scale::w(value));
}

// The label takes the row's spare width and is limited to one line, so a long e-mail address is
// shortened instead of widening the hero.
QWidget* contactLine(const QString& icon, const QString& text, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(u"heroContact"_s);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(heroUnits(6));
  row->addWidget(crmIcon(icon, 16, color(AppColors::secondaryText), line));
  row->addWidget(
      new ElidedLabel(text, TextRole::bodyMedium, color(AppColors::secondaryText), 1, line), 1);
  return line;
}

}  // namespace

// The tier decides only the chip's words; two different tiers get the same colours.
CrmChip* newCrmHeroTierChip(const QString& tier, QWidget* parent) {
  // The loyalty records carry no tier value: every chip takes the pair of no tier.
  const CrmColorPair pair = CrmPalette::readable(CrmPalette::tier(std::nullopt));
  auto* chip = new CrmChip(tier, {.background = pair.background, .text = pair.foreground}, parent);
  chip->setObjectName(u"heroTierChip"_s);
  return chip;
}

QString crmPointsText(const CrmLoyalty& loyalty) {
  return QString::number(loyalty.currentPoints.value_or(0));
}

// An empty loyalty tier counts as missing, just like an absent one: "" in the loyalty record and
// "Gold" in the profile give "Gold".
QString crmHeroTier(const CrmCustomerDetail& detail) {
  const QString tier = detail.loyalty.tierName.value_or(QString());
  return tier.isEmpty() ? detail.profile.tierName.value_or(QString()) : tier;
}

CrmHeroIdentity::CrmHeroIdentity(const CrmCustomerDetail& detail, double nameSize,
                                 bool contactsInRow, bool withTierChip, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmHeroIdentity"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(heroUnits(contactsInRow ? 8 : 6));
  auto* nameLine = new QHBoxLayout;
  nameLine->setSpacing(heroUnits(8));
  auto* name = new ElidedLabel(detail.profile.name.value_or(QString()), TextRole::headlineSmall,
                               color(AppColors::text), 1, this);
  name->setObjectName(u"heroName"_s);
  name->setFont(Theme::font(nameSize, true));
  nameLine->addWidget(name, 1);
  // Taken from the profile alone, unlike crmHeroTier, which looks at the loyalty record first. A
  // layout that wants that choice passes false for `withTierChip` and adds its own chip.
  const QString profileTier = detail.profile.tierName.value_or(QString());
  if (withTierChip && !profileTier.isEmpty())
    nameLine->addWidget(newCrmHeroTierChip(profileTier, this), 0, Qt::AlignVCenter);
  column->addLayout(nameLine);

  const QString phone = detail.profile.phoneNumber.value_or(QString());
  const QString email = detail.profile.email.value_or(QString());
  // Both branches are cast to the common base because the conditional needs one type; the code
  // below then fills a row or a column in the same way.
  QBoxLayout* contacts = contactsInRow ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                       : static_cast<QBoxLayout*>(new QVBoxLayout);
  contacts->setSpacing(heroUnits(contactsInRow ? 22 : 4));
  // Both contacts have the same stretch, so side by side they share the width, and one alone takes
  // all of it.
  if (!phone.isEmpty())
    contacts->addWidget(contactLine(u"assets/icons/ic_phone.svg"_s, phone, this), 1);
  if (!email.isEmpty())
    contacts->addWidget(contactLine(u"assets/icons/ic_info.svg"_s, email, this), 1);
  if (contactsInRow && phone.isEmpty() && email.isEmpty()) contacts->addStretch(1);
  column->addLayout(contacts);
  // An unset date leaves the line out altogether, with no placeholder.
  if (detail.memberSince) {
    auto* member =
        new ElidedLabel(t().crm().memberSince({.date = CrmFormat::shortDate(detail.memberSince)}),
                        TextRole::bodyMedium, color(AppColors::secondaryText), 1, this);
    member->setObjectName(u"heroMemberSince"_s);
    column->addWidget(member);
  }
}

CrmPointsFigure::CrmPointsFigure(const CrmLoyalty& loyalty, double size,
                                 std::optional<QString> suffix, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmPointsFigure"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(heroUnits(6));
  figure_ =
      new ThemedLabel(crmPointsText(loyalty), TextRole::headlineSmall, color(kPointsInk), this);
  figure_->setObjectName(u"heroPoints"_s);
  // The font must be set before the suffix is built: the baseline offset below is measured from
  // it.
  figure_->setFont(Theme::font(size, true));
  row->addWidget(figure_, 0, Qt::AlignBottom);
  // An unset suffix and an empty one differ: unset takes the translated default, while an empty
  // string shows no suffix and leaves `suffix_` null.
  const QString text = suffix.value_or(t().crm().pointsCurrentSuffix());
  if (!text.isEmpty()) {
    suffix_ = new ThemedLabel(text, TextRole::bodyMedium, color(AppColors::secondaryText), this);
    suffix_->setObjectName(u"heroPointsSuffix"_s);
    // On the figure's baseline: the suffix sits as far above the row's foot as the figure's
    // descent exceeds its own.
    const int drop =
        QFontMetrics(figure_->font()).descent() - QFontMetrics(suffix_->font()).descent();
    // With descents of 6 and 3 pixels the suffix is raised by 3. If the suffix's font reaches
    // deeper than the figure's, the offset would be negative and is held at 0.
    suffix_->setContentsMargins(0, 0, 0, std::max(0, drop));
    row->addWidget(suffix_, 0, Qt::AlignBottom);
  }
  // Takes up the spare width, so the figure and its suffix stay together at the left.
  row->addStretch(1);
}

// The loyalty record is accepted but not read. `figure` must not be null; adding it to the layout
// makes this widget its parent, so it is deleted with the row.
CrmPointsProgress::CrmPointsProgress(const CrmLoyalty&, CrmPointsFigure* figure, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmPointsProgress"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(figure, 1, Qt::AlignBottom);
}

CrmPointsPanel::CrmPointsPanel(const CrmLoyalty& loyalty, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmPointsPanel"_s);
  auto* column = new QVBoxLayout(this);
  const int inset = heroUnits(14);
  column->setContentsMargins(heroUnits(16), inset, heroUnits(16), inset);
  // Created without a parent because the progress row adopts it on the next line. The panel keeps
  // the pointer only to give access to it, not to delete it.
  figure_ = new CrmPointsFigure(loyalty, 24);
  column->addWidget(new CrmPointsProgress(loyalty, figure_, this));
}

// Paints the face over the whole rectangle; the child widgets are drawn on top of it.
void CrmPointsPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(CrmCardColors::chipFace));
  const double radius = Scale::r(12);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

}  // namespace zelmora

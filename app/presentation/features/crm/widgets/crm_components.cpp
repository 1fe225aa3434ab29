/*
 * Paints the customer avatar and the birthday mark, and builds the error view and the filled
 * button. The avatar and the birthday mark are painted by free functions that take a painter and a
 * box; the widgets' paint events only pass their own rectangle and stored values to them, so a
 * list delegate calling the same functions gets the same picture. For the birthday, birthdayLook
 * settles text and colour first, and both measuring and painting read that result. BirthdayRow
 * takes its look once, at construction.
 */
#include "app/presentation/features/crm/widgets/crm_components.h"

#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/clock.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/crm_colors.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr double kBirthdayFont = 12;
constexpr double kBirthdayIcon = 14;
const QString kCakeIcon = u"assets/icons/ic_calendar.svg"_s;

// Pads with a zero on the left: 7 gives "07", 12 stays "12".
QString twoDigits(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Used both for measuring in sizeHint and for painting. The heavier weight on the day makes the
// text wider, so the two must agree or the row would cut its own text.
QFont birthdayFont(bool today) {
  QFont font = Theme::font(kBirthdayFont, false);
  if (today) font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

void paintCrmAvatar(QPainter& painter, const QRectF& box, const std::optional<QString>& seed,
                    const std::optional<QString>& name, std::optional<double> fontSize) {
  const CrmColorPair colors = CrmPalette::readable(CrmPalette::avatar(seed));
  // A delegate's painter goes on to other items, so the hint, pen, brush and font set here are
  // undone by the restore at the end.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(colors.background));
  painter.drawEllipse(box);
  QFont font = Theme::font(1, true);
  // Replaces the size of 1 passed to Theme::font. A given size is in design units and is scaled;
  // the default comes from the box, which is already in pixels, so a box 40 high gives 15. It is
  // held at 1 or more because Qt does not accept a pixel size of zero.
  font.setPixelSize(std::max(
      1, static_cast<int>(std::lround(fontSize ? Scale::w(*fontSize) : box.height() * 0.375))));
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(colors.foreground));
  painter.drawText(box, Qt::AlignCenter, CrmFormat::initials(name));
  painter.restore();
}

// The id is preferred as seed so that the colours do not depend on the name. Only an absent id
// falls back to the name; with neither, the seed stays unset and is passed on that way.
CrmAvatar::CrmAvatar(const CrmCustomer& customer, double size, std::optional<double> fontSize,
                     QWidget* parent)
    : QWidget(parent),
      seed_(customer.id ? customer.id : customer.name),
      name_(customer.name),
      fontSize_(fontSize) {
  setObjectName(u"crmAvatar"_s);
  // Rounded once and used for both sides, so the ellipse painted in the widget's rectangle is a
  // circle.
  const int side = Scale::px(Scale::w(size));
  setFixedSize(side, side);
  setAccessibleName(customer.name.value_or(QString()));
}

QString CrmAvatar::initials() const {
  return CrmFormat::initials(name_);
}

void CrmAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCrmAvatar(painter, QRectF(rect()), seed_, name_, fontSize_);
}

// Only day and month are compared; the year appears in the text alone. The caller passes
// `selected` because a selected row needs another text colour.
BirthdayLook birthdayLook(const DateTime& dob, bool selected) {
  const DateTime today =
      DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds()).toLocal();
  // The stored fields: a date kept at midnight UTC stays its day west of Greenwich.
  const bool isToday = dob.day() == today.day() && dob.month() == today.month();
  BirthdayLook look;
  look.text =
      twoDigits(dob.day()) + u'/' + twoDigits(dob.month()) + u'/' + QString::number(dob.year());
  look.isToday = isToday;
  // The birthday colour wins over the selection: `selected` matters only on other days.
  if (isToday) {
    look.text += u" · "_s + t().crm().kpiBirthday();
    look.color = CrmColors::birthdayText;
  } else {
    look.color = selected ? CrmColors::birthdaySelectedText : CrmColors::mutedText;
  }
  return look;
}

void paintBirthdayRow(QPainter& painter, const QRectF& box, const BirthdayLook& look) {
  painter.save();
  const double icon = Scale::w(kBirthdayIcon);
  // The icon is rendered in the look's colour, so it changes together with the text.
  const QImage cake =
      SvgIcon::render(kCakeIcon, QSize(static_cast<int>(icon), static_cast<int>(icon)),
                      QColor::fromRgba(look.color));
  painter.drawImage(QPointF(box.left(), box.center().y() - icon / 2), cake);
  const QFont font = birthdayFont(look.isToday);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(look.color));
  // The text starts after the icon and a gap of 4 units, 18 units from the left. sizeHint counts
  // the same 18, so at the hinted width the text has the room it was measured for; in a narrower
  // box it ends in an ellipsis.
  const QRectF text = box.adjusted(icon + Scale::w(4), 0, 0, 0);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font).elidedText(look.text, Qt::ElideRight, text.width()));
  painter.restore();
}

BirthdayRow::BirthdayRow(const DateTime& dob, bool selected, QWidget* parent)
    : QWidget(parent), look_(birthdayLook(dob, selected)) {
  setObjectName(u"birthdayRow"_s);
  setAccessibleName(look_.text);
}

// Both sides are rounded up, since cutting a fraction of a pixel could already elide the text. The
// height is that of the text line or the icon, whichever is taller.
QSize BirthdayRow::sizeHint() const {
  const QFontMetricsF metrics(birthdayFont(look_.isToday));
  const double width = Scale::w(kBirthdayIcon + 4) + metrics.horizontalAdvance(look_.text);
  return {static_cast<int>(std::ceil(width)),
          static_cast<int>(std::ceil(std::max(metrics.height(), Scale::w(kBirthdayIcon))))};
}

void BirthdayRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBirthdayRow(painter, QRectF(rect()), look_);
}

// The kind chooses the object name, the message and whether showEvent announces the view. The
// stretches above and below keep the icon, message and button together in the middle.
CrmErrorView::CrmErrorView(std::function<void()> onRetry, Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  setObjectName(kind == Kind::list ? u"crmErrorView"_s : u"crmInitialError"_s);
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  SvgIcon::Options options;
  options.width = options.height = 40;
  options.tint = QColor::fromRgba(CrmColors::mutedText);
  column->addWidget(new SvgIcon(u"assets/icons/ic_error.svg"_s, options), 0, Qt::AlignHCenter);
  message_ =
      new ThemedLabel(kind == Kind::list ? t().crm().listLoadFailed() : t().crm().loadFailed(),
                      TextRole::bodyMedium, QColor::fromRgba(AppColors::secondaryText));
  message_->setObjectName(u"crmErrorText"_s);
  message_->setAlignment(Qt::AlignCenter);
  column->addWidget(message_, 0, Qt::AlignHCenter);
  ButtonOptions buttonOptions;
  buttonOptions.compact = true;
  buttonOptions.decoration = BoxDecoration{.color = Qt::transparent};
  buttonOptions.padding = QMargins(12, 6, 12, 6);
  retry_ = new ButtonContainer(new ThemedLabel(t().crm().retry(), TextRole::titleSmall,
                                               QColor::fromRgba(AppColors::primary)),
                               std::move(onRetry), buttonOptions);
  retry_->setObjectName(u"crmRetry"_s);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // The alert in showEvent is sent for this widget, not for the label, so the widget itself must
  // carry the message as its name.
  setAccessibleName(message_->text());
}

void CrmErrorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Announced when it appears, as a live region would be.
  if (kind_ == Kind::initial) {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

// The icon and label form a face widget that is handed to the button as its content. The caller
// gets the button and may leave `parent` null, in which case it must place or own the result.
ButtonContainer* newCrmPrimaryButton(const QString& label, const QString& icon,
                                     std::function<void()> onTap, QWidget* parent) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  SvgIcon::Options options;
  options.width = options.height = 18;
  options.tint = QColor(Qt::white);
  row->addWidget(new SvgIcon(icon, options));
  auto* text = new ThemedLabel(label, TextRole::titleSmall, QColor(Qt::white));
  // Set after construction so that it replaces the font of the label's text role; the white passed
  // above stays.
  QFont font = Theme::font(15, false);
  font.setWeight(QFont::DemiBold);
  text->setFont(font);
  row->addWidget(text);
  ButtonOptions buttonOptions;
  buttonOptions.background = QColor::fromRgba(CrmColors::primaryButton);
  buttonOptions.radius = 10;
  buttonOptions.padding = QMargins(16, 10, 16, 10);
  auto* button = new ButtonContainer(face, std::move(onTap), buttonOptions, nullptr, parent);
  button->setObjectName(u"crmPrimaryButton"_s);
  // The text sits in a child label, so the button is given its own name for assistive technology.
  button->setAccessibleName(label);
  return button;
}

}  // namespace zelmora

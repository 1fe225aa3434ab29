#pragma once

// One order on the phone kitchen lists as a painted card. An open order's card: the badges
// (priority, held, dine in or to go), number and table, the placed time, the priority flash and the
// pulsing age pill, the serving progress, the lines (tap: serve one more unit, or recall a served
// line), and the footer (Detail, Priority, Holds). The layout is plain data in card coordinates;
// the list view paints it and hit-tests a press by the names it gives ("flash", "detail",
// "priority", "hold", "line:<n>"). A held order's card: its badge, number, age, lines, the time it
// was held and "Resume" ("resume"). A completed order's card: its badge, number, "Recall"
// ("recall"), lines and the "Detail" row ("detail").

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/kds_setting.h"
#include "app/presentation/features/kds/bloc/kds_mobile_rules.h"
#include "app/presentation/theme/theme.h"

class QPainter;

namespace zelmora {

namespace kds_mobile_control {
inline const QString flash = QStringLiteral("flash");
inline const QString detail = QStringLiteral("detail");
inline const QString priority = QStringLiteral("priority");
inline const QString hold = QStringLiteral("hold");
inline const QString resume = QStringLiteral("resume");
inline const QString recall = QStringLiteral("recall");
QString line(int index);
// The line index of a "line:<n>" name; none for other names.
std::optional<int> lineIndex(const QString& name);
}  // namespace kds_mobile_control

// The frame of a card by its colour state.
struct KdsMobileCardLook {
  QRgb fill;
  QRgb border;
  double borderWidth;
  QRgb pillFace;
  QRgb pillInk;
  bool warning;  // the warning icon in the pill, and the pulse
};
KdsMobileCardLook kdsMobileCardLook(KdsOrderTypeStyle style);

// One badge of the header row.
struct KdsMobileBadge {
  QString text;
  QRgb ink;
  QRgb face;
  bool operator==(const KdsMobileBadge&) const = default;
};
// Priority first when set, then one of held, dine in, to go.
std::vector<KdsMobileBadge> kdsMobileBadges(const KdsOrder& order, const DateTime& now);

// Every text/background pair the phone cards paint.
std::vector<ContrastPair> kdsMobileCardContrastPairs();

enum class KdsMobileCardFace { open, held, history };

struct KdsMobileCardInputs {
  KdsMobileCardFace face = KdsMobileCardFace::open;
  KdsTransitionTimeSetting transitionTimes;
  KdsShopAppearanceSettingEnum fontSize = KdsShopAppearanceSettingEnum::medium;
  DateTime now;                 // the list's clock, UTC
  double pulse = 1;             // the pill's opacity while it pulses
  bool withDetail = true;       // the footer's Detail control
  std::optional<int> busyLine;  // a line whose serve or recall is on its way
};

struct KdsMobileCardLayout {
  static constexpr double kPad = 12;         // .w
  static constexpr double kLineHeight = 44;  // .w
  static constexpr double kFooterHeight = 40;
  static constexpr double kRadius = 12;

  KdsOrder order;
  KdsMobileCardInputs inputs;
  KdsOrderTypeStyle style = KdsOrderTypeStyle::normal;
  KdsMobileCardLook look{};
  std::vector<KdsMobileBadge> badges;
  std::vector<KdsOrderItem> lines;
  KdsMobileProgress progress;
  KdsMobileAge age;
  QString title, created, pillText, relativeAge, progressText, percentText, heldAt;
  std::vector<QString> lineTexts;  // held and completed cards
  QFont lineFont, qtyFont;
  QRectF card, badgeRow, titleBox, createdBox, flash, pill, relative, progressLeft, progressRight,
      bar, firstDivider, secondDivider, detail, priority, hold, resume, recall, more, heldAtBox;
  std::vector<QRectF> lineBoxes;

  static KdsMobileCardLayout of(const KdsOrder& order, const KdsMobileCardInputs& inputs,
                                double width);
  double height() const { return card.height(); }
  // The control under `at` (card coordinates); empty elsewhere.
  QString controlAt(QPointF at) const;
  QRectF controlRect(const QString& name) const;
  // The controls a keyboard walks, in reading order.
  std::vector<QString> controls() const;
};

// `focus` non-empty: the keyboard is on that control. `shift` moves the card right (a swipe).
void paintKdsMobileCard(QPainter& painter, const KdsMobileCardLayout& layout, QPointF origin,
                        const QString& focus, double shift = 0);

}  // namespace zelmora

#pragma once

// One kitchen ticket as a painted card: the header (service type, close button, number and
// table, time since placed, placed time, more-options icon), the priority banner with its
// count-up, the note, and the item rows (this station's, then the other sections' ones, inert).
// The layout is plain data in card coordinates: the view paints it and hit-tests a press by
// the rectangles it names ("close", "more", "item:<id>", "card").

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>
#include <vector>

#include "app/common/json/date_time.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/kds_setting.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

class QPainter;

namespace zelmora {

namespace kds_card_control {
inline const QString card = QStringLiteral("card");
inline const QString close = QStringLiteral("close");
inline const QString more = QStringLiteral("more");
QString item(const QString& itemId);
// The item id of an "item:<id>" name; none for other names.
std::optional<QString> itemId(const QString& name);
}  // namespace kds_card_control

// The colours of a card by its urgency. Border and header face are the design's; `ink` is the
// service type's text and icon, deepened so that it reads on the white pill.
struct KdsTicketLook {
  QRgb border;
  QRgb header;
  QRgb accent;  // the design's hue of the service type
  QRgb ink;
  bool glow = false;
};
KdsTicketLook kdsTicketLook(KdsOrderTypeStyle style, bool prioritised);

// Every text/background pair a card paints.
std::vector<ContrastPair> kdsTicketContrastPairs();

// Header texts.
QString kdsServiceTypeText(const KdsOrder& order);
QString kdsOrderNumberText(const KdsOrder& order);  // "#12 - T5", "#12 ", "# "
QString kdsTimeSinceText(const KdsOrder& order);    // relative, "..." without a creation time
QString kdsPlacedTimeText(const KdsOrder& order, const DateTime& now);  // "h:mm a", local
// "..." before the banner's first tick, then the parts of tick - start: "45s", "05:12s".
QString kdsPriorityCountUpText(const DateTime& start, const std::optional<DateTime>& tick);

// The texts of one item row.
struct KdsLinkedProductTexts {
  QString line;                  // "- Extra shot (x2)", "- Syrup "
  QString label;                 // the grey part: "- Extra shot "
  std::vector<QString> options;  // its option groups, as in `options` below
  bool operator==(const KdsLinkedProductTexts&) const = default;
};
struct KdsItemRowTexts {
  QString main;                         // "1/3  Latte"
  QString size;                         // "Size  (L)", empty without a size name
  std::vector<QString> options;         // "Sugar (50%)", "Topping (Pearl), (Jelly)"
  std::vector<int> optionLabelLengths;  // of the grey group name in each option text
  std::vector<KdsLinkedProductTexts> linked;
  QString note;  // trimmed
  bool served = false;
};
KdsItemRowTexts kdsItemRowTexts(const KdsOrderItem& item);

// The details under an item row (size and option groups flowing, add-ons, the note), placed
// from `top` in a column; the serving cards lay out their rows' details the same way.
struct KdsItemDetailLines {
  struct Labelled {
    QRectF box;
    QString text;
    int labelLength = 0;  // of the grey part
  };
  std::vector<Labelled> labelled;
  QRectF noteIcon, note;
};
// `leadGap` goes above the flow when there is something to flow. Returns the bottom.
double layoutKdsItemDetails(const KdsItemRowTexts& texts, const QFont& font, const ScaleFactors& s,
                            double left, double top, double width, double leadGap,
                            KdsItemDetailLines* out);
void paintKdsItemDetails(QPainter& painter, const KdsItemDetailLines& lines,
                         const KdsItemRowTexts& texts, const QFont& font, bool served);

// What a card shows besides its order.
struct KdsCardInputs {
  KdsTransitionTimeSetting transitionTimes;
  KdsShopAppearanceSettingEnum fontSize = KdsShopAppearanceSettingEnum::medium;
  DateTime now;                          // the card's clock, UTC
  std::optional<DateTime> priorityTick;  // the banner's latest tick; none before its first
  double scroll = 0;                     // of the item list
  bool busy = false;
  std::vector<QString> busyItems;
  double busyPhase = 0;      // 0..1 through the busy cycle
  double doneElapsedMs = 0;  // since the completion overlay appeared
};

struct KdsItemRowLayout {
  QString id;  // empty: no id, not tappable
  KdsItemRowTexts texts;
  bool inactive = false;
  QRectF box;  // in content coordinates (before scrolling)
};

struct KdsCardLayout {
  static constexpr double kBusyCycleMs = 1800;
  static constexpr double kBadgeScaleMs = 300;
  static constexpr double kBadgeFadeMs = 200;
  static constexpr double kTintFadeMs = 150;

  KdsOrder order;
  KdsCardInputs inputs;
  KdsOrderTypeStyle style = KdsOrderTypeStyle::normal;
  KdsTicketLook look{};
  ScaleFactors scale;
  QFont itemFont, optionFont;
  QRectF card, header, pill, close, number, timeSince, placed, more;
  QRectF banner, note, items, otherLabel;
  QString serviceType, numberText, timeSinceText, placedText, noteText, countUpText;
  std::vector<KdsItemRowLayout> rows;
  double contentHeight = 0;  // of the item list
  bool done = false;

  static KdsCardLayout of(const KdsOrder& order, const KdsCardInputs& inputs, QSizeF size);
  // The largest scroll of the item list.
  double maxScroll() const;
  // The control under `at` (card coordinates): "close", "more", "item:<id>" of a shown row
  // with an id, "card" elsewhere on the card, empty outside.
  QString controlAt(QPointF at) const;
  // A named control's rectangle as drawn (a row after scrolling, clipped to the list).
  QRectF controlRect(const QString& name) const;
  // The controls a keyboard walks, top to bottom.
  std::vector<QString> controls() const;
};

// `focusControl` non-empty: the card has the keyboard focus on that control.
void paintKdsCard(QPainter& painter, const KdsCardLayout& layout, QPointF origin,
                  const QString& focusControl);

}  // namespace zelmora

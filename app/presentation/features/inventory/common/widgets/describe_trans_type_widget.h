#pragma once

// Where a stock movement's goods come from and where they go: each side a chip coloured by the
// kind of place, an arrow between them. `paintTransactionRoute` is the one routine that draws
// it, for the request detail's card (through `DescribeTransTypeWidget`) and for the painted
// transaction cards; `TransferTypeHintWidget` is the colours' legend.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <array>
#include <optional>

#include "app/data/models/inventory/transaction_enums.h"
#include "app/presentation/theme/transaction_place_colors.h"

class QPainter;

namespace zelmora {

// The kinds of place, in the legend's order; `unknown` is no entry of it.
enum class PlaceKind { vendor, warehouse, lost, destruction, balance, order, unknown };

namespace TypeColor {

inline constexpr std::array<PlaceKind, 6> kLegend = {PlaceKind::vendor,  PlaceKind::warehouse,
                                                     PlaceKind::lost,    PlaceKind::destruction,
                                                     PlaceKind::balance, PlaceKind::order};

// "vendor", "warehouse", "lost", "destruction", "balance", "order"; empty for unknown.
QString key(PlaceKind kind);
TransactionPlaceColors::Look look(PlaceKind kind);
// The legend's label in the current language; empty for unknown.
QString label(PlaceKind kind);

}  // namespace TypeColor

struct RouteSide {
  PlaceKind kind = PlaceKind::unknown;
  QString label;  // "From" or "To" when the labels are shown, else empty
  QString text;
  bool deleted = false;
  bool operator==(const RouteSide&) const = default;
};

struct TransactionRoute {
  RouteSide source;
  RouteSide destination;
  bool operator==(const TransactionRoute&) const = default;
};

struct RouteParties {
  std::optional<inventory::TransactionTypeEnum> type;  // none draws as unknown
  QString sourceText;
  QString destinationText;
  bool deletedSource = false;
  bool deletedDestination = false;
  QString orderNumber;
  bool showLabels = false;
  bool operator==(const RouteParties&) const = default;
};

// The two sides of a movement of `parties.type`, in the current language.
TransactionRoute describeTransType(const RouteParties& parties);

// The row's height at the current scale, with or without the side labels.
int transactionRouteHeight(bool labels);
// The row inside `box`: the sides share the width left by the arrow and shrink with it.
void paintTransactionRoute(QPainter& painter, const QRect& box, const TransactionRoute& route);
// One side inside `box`: its label above, then the chip, cut to the box's width.
void paintTransactionInfo(QPainter& painter, const QRect& box, const RouteSide& side);

class DescribeTransTypeWidget : public QWidget {
 public:
  explicit DescribeTransTypeWidget(QWidget* parent = nullptr);

  void setParties(RouteParties parties);
  const TransactionRoute& route() const { return route_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  RouteParties parties_;
  TransactionRoute route_;
};

// The legend: a square of each kind's colour and its label, in `TypeColor::kLegend`'s order.
class TransferTypeHintWidget : public QWidget {
 public:
  explicit TransferTypeHintWidget(QWidget* parent = nullptr);

  // The labels as shown, in order.
  QStringList labels() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
};

}  // namespace zelmora

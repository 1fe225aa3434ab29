#pragma once

// The table card as a widget: TableCardPainter's card at the widget's size, a tap target of the
// card's shape. A disabled card is drawn at half opacity and ignores taps. Without an `onTap`,
// a tap opens the table's order through the TableCardHost the table screen hands down; the
// seat time redraws every minute while the card is shown.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/table_info.h"
#include "app/presentation/widgets/order/table_card_host.h"
#include "app/presentation/widgets/order/table_card_painter.h"

namespace zelmora {

class TableContentItemWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = TableCardOptions;

  TableContentItemWidget(TableInfo table, Options options, std::function<void()> onTap,
                         QWidget* parent = nullptr);

  void setOptions(Options options);
  const Options& options() const { return options_; }
  const TableInfo& table() const { return table_; }
  void setTable(TableInfo table);
  // Where the default tap goes; none: a tap without `onTap` does nothing.
  void setHost(std::shared_ptr<TableCardHost> host) { host_ = std::move(host); }
  // Whether the card is drawn as a circle.
  bool isRound() const;
  // The card as it is painted now.
  TableCardLayout cardLayout() const;
  // Runs the tap as a click would.
  void tap();

  // The minute ticks; tests hand in a virtual clock.
  static void setTickScheduler(std::shared_ptr<TimerScheduler> scheduler);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void scheduleTick();

  void takeKeys();
  TableInfo table_;
  Options options_;
  // The layout painted last, kept while the size, the table, the options and the minute stay.
  mutable std::optional<TableCardLayout> layout_;
  mutable QSize layoutSize_;
  mutable qint64 layoutMinute_ = 0;
  std::function<void()> onTap_;
  std::shared_ptr<TableCardHost> host_;
  TimerHandle tick_;
  bool pressed_ = false;
};

}  // namespace zelmora

#pragma once

// The sheet of one table of the by-tables tab, following the serving holder: the table's name
// and pin, its time and unit count, each order's lines with a served counter, and "Served all"
// for the whole table. A table that left the list shows an empty panel and sends nothing.

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <memory>
#include <set>

#include <QCoro/QCoroTask>

#include "app/data/models/serving_order.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class KdsTicketPrinter;
class ServingOrderBloc;

// The 48-unit served counter of a widget row: "1/2" on orange while there is work left, dark
// on white once served, a turning spinner while busy; it takes no tap when served or busy.
class ServedCounterButton final : public QAbstractButton {
  Q_OBJECT

 public:
  ServedCounterButton(QString text, bool served, bool busy, QWidget* parent = nullptr);
  bool isServed() const { return served_; }
  bool isBusy() const { return busy_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  bool served_, busy_;
  int phase_ = 0;
};

// A by-table line: served at deliveryQty >= qty, missing numbers 0.
bool servingTableLineServed(const ServingOrderItem& item);
// Every order has lines and each line has deliveryQty (missing 0) >= qty (missing 1).
bool servingTableAllServed(const ServingTable& table);

class ServingByTableBottomSheet final : public QWidget {
  Q_OBJECT

 public:
  ServingByTableBottomSheet(std::shared_ptr<ServingOrderBloc> bloc,
                            std::shared_ptr<KdsTicketPrinter> printer, QString tableId,
                            QWidget* parent = nullptr);

  // The table shown now; none: the empty panel.
  const ServingTable* table() const;
  ButtonContainer* servedAllButton() const { return servedAll_; }
  ServedCounterButton* counter(const QString& lineId) const;
  bool isBusy() const { return busy_; }

 private:
  void render();
  void serveLine(const QString& lineId);
  void serveAll();
  void close();

  std::shared_ptr<ServingOrderBloc> bloc_;
  std::shared_ptr<KdsTicketPrinter> printer_;
  QString tableId_;
  QVBoxLayout* column_;
  QWidget* body_ = nullptr;
  ButtonContainer* servedAll_ = nullptr;
  std::set<QString> busyLines_;
  bool busy_ = false;
};

namespace ServingOrderModal {
// Opens the table's sheet over the screen; completes when it closed.
QCoro::Task<> showServingOrderModal(QWidget* context, std::shared_ptr<ServingOrderBloc> bloc,
                                    std::shared_ptr<KdsTicketPrinter> printer, QString tableId);
}  // namespace ServingOrderModal

}  // namespace zelmora

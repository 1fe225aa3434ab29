#pragma once

// The kitchen home's ticket board: the open orders after the quick filters, in one row of
// tickets or grouped by table, each group a panel with its own row; the empty picture when
// nothing is left and nothing loads.

#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/kds_order.h"

class QLabel;
class QScrollArea;
class QHBoxLayout;
class QStackedLayout;

namespace zelmora {

class KdsConfigCubit;
class KdsOrderBloc;
class KdsTicketListView;
class KdsTicketPrinter;
class TableCubit;
class TimeService;

class KDSOrderListWidget final : public QWidget {
  Q_OBJECT

 public:
  struct Deps {
    std::shared_ptr<KdsOrderBloc> orders;
    std::shared_ptr<KdsConfigCubit> config;
    std::shared_ptr<TableCubit> tables;  // none: the table-group filter is skipped
    std::shared_ptr<KdsTicketPrinter> printer;
    TimeService* clock = nullptr;         // none: the process's service
    std::function<qint64()> animationMs;  // none: a monotonic timer
  };
  static constexpr int kTicketGap = 4;
  static constexpr int kGroupGap = 12;
  static constexpr int kGroupTicketGap = 8;

  explicit KDSOrderListWidget(Deps deps, QWidget* parent = nullptr);
  ~KDSOrderListWidget() override;

  enum class Face { picture, flat, grouped };
  Face face() const { return face_; }
  // The orders the board shows now, after the filters.
  const std::vector<KdsOrder>& shown() const { return *shown_; }
  // How many times the board has been built from the holders' states.
  int builds() const { return builds_; }

  KdsTicketListView* flatView() const { return flat_; }
  QWidget* emptyPicture() const;
  int groupCount() const { return static_cast<int>(groups_.size()); }
  QString groupHeader(int group) const;
  QWidget* groupPanel(int group) const;
  KdsTicketListView* groupView(int group) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Group;
  void rebuild();
  // The places of the orders that pass the filters now.
  std::vector<std::size_t> passing() const;
  void showGroups(const std::vector<KdsOrder>& orders);
  void sizeGroups();
  KdsTicketListView* makeView(int gap, QWidget* parent);

  Deps deps_;
  TimeService* clock_;
  QStackedLayout* pages_;
  QLabel* picture_;
  KdsTicketListView* flat_;
  QScrollArea* groupScroll_;
  QHBoxLayout* groupRow_;
  std::vector<std::unique_ptr<Group>> groups_;  // in board order
  SharedList<KdsOrder> shown_ = makeSharedList<KdsOrder>();
  // What the last build kept: the holder's list and the places in it that passed.
  SharedList<KdsOrder> source_;
  std::vector<std::size_t> places_;
  Face face_ = Face::flat;
  int builds_ = 0;
};

}  // namespace zelmora

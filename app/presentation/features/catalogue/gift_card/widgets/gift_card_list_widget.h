#pragma once

// The wide sale screen's gift-card grid: the route's gift-card list in the density's column
// count, cards 1.1 as wide as high, 16 units apart, inside the refresher, whose pull-up asks for
// the next page until the list is ended. A successful empty list shows the
// empty-catalogue picture.
//
// A tap on "+" adds the card as listed to the gift-card cart, a tap elsewhere opens its sheet.
// By keyboard: arrows move, Return or Space opens the sheet, "+" or Insert adds. A user who may
// not create orders sees "+" disabled; the card still opens.
//
// On phones the same list shows one phone card a row (the delegate's phone form) and no empty
// picture.

#include <QtCore/QPointer>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_item_widget.h"
#include "app/presentation/features/catalogue/widgets/catalogue_view_deps.h"
#include "app/presentation/kit/pull_to_refresh.h"

class QStackedWidget;
class QVariantAnimation;

namespace zelmora {

class LoadMoreFooter;
struct GiftCardState;

class GiftCardGridView : public QListView {
  Q_OBJECT

 public:
  using QListView::QListView;
  std::function<void(const QModelIndex&)> onOpen;
  std::function<void(const QModelIndex&)> onAdd;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class GiftCardListWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kCellAspect = 1.1;  // width to height

  explicit GiftCardListWidget(CatalogueViewDeps deps, QWidget* parent = nullptr);
  ~GiftCardListWidget() override;

  GiftCardGridView* grid() const { return grid_; }
  GiftCardListModel* model() const { return model_; }
  GiftCardItemDelegate* delegate() const { return delegate_; }
  PullToRefresh* refresher() const { return refresher_; }
  LoadMoreFooter* footer() const { return footer_; }
  QWidget* emptyPicture() const { return empty_; }
  QWidget* currentPage() const;
  int columns() const { return columns_; }
  bool noMoreData() const;
  // A painted control's rectangle in the grid's viewport ("card", "add").
  QRect controlRect(int row, const QString& name) const;

  // What the pointer and keys do.
  void addCard(int row);
  void openCard(int row);
  void loadMore();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render(const GiftCardState& state);
  void relayout();
  void onRefresh();
  void scrollToTop();
  void loadNextPage();

  CatalogueViewDeps deps_;
  QStackedWidget* stack_;
  QWidget* page_;
  GiftCardGridView* grid_;
  GiftCardListModel* model_;
  GiftCardItemDelegate* delegate_;
  PullToRefresh* refresher_;
  LoadMoreFooter* footer_;
  QWidget* empty_;
  QPointer<QVariantAnimation> scroll_;
  std::optional<int> shownPage_;
  int columns_ = 4;
  bool phone_ = false;  // one phone card a row, no empty picture
  ViewportTap tap_;
};

}  // namespace zelmora

#pragma once

// The paging bar under the back office's paged tables. It keeps nothing: the screen's holder
// owns page, size, total and the loading flag, hands them in with setParams and reloads when
// the bar reports a choice.

#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QScrollArea;

namespace zelmora {

class ButtonContainer;
class ThemedLabel;

// The numbers of the page-number row; kEllipsis stands for the "..." mark.
struct PaginationWindow {
  static constexpr int kEllipsis = 0;
  static int pageCount(int totalItems, int pageSize);
  static std::vector<int> pageNumbers(int currentPage, int pageCount);
  // First and last item shown, counted from 1; both 0 without items.
  static std::pair<int, int> itemsRange(int currentPage, int pageSize, int totalItems);
};

struct PaginationParams {
  int currentPage = 1;
  int totalItems = 0;
  int pageSize = 10;
  std::vector<int> pageSizeOptions{10, 20, 50, 100};
  bool isLoading = false;
  bool operator==(const PaginationParams&) const = default;
};

class PaginationWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 600;  // logical pixels

  PaginationWidget(PaginationParams params, std::function<void(int)> onPageChanged,
                   std::function<void(int)> onPageSizeChanged, QWidget* parent = nullptr);

  void setParams(PaginationParams params);
  const PaginationParams& params() const { return params_; }
  bool isWide() const { return wide_; }
  // What takes the focus, as it reads: the size box, then the row's buttons. (The buttons are
  // made again with each page, so an owner chains these after each change.)
  std::vector<QWidget*> tabStops() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void applyBusy();
  void relayout();
  void fitNarrowRow();
  QWidget* buildNavigationButton(const QString& name, bool enabled, int page);

  PaginationParams params_;
  std::function<void(int)> onPageChanged_;
  std::function<void(int)> onPageSizeChanged_;
  bool wide_ = true;
  ThemedLabel* info_;
  QWidget* sizeSelector_;
  QComboBox* sizeBox_;
  ThemedLabel* perPage_;
  QWidget* controls_;
  QHBoxLayout* controlsRow_;
  QWidget* tail_;  // selector and controls, in a row or a scrolled row
  QScrollArea* scroller_;
};

}  // namespace zelmora

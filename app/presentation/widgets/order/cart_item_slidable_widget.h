#pragma once

// The swipe row of cart and order lines: dragging the line to the left reveals Edit (when there
// is an edit action) and Delete at its right end. The pane takes 30 % of the row with one action
// and 60 % with two, or the fraction given. Rows of one group close each other: opening one
// closes the rest, and a row closes when its list scrolls, on a press elsewhere and after an
// action ran. The menu key or Shift+F10 inside the line opens it with the focus on its first
// action; Escape closes it and gives the focus back. The line keeps its own taps.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace zelmora {

class ElidedLabel;
class InkwellWidget;

struct SlidableOptions {
  std::function<void()> onEdit;      // none: Delete only
  std::optional<QString> editLabel;  // none: "common.edit"
  QString groupTag;
  bool isDisabled = false;  // the row does not move
  bool closeOnScroll = true;
  std::optional<double> paneFraction;  // of the row's width; none: 30 % for each action
};

class CartItemSlidableWidget : public QWidget {
  Q_OBJECT

 public:
  CartItemSlidableWidget(QWidget* child, std::function<void()> onDelete,
                         SlidableOptions options = {}, QWidget* parent = nullptr);
  ~CartItemSlidableWidget() override;

  bool isOpen() const { return offset_ > 0; }
  int offset() const { return offset_; }  // how far the line is moved left
  int paneWidth() const;
  void open();
  void close();

  QWidget* child() const { return child_; }
  InkwellWidget* editAction() const { return edit_; }
  InkwellWidget* deleteAction() const { return delete_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setOffset(int offset);
  void layoutParts();
  void watch(QObject* object);
  void retranslate();

  QWidget* child_;
  std::function<void()> onDelete_;
  SlidableOptions options_;
  QWidget* pane_ = nullptr;
  InkwellWidget* edit_ = nullptr;
  InkwellWidget* delete_ = nullptr;
  ElidedLabel* editLabel_ = nullptr;
  ElidedLabel* deleteLabel_ = nullptr;
  int offset_ = 0;
  std::optional<int> pressX_;
  int pressOffset_ = 0;
  bool dragging_ = false;
  bool scrollWatched_ = false;
  QPointer<QWidget> focusBefore_;  // where the keys opened it from
};

}  // namespace zelmora

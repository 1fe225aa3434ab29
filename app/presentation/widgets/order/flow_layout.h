#pragma once

// Items placed left to right, wrapping to further lines; `spacing` apart in both directions
// unless the lines are given a gap of their own.
// The height follows the width (the option and linked-product texts of order lines).

#include <QtWidgets/QLayout>

#include <vector>

namespace zelmora {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr, int spacing = 0);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

  void setGap(int gap);  // across and between lines
  void setLineGap(int gap);

 private:
  int place(const QRect& rect, bool apply) const;

  std::vector<QLayoutItem*> items_;
  int gap_;
  int lineGap_;
};

}  // namespace zelmora

#pragma once

// The table card: the table's name on its status colours with a status dot, drawn as a circle on
// the floor plan for round tables. Picked cards get an orange border and a check mark; disabled
// ones are drawn at half opacity and ignore taps. The compact content shows only the dot, the
// colours and the name (up to four lines); the full one adds the status and the guests.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

#include "app/data/models/table_info.h"

namespace zelmora {

struct TableDisplayAttributes {
  QColor background;
  QColor dot;
  QString label;  // the status in the current language
};

// The colours and label of a table's status; a table whose guests asked for help shows that
// whatever its status.
TableDisplayAttributes displayAttributes(const TableInfo& table);

class TableContentItemWidget : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    bool isFloorPlan = false;
    bool isPicked = false;
    bool isDisabled = false;
    bool isCompact = true;
    bool isSmallDevice = false;
  };

  TableContentItemWidget(TableInfo table, Options options, std::function<void()> onTap,
                         QWidget* parent = nullptr);

  void setOptions(Options options);
  const Options& options() const { return options_; }
  const TableInfo& table() const { return table_; }
  // Whether the card is drawn as a circle.
  bool isRound() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void takeKeys();
  TableInfo table_;
  Options options_;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

}  // namespace zelmora

#pragma once

// A choice among a few: the radio mark and the row that carries it, for settings pages and the
// sheets that pick one of a list.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

#include "app/presentation/kit/buttons.h"

namespace zelmora {

class ThemedLabel;

// A radio circle that shows what its row sets.
class RadioMark : public QWidget {
  Q_OBJECT

 public:
  explicit RadioMark(QWidget* parent = nullptr);
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool checked_ = false;
};

// A choice row: its text and a radio; a tap on either runs the action.
class OptionRow : public InkwellWidget {
  Q_OBJECT

 public:
  OptionRow(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setChecked(bool checked);
  bool isChecked() const;
  QString title() const;

 private:
  ThemedLabel* title_;
  RadioMark* radio_;
};

// A row's face: `title` filling the width, `trailing` at its end, 12 all round.
QWidget* optionRowFace(ThemedLabel* title, QWidget* trailing);

}  // namespace zelmora

#pragma once

// The bordered note box of the payment summary, the table-order information and order history:
// the note icon and "Note", then the text in grey. At most 120.w high on the desktop layout; a
// longer text scrolls inside the box.

#include <QtWidgets/QWidget>

class QScrollArea;

namespace zelmora {

class ThemedLabel;

class NoteWidget : public QWidget {
  Q_OBJECT

 public:
  explicit NoteWidget(const QString& note, QWidget* parent = nullptr);

  QString noteText() const;
  QScrollArea* scroller() const { return scroller_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  ThemedLabel* title_;
  ThemedLabel* text_;
  QScrollArea* scroller_;
};

}  // namespace zelmora

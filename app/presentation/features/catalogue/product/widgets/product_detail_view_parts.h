#pragma once

// Pieces shared by the size, option, add-on and combo views of the product detail: what the
// enclosing sheet hands them, the faces of their cells and chips, the quantity stepper, and the
// base of a view that rebuilds its content from a slice of the state without losing its place
// in the Tab order or the keyboard focus.

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/linked_product_group.h"
#include "app/presentation/widgets/order/row_pieces.h"

class QVBoxLayout;

namespace zelmora {

class ActionButton;
class ProductDetailBloc;
class ThemedLabel;
class UserCubit;

// What the detail sheet gives its selectors: the holder of this opening (events go to it, the
// views redraw from it) and the session holder for the shop's layout setting (may be none).
struct ProductDetailViewDeps {
  std::shared_ptr<ProductDetailBloc> bloc;
  std::shared_ptr<UserCubit> user;
};

// The combo item option panels start open: the current shop's layout setting; false without a
// session holder or a current shop.
bool expandAddOnModifierAtStart(const UserCubit* user);

// Faces of the selectors. The design's accent orange (#FB7331) reads below 4.5:1 on the cards;
// the text takes a deeper tone of it.
namespace detail_colors {
inline constexpr QRgb selectedFill = 0xFF22313F;
inline constexpr QRgb plainFill = 0xFFF4F5F5;
inline constexpr QRgb chosenTint = 0xFFFEE3D6;
inline constexpr QRgb chosenBorder = 0xFFFDC7AD;
inline constexpr QRgb accentText = 0xFFA63D09;
inline constexpr QRgb mutedOnDark = 0xFFC9CED3;  // the struck price on a selected cell
// The "required" mark: the theme's error red reads below 4.5:1 on the grey and tinted faces.
inline constexpr QRgb requiredMark = 0xFFB3261E;
}  // namespace detail_colors

// A record id for an object name; the empty text when absent.
inline QString idText(const std::optional<QString>& id) {
  return id.value_or(QString());
}
// Design units in logical pixels at the current scale.
int gap(double units);

// Half opacity and no pointer or keyboard input for the widget and all it holds, or back.
void setDimmed(QWidget* widget, bool dimmed);
bool isDimmed(const QWidget* widget);

// A tappable cell of a selector: a centred row of texts on a rounded face, dark with white text
// while selected. A tap only reports; the cell shows what its view sets.
class ChoiceCell : public FocusTapTarget {
  Q_OBJECT

 public:
  ChoiceCell(std::function<void()> onTap, QColor plainFill, double radius = 8,
             QWidget* parent = nullptr);

  // A text appended to the row; a muted one is lighter (the struck list price).
  RowLabel* addText(const QString& text, RowLabel::Face face = {}, bool muted = false);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // The row's texts as they read, joined by a blank where the row leaves a gap.
  QString text() const;

 private:
  struct Part {
    RowLabel* label;
    bool muted;
  };
  void recolour();

  QColor plainFill_;
  bool selected_ = false;
  std::vector<Part> parts_;
};

// The face of an add-on or combo item card: a warm tint with a border while chosen, else plain
// light grey.
class ItemCard : public QWidget {
  Q_OBJECT

 public:
  explicit ItemCard(bool chosen, QWidget* parent = nullptr);
  bool isChosen() const { return chosen_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool chosen_;
};

// Minus, the quantity and plus in a white box. The buttons step by one from the quantity the
// stepper was drawn with and are never disabled here: the card around it decides. Names:
// "minus_<id>", "qty_<id>", "plus_<id>".
class QuantityStepper : public QWidget {
  Q_OBJECT

 public:
  QuantityStepper(const QString& id, std::int64_t quantity,
                  std::function<void(std::int64_t quantity)> onChange, QWidget* parent = nullptr);

  ActionButton* minus() const { return minus_; }
  ActionButton* plus() const { return plus_; }
  ThemedLabel* quantity() const { return quantity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ActionButton* minus_;
  ThemedLabel* quantity_;
  ActionButton* plus_;
};

// A view that redraws its whole content from a slice of the state. The old content leaves at
// once and is deleted from the event loop (a tap that caused the redraw may still be running
// inside it); the new one takes its place in the Tab order, and the control of the same name
// gets the keyboard focus back.
class RedrawnView : public QWidget {
  Q_OBJECT

 public:
  explicit RedrawnView(QWidget* parent = nullptr);

  // How often the content was rebuilt.
  int redrawCount() const { return redraws_; }

 protected:
  // Puts `fresh` (none: nothing) in place of the current content.
  void swapBody(QWidget* fresh);
  QWidget* body() const { return body_; }
  // Rebuilds from the current state; also after a language change.
  virtual void redraw() = 0;
  void changeEvent(QEvent* event) override;

 private:
  QVBoxLayout* column_;
  QPointer<QWidget> body_;
  int redraws_ = 0;
};

// An add-on or combo item takes no input: unavailable, or its group is full and it is not chosen.
bool linkedItemDisabled(const LinkedProduct& item, bool groupFull);

// `cells` in rows of `columns` equal columns; each row as high as its tallest cell.
QWidget* cellGrid(const std::vector<QWidget*>& cells, int columns, int gap);
// A column of `parts` with a fixed gap, nothing stretched.
QWidget* stackOf(const std::vector<QWidget*>& parts, int gap);
// Texts on one line, left-aligned.
QWidget* lineOf(const std::vector<QWidget*>& parts);

// A short text on a line with others: laid out whole rather than cut, up to a bound past which
// a long name gives way.
void keepWhole(RowLabel* label);

// Header texts: the name, a grey note and a red mark.
RowLabel* headerName(const QString& text, const QString& name);
RowLabel* headerNote(const QString& text, const QString& name);
RowLabel* requiredMark(const QString& text, const QString& name);

}  // namespace zelmora

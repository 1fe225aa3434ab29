#pragma once

// The editor's request lines: one card per line (number, name, SKU, stock chip, the fields that
// are still missing, the line's measure unit, quantity and unit cost, the stock figures of the
// warehouse the goods leave) and the column that holds them. A card never changes its line: it
// sends each edit to the editor's holder and shows the line it is handed next.
//
// Cards are tied to their material, not to their position, so removing a line above keeps
// every other card's texts. A field without the focus shows its line's current value (a scan
// that raises a quantity shows at once); the focused field keeps what is being typed.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <map>
#include <memory>
#include <optional>

#include "app/basekit/text_controller.h"
#include "app/data/models/inventory/ingredient_model.h"
#include "app/data/models/inventory/inventory_util.h"
#include "app/data/models/inventory/request_transaction_model.h"

class QGraphicsOpacityEffect;
class QSpacerItem;
class QTimer;
class QVBoxLayout;

namespace zelmora {

class CartItemSlidableWidget;
class CustomTextFormField;
class ElidedLabel;
class InkwellWidget;
class KeyboardShortcutAccessory;
class MoneyMaskedTextController;
class RequestInboundEditBloc;
class ThemedLabel;
class TimedAnimation;
class TimerScheduler;
class TransactionQuantityWidget;

namespace request_form {

// The names of the line's absent fields, in the order Material, Change Measure Unit, Ratio,
// Quantity, Unit cost. A value of 0 is present.
QStringList missingRequiredFields(const TransactionItemModel& line);

enum class StockChip { none, ok, shortOfStock, noRecord };
StockChip stockChipOf(bool isFormWarehouse, bool hasStock, bool sufficient);
QString stockChipText(StockChip chip);

// What a card derives from its inputs on every change.
struct LineLook {
  bool hasStock = false;
  bool sufficient = false;
  bool invalid = false;      // a required field is missing
  bool highlighted = false;  // invalid, or leaving a warehouse with a record and short of stock
  bool outlined = false;     // the quantity field: leaving a warehouse and short of stock
  StockChip chip = StockChip::none;
};
LineLook lineLook(const TransactionItemModel& line, const IngredientTransactionModel* stock,
                  bool isFormWarehouse);

// The leading part of a typed quantity made of digits, at most one point, digits.
QString quantityPrefix(const QString& text);
// A quantity text that parses, rounded to 6 decimals; none otherwise.
std::optional<double> parseRequestQuantity(const QString& text);

// "2 × $12.50 = " and "$25.00", only when the quantity and the unit cost (cents) are above 0.
struct TotalLineTexts {
  QString factors;
  QString total;
};
std::optional<TotalLineTexts> totalLineTexts(const TransactionItemModel& line);

// The measure of the material whose code is the line's, when its unit has a name.
const IngredientRecipeMeasureModel* lineMeasure(const TransactionItemModel& line,
                                                const IngredientModel* material);

// Keeps only the leading quantity of an edit.
class RequestQuantityController : public TextController {
  Q_OBJECT

 public:
  using TextController::TextController;

 protected:
  void rewrite() override;
};

// A small label of the form with its icon.
class FieldLabel : public QWidget {
  Q_OBJECT

 public:
  FieldLabel(const QString& icon, const QString& text, QWidget* parent = nullptr);
  ThemedLabel* label() const { return label_; }

 private:
  ThemedLabel* label_;
};

// A count or number on a filled pill: the face is a frame around the label, `inset` pixels
// wider on every side, so the whole of the label lies on it.
QWidget* badgeFrame(ThemedLabel* label, QColor face, int radius, int inset);
void setBadgeFace(ThemedLabel* label, QColor face, int radius);

// The column's face while the request has no line: "Add Material", no action.
class EmptyState : public QWidget {
  Q_OBJECT

 public:
  explicit EmptyState(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The inputs a card and its form are drawn from.
struct LineInputs {
  int position = 0;
  TransactionItemModel line;
  std::optional<IngredientModel> material;
  std::optional<IngredientTransactionModel> stock;
  bool isFormWarehouse = false;
  bool operator==(const LineInputs&) const = default;
};

class TransactionIngredientFormWidget : public QWidget {
  Q_OBJECT

 public:
  TransactionIngredientFormWidget(std::shared_ptr<RequestInboundEditBloc> bloc,
                                  const LineInputs& inputs, QWidget* parent = nullptr);

  ~TransactionIngredientFormWidget() override;

  void setInputs(const LineInputs& inputs);

  // The shortcut keys while a field has the focus (".5", "00", "000" for the quantity, "00",
  // "000" for the cost); none otherwise. Shown above an on-screen keyboard.
  KeyboardShortcutAccessory* shortcuts() const;
  // What a shortcut key does: the keys at the caret or over the selection, caret after, the
  // field's change handler run, focus kept.
  void insertShortcut(CustomTextFormField* field, const QString& keys);

  InkwellWidget* unitBox() const { return unitBox_; }
  QWidget* unitBlock() const { return unitBlock_; }
  ThemedLabel* unitName() const { return unitName_; }
  QWidget* unitArrow() const { return unitArrow_; }
  CustomTextFormField* quantityField() const { return quantity_; }
  CustomTextFormField* costField() const { return cost_; }
  TextController* quantityText() const { return quantityController_; }
  MoneyMaskedTextController* costText() const { return costController_; }
  bool quantityOutlined() const { return outlined_; }
  // The unit box at 70 %: the material has one measure only.
  bool unitDimmed() const { return unitDimmed_; }
  QWidget* totalLine() const { return totalLine_; }
  ThemedLabel* totalFactors() const { return totalFactors_; }
  ThemedLabel* totalValue() const { return totalValue_; }
  // Opens the measure sheet when the material has more than one measure.
  void changeMeasureUnit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onQuantityChanged();
  void onCostChanged();
  void fillQuantity();
  void fillCost();
  void redraw();
  void send(const TransactionItemModel& line);
  void showShortcuts(CustomTextFormField* field);

  std::shared_ptr<RequestInboundEditBloc> bloc_;
  LineInputs inputs_;
  QWidget* unitBlock_;
  InkwellWidget* unitBox_;
  ThemedLabel* unitName_;
  QWidget* unitArrow_;
  QWidget* quantityFrame_;
  RequestQuantityController* quantityController_;
  MoneyMaskedTextController* costController_;
  CustomTextFormField* quantity_;
  CustomTextFormField* cost_;
  QWidget* totalLine_;
  ThemedLabel* totalFactors_;
  ThemedLabel* totalValue_;
  QString lastQuantity_;
  QString lastCost_;
  bool filling_ = false;
  bool outlined_ = false;
  bool unitDimmed_ = false;
  QPointer<QWidget> shortcuts_;  // a KeyboardShortcutAccessory on the window
};

class TransactionIngredientItemWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kInvalidOpacity = 0.72;
  static constexpr int kFadeMs = 180;

  // `timers` none: Qt timers.
  TransactionIngredientItemWidget(std::shared_ptr<RequestInboundEditBloc> bloc,
                                  const LineInputs& inputs,
                                  std::shared_ptr<TimerScheduler> timers = {},
                                  QWidget* parent = nullptr);

  void setInputs(const LineInputs& inputs);
  const LineInputs& inputs() const { return inputs_; }
  const LineLook& look() const { return look_; }

  QWidget* banner() const { return banner_; }
  ThemedLabel* bannerText() const { return bannerText_; }
  ThemedLabel* badge() const { return badge_; }
  ElidedLabel* name() const { return name_; }
  QWidget* skuRow() const { return skuRow_; }
  ThemedLabel* sku() const { return sku_; }
  QWidget* chip() const { return chip_; }
  ThemedLabel* chipText() const { return chipText_; }
  QWidget* stockBox() const { return stockBox_; }
  TransactionQuantityWidget* stockFigures() const { return figures_; }
  TransactionIngredientFormWidget* form() const { return form_; }
  // The opacity the card fades to: 0.72 while invalid, else 1.
  double targetOpacity() const { return look_.invalid ? kInvalidOpacity : 1.0; }
  QColor faceColor() const;
  QColor borderColor() const;
  double borderWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void redraw();

  std::shared_ptr<RequestInboundEditBloc> bloc_;
  LineInputs inputs_;
  LineLook look_;
  QWidget* banner_;
  ThemedLabel* bannerText_;
  ThemedLabel* badge_;
  ElidedLabel* name_;
  QWidget* skuRow_;
  ThemedLabel* sku_;
  QWidget* chip_;
  ThemedLabel* chipText_;
  QWidget* stockBox_;
  TransactionQuantityWidget* figures_;
  TransactionIngredientFormWidget* form_;
  QGraphicsOpacityEffect* opacity_;
  // Runs from the first look's opacity (0) to the other one (1).
  TimedAnimation* fade_;
  double fadeFrom_ = 1.0;
  double fadeTo_ = 1.0;
  std::optional<bool> shownInvalid_;
};

// "Material" with the number of lines, then the empty face or one card per line, in order,
// 8 units apart; it does not scroll by itself.
//
// A card is some sixty widgets: a long request opens with the cards that reach the view built
// at once, in order, and a blank card face of the usual height in the place of each other one.
// Those are built one per turn of the event loop after the first frame, at once when scrolled
// into view, and the next one when the focus enters a card, so Tab walks on into it.
class TransactionIngredientColumn : public QWidget {
  Q_OBJECT

 public:
  explicit TransactionIngredientColumn(std::shared_ptr<RequestInboundEditBloc> bloc,
                                       std::shared_ptr<TimerScheduler> timers = {},
                                       QWidget* parent = nullptr);

  ThemedLabel* countBadge() const { return count_; }
  EmptyState* emptyState() const { return empty_; }
  // The cards in the order of the lines (every one built first).
  std::vector<TransactionIngredientItemWidget*> cards();
  // The card of the line at `position` (built first, with those above it); none past the end.
  TransactionIngredientItemWidget* cardAt(int position);
  // The position of the card that holds `widget`; none when no built card does.
  std::optional<int> positionOf(const QWidget* widget) const;
  // How many of the lines have their card so far.
  int builtCount() const;
  // The swipe frame around a card.
  CartItemSlidableWidget* swipeOf(const TransactionIngredientItemWidget* card) const;
  // The card's delete pane, opened with Delete focused.
  void openPaneOf(TransactionIngredientItemWidget* card);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A line's place in the column: its card, or until it is built, a space of a card's height
  // where the column paints a blank card (the layout owns it).
  struct Slot {
    QPointer<TransactionIngredientItemWidget> card;
    QSpacerItem* stand = nullptr;
    LineInputs inputs;  // what the card is built from
  };

  void follow();
  void build();
  // Builds the cards that reach the bottom of the view.
  void fillView();
  // Builds the cards of every line up to `position`, in order.
  void buildUpTo(int position);
  void buildCard(Slot& slot, int position);
  int indexOf(const Slot& slot) const;
  int visibleBottom() const;
  int standHeight() const;

  std::shared_ptr<RequestInboundEditBloc> bloc_;
  std::shared_ptr<TimerScheduler> timers_;
  // The cards come once the column is in its place: a group of widgets built and then moved
  // with its host is restyled, every widget in it, at each move.
  bool built_ = false;
  bool laidOut_ = false;  // given its place by its host once
  ThemedLabel* count_;
  EmptyState* empty_;
  QVBoxLayout* cardsLayout_;
  std::map<QString, Slot> byMaterial_;
  std::vector<QString> order_;
  // The height of the first card built: what a blank face takes until its card comes.
  int standHeight_ = 0;
  QTimer* builder_;
};

}  // namespace request_form
}  // namespace zelmora

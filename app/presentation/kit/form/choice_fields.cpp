/*
 * Widget side of the choosing fields: it works on item positions only, while the derived class
 * turns a position into a value and stores it in the field state. Control runs one way: a tap or
 * key ends in choose() or toggle(), the state changes and signals, and render() redraws the widget
 * from the state. The derived constructor must create the state and items before it calls setUp(),
 * because setUp() ends with a first render() that asks for the selection. Both drop-downs share
 * one frame and arrow, and differ in whether the arrow opens a combo box menu or awaits a sheet.
 */
#include "app/presentation/kit/form/choice_fields.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ChoiceFieldBase::ChoiceFieldBase(QWidget* parent) : QWidget(parent) {}

// False until build() has stored the state, so a call before setUp() is harmless. An empty item
// list makes it false even while the state is enabled.
bool ChoiceFieldBase::canChoose() const {
  return base_ && base_->isEnabled() && itemCount() > 0;
}

// Call it once, after whatever itemCount() counts is in place, and follow it with render(), since
// it draws nothing from the state itself. The state is kept as a plain pointer owned by the
// derived class. Each of its three signals leads to a full render(), so value, error and enabling
// can't get out of step.
void ChoiceFieldBase::build(QWidget* content, const QString& label, bool isRequired, bool enabled,
                            FormFieldStateBase* state) {
  base_ = state;
  isRequired_ = isRequired;
  ownEnabled_ = enabled;
  auto* icon = new SvgIcon(u"assets/icons/arrow_down_fill.svg"_s,
                           {.width = 30, .height = 30, .padding = QMargins(5, 5, 5, 5)});
  arrow_ = new InkwellWidget(icon, [this] { onArrow(); });
  arrow_->setObjectName(u"arrow"_s);
  arrow_->setFixedSize(Scale::px(Scale::w(40)), Scale::px(Scale::w(40)));
  frame_ = new FormContainer(content, {.label = label, .isRequired = isRequired, .radius = 8},
                             arrow_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  connect(state, &FormFieldStateBase::valueChanged, this, [this] { render(); });
  connect(state, &FormFieldStateBase::errorChanged, this, [this] { render(); });
  connect(state, &FormFieldStateBase::enabledChanged, this, [this] { render(); });
}

void ChoiceFieldBase::renderFrame() {
  // The empty list disables the field; only a required field shows its error.
  frame_->setFieldEnabled(ownEnabled_ && itemCount() > 0);
  frame_->setError(isRequired_ && base_->hasError(), base_->errorText());
  // Unlike the frame, the arrow also follows the enabled flag of the state, through canChoose().
  arrow_->setInactive(!canChoose());
}

DropdownFieldBase::DropdownFieldBase(QWidget* parent) : ChoiceFieldBase(parent) {}

void DropdownFieldBase::setUp(const QStringList& labels, const QString& hint, const QString& label,
                              bool isRequired, bool enabled, FormFieldStateBase* state) {
  hint_ = hint;
  combo_ = new QComboBox;
  combo_->setObjectName(u"dropdown"_s);
  combo_->addItems(labels);
  combo_->setFrame(false);
  combo_->setFont(Theme::font(14, false));
  // The combo box's own drop-down button is squeezed to zero width, because the frame's arrow
  // opens the menu.
  combo_->setStyleSheet(
      u"QComboBox { border: none; background: transparent; color: %1; "
      "padding: 0px; } QComboBox::drop-down { width: 0px; border: none; }"_s.arg(
          color(AppColors::text).name(QColor::HexArgb)));
  combo_->setFixedHeight(Scale::px(Scale::w(20)));
  // Qt emits activated when the user picks an item, not on setCurrentIndex(), so drawing the state
  // doesn't write back to it.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    if (!rendering_ && canChoose()) choose(index);
  });
  build(combo_, label, isRequired, enabled, state);
  render();
}

int DropdownFieldBase::itemCount() const {
  return combo_ ? combo_->count() : 0;
}

QString DropdownFieldBase::shownText() const {
  // isHidden() tells whether the combo box itself was hidden; isVisible() would also be false
  // while the window has not been shown yet.
  if (combo_->isHidden()) return {};
  return combo_->currentIndex() >= 0 ? combo_->currentText() : combo_->placeholderText();
}

void DropdownFieldBase::render() {
  rendering_ = true;
  const int selected = selectedIndex();
  // -1, for no value or one that is not among the items, clears the choice and lets the
  // placeholder show.
  combo_->setCurrentIndex(selected);
  const std::optional<QString> text = valueText();
  // A disabled field shows a value that is not among the items by its text.
  const bool disabled = !canChoose();
  // With value 7 missing from the items, a disabled field reads "7" and an enabled one reads the
  // hint.
  combo_->setPlaceholderText(disabled && text && selected < 0 ? *text : hint_);
  combo_->setEnabled(canChoose());
  // A value whose text is empty hides the combo box, while no value at all keeps it visible with
  // the hint.
  combo_->setVisible(!(text && text->isEmpty()));
  renderFrame();
  rendering_ = false;
}

void DropdownFieldBase::onArrow() {
  if (canChoose()) combo_->showPopup();
}

namespace {

// The list sheet: one row per label; a tap closes the sheet with the row's position.
class PickList : public QWidget {
 public:
  explicit PickList(const QStringList& labels) {
    auto* list = new QListWidget(this);
    list->setObjectName(u"pickList"_s);
    list->addItems(labels);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
      // The navigator is looked up at the tap, when the list already sits inside the sheet. The
      // result must be an int, as show<int>() below awaits that type; rows keep the order of the
      // labels, so the row is the item's position.
      if (Navigator* navigator = Navigator::of(this)) navigator->pop(list->row(item));
    });
  }
};

}  // namespace

PickListOpener defaultPickListOpener() {
  // Captures nothing, so the suspended coroutine doesn't depend on the function object that
  // started it.
  return [](QWidget* context, const QStringList& labels,
            const QString& title) -> QCoro::Task<std::optional<int>> {
    SheetOptions options{.title = title};
    auto shown = BaseBottomSheet::show<int>(context, new PickList(labels), std::move(options));
    co_return co_await std::move(shown);
  };
}

SearchableDropdownFieldBase::SearchableDropdownFieldBase(QWidget* parent)
    : ChoiceFieldBase(parent) {}

void SearchableDropdownFieldBase::setUp(const QStringList& labels, const QString& placeholder,
                                        const QString& label, bool isRequired, bool enabled,
                                        FormFieldStateBase* state, PickListOpener opener) {
  // Stored before build() and render(), which count and index these labels.
  labels_ = labels;
  placeholder_ = placeholder;
  title_ = label;
  opener_ = std::move(opener);
  text_ = new ThemedLabel({}, TextRole::bodyMedium);
  text_->setObjectName(u"choice"_s);
  text_->setTextFormat(Qt::PlainText);
  build(text_, label, isRequired, enabled, state);
  // A tap anywhere the frame reports does the same as the arrow.
  connect(frame_, &FormContainer::tapped, this, [this] { onArrow(); });
  render();
}

void SearchableDropdownFieldBase::render() {
  const int selected = selectedIndex();
  if (selected >= 0) {
    // The labels were made from the items in the same order, so a position among the items is
    // valid here.
    text_->setText(labels_[selected]);
    text_->setTextColor(color(AppColors::text));
  } else {
    text_->setText(placeholder_);
    QColor hint = color(AppColors::secondaryLabel);
    hint.setAlpha(180);
    text_->setTextColor(hint);
  }
  renderFrame();
}

void SearchableDropdownFieldBase::onArrow() {
  if (canChoose()) runFieldTask(open(), u"SearchableDropdownField.open"_s);
}

QCoro::Task<> SearchableDropdownFieldBase::open() {
  if (!canChoose()) co_return;
  // The field may be destroyed while the sheet is open; the guard turns null then, and must be
  // tested before any member is touched after the await. Closing without a choice leaves the value
  // as it was.
  const QPointer<SearchableDropdownFieldBase> self(this);
  const std::optional<int> chosen = co_await opener_(this, labels_, title_);
  if (!self || !chosen) co_return;
  choose(*chosen);
}

namespace {

constexpr QRgb kChipSelected = 0xFFA7ADB2;
constexpr QRgb kChipIdle = 0xFFF4F5F5;

// A chip never flips its own `selected`: a tap calls the group's toggle(), and the group's
// render() sets both flags and repaints.
class Chip : public QWidget {
 public:
  Chip(const QString& label, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), label_(label), onTap_(std::move(onTap)) {
    setFont(Theme::font(14, false));
    activateByKeyboard(this, [this] {
      if (tappable && onTap_) onTap_();
    });
  }
  bool selected = false;
  bool tappable = true;
  QSize sizeHint() const override {
    const QFontMetrics m(font());
    // Room for the check mark is reserved even when idle, so toggling a chip doesn't change its
    // width and reflow the rows.
    const int check = m.horizontalAdvance(u"\u2713 "_s);
    return {m.horizontalAdvance(label_) + check + Scale::px(Scale::w(24)),
            m.height() + Scale::px(Scale::w(14))};
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the chip that was pressed, so dragging off it before letting go
    // cancels the tap.
    if (tappable && event->button() == Qt::LeftButton && rect().contains(event->pos())) onTap_();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(selected ? kChipSelected : kChipIdle));
    p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
    p.setPen(color(AppColors::text));
    p.drawText(rect(), Qt::AlignCenter, selected ? u"\u2713 "_s + label_ : label_);
  }

 private:
  QString label_;
  std::function<void()> onTap_;
};

constexpr int kChipGap = 12;

}  // namespace

FilterChipGroupBase::FilterChipGroupBase(QWidget* parent) : QWidget(parent) {}

void FilterChipGroupBase::setUp(const QStringList& labels, FormFieldStateBase* state) {
  base_ = state;
  for (int i = 0; i < labels.size(); ++i) {
    auto* chip = new Chip(
        labels[i], [this, i] { toggle(i); }, this);
    chip->setObjectName(u"chip_"_s + QString::number(i));
    chips_.push_back(chip);
  }
  error_ = new ThemedLabel({}, TextRole::bodySmall, color(FormContainer::kErrorText), this);
  error_->setObjectName(u"chipsError"_s);
  connect(state, &FormFieldStateBase::valueChanged, this, [this] { render(); });
  connect(state, &FormFieldStateBase::errorChanged, this, [this] { render(); });
  connect(state, &FormFieldStateBase::enabledChanged, this, [this] { render(); });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  render();
}

QWidget* FilterChipGroupBase::chip(int index) const {
  return index >= 0 && index < static_cast<int>(chips_.size()) ? chips_[index] : nullptr;
}

bool FilterChipGroupBase::chipSelected(int index) const {
  // The cast holds because setUp() puts nothing but Chip objects in the list; null for a bad index
  // stays null.
  auto* c = static_cast<Chip*>(chip(index));
  return c && c->selected;
}

void FilterChipGroupBase::render() {
  const std::vector<bool> chosen = selection();
  for (size_t i = 0; i < chips_.size(); ++i) {
    auto* c = static_cast<Chip*>(chips_[i]);
    // Relies on selection() giving one entry per chip, in chip order.
    c->selected = chosen[i];
    c->tappable = base_->isEnabled();
    c->update();
  }
  error_->setText(base_->errorText().value_or(QString()));
  error_->setVisible(base_->hasError());
  // Runs after the error line is shown or hidden, since that changes the height; updateGeometry()
  // then makes the parent layout ask for the new height.
  layoutChips(width(), true);
  updateGeometry();
}

int FilterChipGroupBase::layoutChips(int width, bool apply) const {
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (QWidget* c : chips_) {
    const QSize size = c->sizeHint();
    // The x > 0 test keeps a chip wider than the whole row at the start of its row instead of
    // leaving an empty row above it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight + kChipGap;
      rowHeight = 0;
    }
    if (apply) c->setGeometry(x, y, size.width(), size.height());
    x += size.width() + kChipGap;
    rowHeight = std::max(rowHeight, size.height());
  }
  int height = y + rowHeight;
  if (!error_->isHidden()) {
    const int lineHeight = error_->sizeHint().height();
    if (apply) error_->setGeometry(0, height + 4, width, lineHeight);
    height += 4 + lineHeight;
  }
  return height;
}

// Layouts may ask about widths they never use, so this must not move the chips.
int FilterChipGroupBase::heightForWidth(int width) const {
  return layoutChips(width, false);
}

QSize FilterChipGroupBase::sizeHint() const {
  int width = 0;
  for (QWidget* c : chips_) width += c->sizeHint().width() + kChipGap;
  // The preferred width fits all chips in one row, but the height is for the current width once
  // there is one.
  return {width, layoutChips(this->width() > 0 ? this->width() : width, false)};
}

void FilterChipGroupBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChips(width(), true);
}

}  // namespace zelmora

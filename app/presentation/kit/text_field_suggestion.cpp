/*
 * Couples a caller's line edit to a list of matching phone values that floats over the window.
 * Each text change refilters the suggestions, while focus changes start timers that open or close
 * the list. filtered_ holds the raw values and the model their formatted forms in the same order,
 * so a clicked row leads back to the value to fill in. shown_ says the list is open for this
 * focus; the panel can still be hidden then, when nothing matches.
 */
#include "app/presentation/kit/text_field_suggestion.h"

#include <QtCore/QEvent>
#include <QtCore/QStringListModel>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/phone/phone_number_format.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

std::shared_ptr<TimerScheduler>& schedulerSlot() {
  static std::shared_ptr<TimerScheduler> timers;
  return timers;
}
TimerScheduler& timers() {
  auto& slot = schedulerSlot();
  return slot ? *slot : *qtTimerScheduler();
}

}  // namespace

QString SuggestionMatch::cleanValue(const QString& text, SuggestionInputType type) {
  switch (type) {
    case SuggestionInputType::phone: {
      QString digits;
      for (QChar c : text)
        if (c.isDigit()) digits += c;
      return digits;
    }
  }
  return text;
}

QStringList SuggestionMatch::filter(const QStringList& suggestions, const QString& text,
                                    SuggestionInputType type) {
  // Text without digits gives an empty needle, which every suggestion contains, so the whole list
  // comes back. Typing 12 keeps (312)-4, since its digits 3124 contain it.
  const QString needle = cleanValue(text, type);
  QStringList out;
  for (const QString& s : suggestions)
    if (cleanValue(s, type).contains(needle)) out << s;
  return out;
}

void SingleTextFieldSuggestion::setScheduler(std::shared_ptr<TimerScheduler> scheduler) {
  schedulerSlot() = std::move(scheduler);
}

SingleTextFieldSuggestion::SingleTextFieldSuggestion(QLineEdit* controller, Options options,
                                                     QWidget* parent)
    : QWidget(parent), controller_(controller), options_(std::move(options)) {
  setObjectName(options_.name + u"Suggestion"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  controller_->setObjectName(options_.name);
  controller_->setPlaceholderText(options_.placeholder);
  controller_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  controller_->setEnabled(true);
  makeBareInput(controller_);
  frame_ = new FormContainer(
      controller_, {.label = options_.label, .isRequired = options_.isRequired}, nullptr, this);
  frame_->errorLine()->setObjectName(options_.name + u"Error"_s);
  column->addWidget(frame_);
  connect(frame_, &FormContainer::tapped, this, [this] {
    if (controller_ && !controller_->hasFocus()) controller_->setFocus(Qt::MouseFocusReason);
  });
  filtered_ = options_.suggestions;
  // textEdited comes from the user's editing and not from setText, so a value filled in by code is
  // not validated before the first edit or validate() call.
  connect(controller_, &QLineEdit::textEdited, this, [this] { interacted_ = true; });
  connect(controller_, &QLineEdit::textChanged, this, [this] {
    updateSuggestion();
    // The error goes as soon as the text is valid, and comes back as soon as it is not.
    if (interacted_) validate();
  });
  connect(controller_, &QLineEdit::returnPressed, this, [this] {
    if (options_.onSubmitted && controller_) options_.onSubmitted(controller_->text());
  });
  controller_->installEventFilter(this);
}

SingleTextFieldSuggestion::~SingleTextFieldSuggestion() {
  for (auto& timer : timers_) timer.cancel();
  if (controller_) controller_->removeEventFilter(this);
  delete panel_;  // lives on the window, not below this widget
}

bool SingleTextFieldSuggestion::isListShown() const {
  return shown_ && panel_ && !panel_->isHidden();
}

void SingleTextFieldSuggestion::setLabel(const QString& label) {
  options_.label = label;
  frame_->setLabel(label);
}

std::optional<QString> SingleTextFieldSuggestion::validate() {
  // An explicit check also turns on validation for later changes, so a message shown by it goes
  // away while the user corrects the text.
  interacted_ = true;
  std::optional<QString> message;
  if (options_.validator && controller_) message = options_.validator(controller_->text());
  frame_->setError(message.has_value(), message);
  return message;
}

void SingleTextFieldSuggestion::updateSuggestion() {
  filtered_ = SuggestionMatch::filter(options_.suggestions,
                                      controller_ ? controller_->text() : QString(), options_.type);
  // There is no model before the first opening, but filtered_ is already up to date, which the
  // focus handler needs to decide whether to open.
  if (!model_) return;
  QStringList shown;
  for (const QString& s : filtered_) shown << formatPhoneNumber(s);
  model_->setStringList(shown);
  // No box at all while nothing matches: it would only cover the fields below.
  if (shown_) showPanel(!filtered_.isEmpty());
}

bool SingleTextFieldSuggestion::eventFilter(QObject* watched, QEvent* event) {
  if (watched == controller_ &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    frame_->setFocused(event->type() == QEvent::FocusIn);
    // Whether to open is settled now, not when the timer fires: if nothing matches at focus-in,
    // the list stays closed for this focus even if later typing finds matches. Focus gained at 0
    // ms and lost at 100 ms opens the list at 150 and closes it at 250.
    const bool open = event->type() == QEvent::FocusIn && !filtered_.isEmpty();
    // Both delays stay independent: the last focus change decides.
    timers_.push_back(timers().callAfter(kFocusDelay, [self = QPointer(this), open] {
      if (!self) return;
      open ? self->openOverlay() : self->closeOverlay();
    }));
    if (timers_.size() > 8) timers_.erase(timers_.begin());
  }
  // The panel is placed in window coordinates and no layout moves it, so it has to be placed again
  // when the window changes.
  if (watched == window() && shown_ &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    place();
  return QWidget::eventFilter(watched, event);
}

void SingleTextFieldSuggestion::openOverlay() {
  if (!controller_) return;
  if (!panel_) {
    panel_ = new RoundedFace(Qt::white, 8, QColor(0, 0, 0, 25), window());
    panel_->setObjectName(u"suggestionList"_s);
    auto* column = new QVBoxLayout(panel_);
    const int pad = Scale::px(Scale::w(12));
    column->setContentsMargins(pad, pad, pad, pad);
    list_ = new QListView;
    list_->setObjectName(u"suggestions"_s);
    list_->setFrameShape(QFrame::NoFrame);
    // A list that took focus on a click would take it from the field and start the closing timer.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSpacing(Scale::px(Scale::w(6)));
    list_->setFont(Theme::font(TextRole::headlineMedium));
    list_->setTextElideMode(Qt::ElideRight);
    list_->setUniformItemSizes(true);
    list_->setStyleSheet(QStringLiteral("QListView::item { min-height: %1px; }")
                             .arg(Theme::kMinTouchTarget - 2 * list_->spacing()));
    model_ = new QStringListModel(panel_);
    list_->setModel(model_);
    column->addWidget(list_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
      if (index.row() >= 0 && index.row() < filtered_.size()) choose(filtered_[index.row()]);
    });
    listWidth_ = controller_->width();
    window()->installEventFilter(this);
    // Fills the new model, which earlier calls had to skip. Unless the list was already open, its
    // visibility is left to the last line.
    updateSuggestion();
  }
  if (shown_) return;
  shown_ = true;
  showPanel(!filtered_.isEmpty());
}

void SingleTextFieldSuggestion::showPanel(bool visible) {
  if (!panel_) return;
  if (!visible) {
    panel_->hide();
    return;
  }
  // The geometry is set before the panel is shown, so it does not appear at an old place or size
  // first.
  place();
  panel_->show();
  panel_->raise();
}

void SingleTextFieldSuggestion::closeOverlay() {
  if (!shown_) return;
  shown_ = false;
  if (panel_) panel_->hide();
}

void SingleTextFieldSuggestion::place() {
  if (!panel_ || !controller_) return;
  const QPoint origin = controller_->mapTo(window(), QPoint(0, controller_->height() + 5));
  // sizeHintForRow gives -1 for an empty model, so the touch target serves as the lower bound.
  const int rowHeight = std::max(list_->sizeHintForRow(0), Theme::kMinTouchTarget);
  const int pad = Scale::px(Scale::w(12));
  // With rows of 48, spacing 6 and padding 12, two matches want 2 * 60 + 24 = 144. Four want 264
  // and are cut to 200, if scaling leaves that limit unchanged, and the rest is reached by
  // scrolling.
  const int want =
      static_cast<int>(filtered_.size()) * (rowHeight + 2 * list_->spacing()) + 2 * pad;
  panel_->setGeometry(origin.x(), origin.y(), listWidth_, std::min(want, Scale::px(Scale::w(200))));
}

void SingleTextFieldSuggestion::choose(QString value) {
  if (!controller_) return;
  // A changed text emits textChanged at once, which refilters the list before the next line runs.
  // The list is then closed directly instead of after the focus delay, and the delayed close that
  // clearFocus sets off finds nothing left to do.
  controller_->setText(value);
  controller_->setCursorPosition(static_cast<int>(controller_->text().size()));
  closeOverlay();
  controller_->clearFocus();
}

}  // namespace zelmora

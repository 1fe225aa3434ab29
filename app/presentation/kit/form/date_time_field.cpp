/*
 * Shows a date, a time or both as read-only text and leaves the editing to dialogs. A tap on the
 * frame or on the calendar button only moves the focus to the input; the input's event filter
 * turns that focus, or a direct press, into openPickers(), which runs the state's onShowPicker()
 * as a coroutine. The state is handed the pickers to use, by default the two dialog panels here,
 * whose OK button pops the chosen value. Changes of the state come back as signals, and render()
 * copies its text, enabled flag and error to the widgets.
 */
#include "app/presentation/kit/form/date_time_field.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Cancel and OK under a picker; OK pops with what `answer` gives.
QWidget* dialogButtons(QWidget* panel, std::function<std::any()> answer) {
  // `answer` runs at the click, not when the row is built, so it reads the value as it stands
  // then. It reaches into the panel, so the panel is the context of both connections and they end
  // with it.
  auto* row = new QWidget(panel);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  auto* cancel = new QPushButton(kitText("common.cancel"), row);
  cancel->setObjectName(u"cancel"_s);
  auto* ok = new QPushButton(kitText("common.ok"), row);
  ok->setObjectName(u"ok"_s);
  ok->setProperty("variant", u"primary"_s);
  QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { Navigator::popOf(panel); });
  QObject::connect(ok, &QPushButton::clicked, panel, [panel, answer = std::move(answer)] {
    if (Navigator* navigator = Navigator::of(panel)) navigator->pop(answer());
  });
  layout->addWidget(cancel);
  layout->addWidget(ok);
  return row;
}

}  // namespace

DatePickerPanel::DatePickerPanel(QDate initial, QDate first, QDate last, QWidget* parent)
    : QWidget(parent) {
  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(u"calendar"_s);
  calendar_->setGridVisible(false);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setDateRange(first, last);
  // std::clamp needs first <= last. An initial day outside the range moves to the nearer end: with
  // 1 January 2100 as the last day, 5 May 2120 selects 1 January 2100.
  calendar_->setSelectedDate(std::clamp(initial, first, last));
  calendar_->setStyleSheet(
      u"QCalendarWidget QAbstractItemView { selection-background-color: %1; "
      "selection-color: white; color: %2; background: white; }"_s.arg(
          color(AppColors::primary).name(), color(AppColors::text).name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(calendar_);
  layout->addWidget(dialogButtons(this, [this] { return std::any(calendar_->selectedDate()); }));
  // A double click or Enter on a day answers at once, without OK. It must pop a QDate just as OK
  // does, since both answer the same BasePopup::show<QDate>.
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) {
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(day);
  });
}

TimePickerPanel::TimePickerPanel(QTime initial, QWidget* parent) : QWidget(parent) {
  editor_ = new QTimeEdit(initial, this);
  editor_->setObjectName(u"time"_s);
  editor_->setDisplayFormat(u"HH:mm"_s);
  editor_->setFont(Theme::font(32, true));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_, 0, Qt::AlignHCenter);
  // showTimePicker() asks its popup for a QTime, so the std::any has to hold exactly that type.
  layout->addWidget(dialogButtons(this, [this] { return std::any(editor_->time()); }));
}

QCoro::Task<std::optional<QDate>> CustomDatePicker::show(QWidget* context, QDate initialDate,
                                                         QDate lastDate) {
  return show(context, initialDate, DateTimeFieldState::firstDate(), lastDate);
}

QCoro::Task<std::optional<QDate>> CustomDatePicker::show(QWidget* context, QDate initialDate,
                                                         QDate firstDate, QDate lastDate) {
  PopupOptions options{.hasIconClose = false, .radius = Theme::kDefaultPadding};
  auto shown = BasePopup::show<QDate>(
      context, new DatePickerPanel(initialDate, firstDate, lastDate), std::move(options));
  co_return co_await std::move(shown);
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget* context, QTime initial) {
  PopupOptions options{.hasIconClose = false};
  auto shown = BasePopup::show<QTime>(context, new TimePickerPanel(initial), std::move(options));
  co_return co_await std::move(shown);
}

DateTimeField::DateTimeField(Options options, QWidget* parent)
    : QWidget(parent), isRequired_(options.isRequired) {
  DatePickers pickers;
  if (options.pickers) {
    pickers = std::move(*options.pickers);
  } else {
    // The dialogs open over this field; a field gone meanwhile gets no answer.
    pickers.date = [this](QDate initial, QDate first, QDate last) {
      return CustomDatePicker::show(this, initial, first, last);
    };
    pickers.time = [this](QTime initial) { return showTimePicker(this, initial); };
  }
  // The validator, the callback and the pickers are moved out here; the options read further down
  // (form, enabled, label, placeholder) must stay unmoved.
  state_ = std::make_unique<DateTimeFieldState>(
      options.name, options.initialValue, options.inputType, std::move(pickers),
      std::move(options.validator), std::move(options.onChanged), options.format, options.lastDate);
  if (options.firstDate) state_->setEarliestDate(*options.firstDate);
  state_->attach(options.form);
  state_->setEnabled(options.enabled);

  // Created without a parent, as the frame built below adopts it. Typing cannot change the text:
  // render() writes it from the state.
  input_ = new QLineEdit;
  input_->setObjectName(u"input"_s);
  input_->setReadOnly(true);
  input_->setAttribute(Qt::WA_InputMethodEnabled, false);
  makeBareInput(input_);
  input_->setPlaceholderText(options.placeholder);
  input_->installEventFilter(this);

  auto* icon = new SvgIcon(u"assets/icons/ic_calendar.svg"_s,
                           {.width = 30, .height = 30, .padding = QMargins(5, 5, 5, 5)});
  // Giving the focus is enough: the filter sees the FocusIn, drops the focus again and opens the
  // pickers. As the focus does not stay, the next tap brings a new FocusIn.
  calendar_ = new InkwellWidget(icon, [this] {
    if (state_->isEnabled()) input_->setFocus(Qt::MouseFocusReason);
  });
  calendar_->setObjectName(u"calendarButton"_s);
  calendar_->setFixedSize(Scale::px(Scale::w(40)), Scale::px(Scale::w(40)));
  frame_ = new FormContainer(
      input_, {.label = options.label, .isRequired = options.isRequired, .radius = 8}, calendar_,
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);

  connect(state_.get(), &FormFieldStateBase::valueChanged, this, &DateTimeField::render);
  connect(state_.get(), &FormFieldStateBase::errorChanged, this, &DateTimeField::render);
  connect(state_.get(), &FormFieldStateBase::enabledChanged, this, &DateTimeField::render);
  connect(frame_, &FormContainer::tapped, this, [this] {
    if (state_->isEnabled()) input_->setFocus(Qt::MouseFocusReason);
  });
  // The state got its initial value before the connections above existed, so the first picture is
  // drawn by hand.
  render();
}

DateTimeField::~DateTimeField() {
  // Members are destroyed right after this body, child widgets only later in the QWidget base.
  // Deleting the frame here takes the input and the button down while state_, which their handlers
  // read, still exists.
  delete frame_;
}

void DateTimeField::render() {
  const bool enabled = state_->isEnabled();
  input_->setText(state_->text());
  input_->setEnabled(enabled);
  calendar_->setInactive(!enabled);
  frame_->setFieldEnabled(enabled);
  // Only a required field shows its error: with isRequired_ false the frame is told there is none,
  // whatever the state reports, and the text stays hidden.
  frame_->setError(isRequired_ && state_->hasError(), state_->errorText());
}

void DateTimeField::openPickers() {
  if (picking_ || !state_->isEnabled()) return;
  picking_ = true;
  const QPointer<DateTimeField> self(this);
  // The pointer is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
  // while captures would die with the temporary lambda. The field may be destroyed while a dialog
  // is open, hence the check before picking_ is written.
  runFieldTask(
      [](QPointer<DateTimeField> field) -> QCoro::Task<> {
        co_await field->state_->onShowPicker();
        if (field) field->picking_ = false;
      }(self),
      u"DateTimeField.onShowPicker"_s);
}

bool DateTimeField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    if (event->type() == QEvent::FocusIn) {
      frame_->setFocused(true);
      // clearFocus() sends a FocusOut straight back through this filter, so the highlight is off
      // again before the pickers open.
      if (state_->isEnabled()) {
        // The focus is given up at once: the pickers take over.
        input_->clearFocus();
        openPickers();
      }
    } else if (event->type() == QEvent::FocusOut) {
      frame_->setFocused(false);
    } else if (event->type() == QEvent::MouseButtonPress && state_->isEnabled()) {
      // A click can bring a FocusIn as well; picking_ then drops the second call. Returning true
      // ends the press here, so the line edit does not handle it and the frame's box does not
      // report a tap too.
      openPickers();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora

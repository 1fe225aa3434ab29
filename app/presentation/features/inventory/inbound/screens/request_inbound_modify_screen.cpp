/*
 * Builds the form that creates or edits an inventory request, together with the code generator,
 * foldable summary section and quick-add card it uses. A pick travels from a field's callback to
 * an event on RequestInboundEditBloc, and the state that comes back runs render(), which refreshes
 * the party pickers, the material area, the confirm button and the summary. The form fields hold
 * the values that are submitted, while the bloc holds the parties and lines the layout depends on.
 * patching_ marks values the screen sets itself, so that the guarded callbacks don't take them for
 * user edits. The first show sends the initial request or type to the bloc, and submitting
 * validates the form before sending it.
 */
#include "app/presentation/features/inventory/inbound/screens/request_inbound_modify_screen.h"

#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/basekit/form_state.h"
#include "app/common/json/date_time.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/validator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_dropdown.h"
#include "app/presentation/features/inventory/inbound/bloc/request_inbound_edit_bloc.h"
#include "app/presentation/features/inventory/inbound/widgets/transaction_ingredient_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/barcode_keyboard_listener.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace request_form {

namespace {

// These are ARGB values. The two faces are read with QColor::fromRgb, which ignores the alpha
// byte, so a translucent face would need fromRgba where it is used.
constexpr QRgb kMetadataFace = 0xFFF4F5F5;
constexpr QRgb kMetadataBorder = 0xFFD3D6D9;
constexpr QRgb kMetadataCompleteFace = 0xFFFEE3D6;
// The alpha byte matters here: 0x3D is 61 of 255, about 24 %. Read it with QColor::fromRgba, since
// fromRgb would paint the border at full strength.
constexpr QRgb kMetadataCompleteBorder = 0x3DFB7331;  // #FB7331 at 24 %

}  // namespace

// No type is treated as unknown, so a missing type and one without a case of its own both end in
// the default prefix, INV.
QString transactionCodePrefix(std::optional<inventory::TransactionTypeEnum> type) {
  switch (type.value_or(inventory::TransactionTypeEnum::unknown)) {
    case inventory::TransactionTypeEnum::importFromVendorsToWarehouses:
      return u"NHAP"_s;
    case inventory::TransactionTypeEnum::transferFromWarehousesToVendors:
      return u"XUAT"_s;
    case inventory::TransactionTypeEnum::transferFromWarehousesToWarehouses:
      return u"LC"_s;
    default:
      return u"INV"_s;
  }
}

// The time is turned to local and cut to the minute before it goes into the code: an import dated
// 14:05:59 local time is passed on as 14:05 with the prefix NHAP. Seconds therefore can't tell two
// codes apart.
QString generateRequestCode(std::optional<inventory::TransactionTypeEnum> type,
                            const QDateTime& when) {
  const QDateTime local = when.toLocalTime();
  const QDate d = local.date();
  const QTime t = local.time();
  return InventoryUtil::generateTransactionCode(
      DateTime::local(d.year(), d.month(), d.day(), t.hour(), t.minute()),
      transactionCodePrefix(type));
}

// Call this once, before the dropdown is used: it takes the field as a child and installs this
// widget's layout, and Qt refuses a second layout on the same widget.
void GeoDropdownBase::setField(DropdownFieldBase* field) {
  field_ = field;
  field_->setParent(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(field_);
  // The list of its own never opens: a tap or a key opens the sheet.
  field_->button()->installEventFilter(this);
  // A field may come without an arrow. When there is one it needs the same filter, or a tap on it
  // would miss the sheet.
  if (field_->arrow()) field_->arrow()->installEventFilter(this);
}

// Runs the required validator on a missing value, so this text stays the same as the one that
// validator gives.
std::optional<QString> GeoDropdownBase::requiredText() {
  return Validator::required()(std::nullopt);
}

// Returning true keeps the event from the button or arrow. The press and double click are
// swallowed and the release opens the sheet, so one tap opens it once; the wheel is swallowed so
// that scrolling over the field can't change its value. The watched object isn't looked at, which
// makes button and arrow behave alike.
bool GeoDropdownBase::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::MouseButtonRelease:
      runReporting(open(), u"GeoDropdown.open"_s);
      return true;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // On a Qt combo box these keys open the list or step through its items, so they are taken
      // here and open the sheet instead. Other keys, Tab among them, pass through and keep their
      // usual effect.
      if (key == Qt::Key_Space || key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_F4) {
        runReporting(open(), u"GeoDropdown.open"_s);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// The content widget is placed under a summary bar and becomes this section's child through the
// layout. The section decides nothing itself: what it shows and whether it can fold come from
// setValues().
InboundMetadataSection::InboundMetadataSection(QWidget* content,
                                               std::shared_ptr<TimerScheduler> timers,
                                               QWidget* parent)
    : QWidget(parent), timers_(std::move(timers)), content_(content) {
  setObjectName(u"inboundMetadata"_s);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(Scale::px(Scale::w(12)));
  bar_ = new QWidget;
  bar_->setObjectName(u"inboundMetadataBar"_s);
  bar_->setAttribute(Qt::WA_StyledBackground, true);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(Scale::px(Scale::w(12)), Scale::px(Scale::w(8)), Scale::px(Scale::w(12)),
                          Scale::px(Scale::w(8)));
  row->setSpacing(Scale::px(Scale::w(10)));
  icon_ = SvgIcon::passive(u"assets/icons/ic_check_circle.svg"_s, 24,
                           QColor::fromRgb(AppColors::primary));
  row->addWidget(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  route_ = new ThemedLabel({}, TextRole::titleSmall);
  route_->setObjectName(u"inboundMetadataRoute"_s);
  code_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  code_->setObjectName(u"inboundMetadataCode"_s);
  texts->addWidget(route_);
  texts->addWidget(code_);
  row->addLayout(texts, 1);
  arrow_ = SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 20,
                            QColor::fromRgb(AppColors::disabledLabel));
  row->addWidget(arrow_);
  // The tap looks up values_.onToggle when it happens, so a callback replaced by a later
  // setValues() takes effect without rewiring the bar.
  summary_ = new InkwellWidget(bar_, [this] {
    if (values_.onToggle) values_.onToggle();
  });
  summary_->setObjectName(u"inboundMetadataSummary"_s);
  column->addWidget(summary_);
  column->addWidget(content_);
  // Has to stay last: setValues() writes to the layout, the bar, both icons, both labels and the
  // content, which must all exist by then.
  setValues({});
}

// Replaces the whole set of values, so a caller must fill in every one it wants kept: a field left
// out falls back to its default. The old expanded flag is saved first because the fade below
// depends on the change, not on the new value alone.
void InboundMetadataSection::setValues(Values values) {
  const bool wasExpanded = values_.expanded;
  values_ = std::move(values);
  const int margin = values_.compact ? Scale::px(Scale::w(12)) : 0;
  // The margin leaves room for the frame that paintEvent() draws in the compact form; the wide
  // form has no frame and needs none.
  layout()->setContentsMargins(margin, margin, margin, margin);
  bar_->setStyleSheet(
      u"#inboundMetadataBar { background: %1; border: 1px solid %2; "
      "border-radius: 8px; }"_s.arg(
          QColor::fromRgb(values_.complete ? kMetadataCompleteFace : 0xFFFFFFFF)
              .name(QColor::HexArgb),
          QColor::fromRgba(values_.complete ? kMetadataCompleteBorder : kMetadataBorder)
              .name(QColor::HexArgb)));
  icon_->setAsset(values_.complete ? u"assets/icons/ic_check_circle.svg"_s
                                   : u"assets/icons/ic_transaction_list.svg"_s);
  icon_->setTint(values_.complete ? color(AppColors::primary) : color(AppColors::secondaryText));
  route_->setText(values_.sourceLabel + u" → "_s + values_.destinationLabel);
  code_->setText(values_.code.isEmpty() ? t().inventory().code() : values_.code);
  // Without a toggle callback the bar is plain information: the arrow is hidden here and the tap
  // is switched off below.
  arrow_->setVisible(static_cast<bool>(values_.onToggle));
  arrow_->setRotation(values_.expanded ? 180 : 0);
  summary_->setInactive(!values_.onToggle);
  content_->setVisible(values_.expanded);
  // Fades in only on the step from folded to open. This method also runs for changes such as a
  // typed code, and the animation would otherwise start again each time.
  if (values_.expanded && !wasExpanded)
    fadeSlideIn(content_, std::chrono::milliseconds(kFadeMs), 0, timers_);
  // Needed because paintEvent() depends on values_.compact, and a change of that flag alone must
  // still add or remove the frame.
  update();
}

QWidget* InboundMetadataSection::arrow() const {
  return arrow_;
}

// Draws the frame behind the children in the compact form only. The half-pixel inset centres the 1
// px line inside the widget: at a width of 400 the path runs from 0.5 to 399.5, so the stroke
// covers 0 to 400 and isn't cut off at the edges.
void InboundMetadataSection::paintEvent(QPaintEvent*) {
  if (!values_.compact) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(12), Scale::r(12));
  painter.fillPath(frame, QColor::fromRgb(kMetadataFace));
  painter.setPen(QPen(QColor::fromRgb(kMetadataBorder), 1));
  painter.drawPath(frame);
}

// The card is plain content wrapped in an InkwellWidget, which carries the tap. The second line
// stays empty until setCounts() is called, which render() does whenever the button exists.
InboundQuickAddButton::InboundQuickAddButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"inboundQuickAdd"_s);
  auto* card = new QWidget;
  card->setObjectName(u"inboundQuickAddCard"_s);
  card->setAttribute(Qt::WA_StyledBackground, true);
  // The background is the same tint as kMetadataCompleteFace, written out in the style sheet;
  // change both together to keep the card and the completed summary bar alike.
  card->setStyleSheet(
      u"#inboundQuickAddCard { background: #FEE3D6; border: 1px solid %1; "
      "border-radius: 10px; }"_s.arg(
          QColor::fromRgba(kMetadataCompleteBorder).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(Scale::px(Scale::w(12)), Scale::px(Scale::w(10)), Scale::px(Scale::w(12)),
                          Scale::px(Scale::w(10)));
  row->addWidget(SvgIcon::passive(u"assets/icons/ic_add.svg"_s, 24, color(AppColors::primary)));
  auto* texts = new QVBoxLayout;
  // The brand orange's text shade: the brand orange reads at 4.1:1 on the card's tint.
  texts->addWidget(new ThemedLabel(t().inventory().invInboundMaterial(), TextRole::titleSmall,
                                   color(AppColors::primaryText)));
  counts_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  counts_->setObjectName(u"inboundQuickAddCounts"_s);
  texts->addWidget(counts_);
  row->addLayout(texts, 1);
  row->addWidget(SvgIcon::passive(u"assets/icons/ic_chevron_right.svg"_s, 20,
                                  color(AppColors::secondaryText)));
  button_ = new InkwellWidget(card, std::move(onTap));
  button_->setObjectName(u"inboundQuickAddButton"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(button_);
}

// With 12 available and 3 added the line reads "12 ingredients • 3 added".
void InboundQuickAddButton::setCounts(int available, int added) {
  counts_->setText(QString::number(available) + u" ingredients • "_s + QString::number(added) +
                   u" added"_s);
}

}  // namespace request_form

// Builds the screen from top to bottom: app bar, fields, summary section, material area, buttons.
// The party pickers and the material widgets are not made here; render() adds them to partiesBox_
// and materialBox_ once a state is there to build them from. The scan guard's clock divides
// microseconds by 1000 and so counts milliseconds, 2,500,000 becoming 2500.
RequestInboundModifyScreen::RequestInboundModifyScreen(
    std::shared_ptr<const RequestTransactionDetailModel> transactionDetail,
    std::optional<inventory::TransactionTypeEnum> transactionType,
    std::shared_ptr<RequestInboundEditBloc> bloc, request_form::MaterialListOptions materialOptions,
    QWidget* parent)
    : ScreenBase(parent),
      detail_(std::move(transactionDetail)),
      argumentType_(transactionType),
      bloc_(std::move(bloc)),
      materialOptions_(std::move(materialOptions)),
      scanGuard_(std::make_unique<BarcodeBuffer>(
          BarcodeKeyboardListener::kDefaultBufferDuration,
          [] { return Clock::instance().nowMicroseconds() / 1000; })) {
  setObjectName(u"requestInboundModifyScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new TabletAppBar(
      isUpdate() ? detail_->code.value_or(QString()) : t().inventory().createRequest(),
      {.onBack = [this] { leave(); }});
  column->addWidget(appBar_);

  form_ = new FormState(this);
  fields_ = new QWidget;
  fields_->setObjectName(u"inboundFields"_s);
  auto* fieldColumn = new QVBoxLayout(fields_);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(Scale::px(Scale::w(12)));
  std::vector<GeoBottomItem<inventory::TransactionTypeEnum>> types;
  for (const inventory::TransactionTypeEnum type : inventory::createTransactionTypes())
    types.push_back({inventory::title(type), type});
  // An edited request's own type wins, then the type the page was opened with, then the first type
  // that can be created. An edited request without a type thus still starts with the argument, and
  // the field never starts empty.
  std::optional<inventory::TransactionTypeEnum> initialType =
      isUpdate() && detail_->transactionType ? detail_->transactionType : argumentType_;
  if (!initialType) initialType = inventory::createTransactionTypes().front();
  type_ = new request_form::GeoDropdown<inventory::TransactionTypeEnum>(
      {.initialValue = initialType,
       .label = t().inventory().invFormsRequestType(),
       .name = u"transactionType"_s,
       .items = std::move(types),
       .sheetTitle = t().inventory().invFormsRequestType(),
       .onChanged =
           [this](const inventory::TransactionTypeEnum& type) { onUpdateTransactionType(type); },
       .form = form_});
  type_->setObjectName(u"requestTypeField"_s);
  fieldColumn->addWidget(type_);
  partiesBox_ = new QVBoxLayout;
  partiesBox_->setContentsMargins(0, 0, 0, 0);
  fieldColumn->addLayout(partiesBox_);
  // Taken once and used for both the date field and the first generated code, so the two agree
  // even if the minute turns while the form is being built.
  const QDateTime now = DateTime::systemNow().toQDateTime().toLocalTime();
  date_ = new DateTimeField({.initialValue = now,
                             .inputType = DateInputType::both,
                             .isRequired = true,
                             .name = u"execDate"_s,
                             .label = t().inventory().invFormsInvoiceDate(),
                             .format = u"HH:mm, dd/MM/yyyy"_s,
                             .onChanged =
                                 [this](const std::optional<QDateTime>& when) {
                                   // onDateChanged() makes a new code, so a date set by
                                   // patchFields() has to stop here: it would replace the code of
                                   // the request just loaded.
                                   if (!patching_) onDateChanged(when);
                                 },
                             .form = form_});
  date_->setObjectName(u"invoiceDateField"_s);
  fieldColumn->addWidget(date_);
  // A new request is dated by the server when it is created, whatever the field holds.
  if (!isUpdate()) {
    dateNote_ = new ThemedLabel(t().inventory().invRequestDatedOnCreate(), TextRole::bodySmall,
                                color(AppColors::secondaryText));
    dateNote_->setObjectName(u"invoiceDateNote"_s);
    dateNote_->setWordWrap(true);
    fieldColumn->addWidget(dateNote_);
  }
  // Makes a new code from the type and date now in the form, then lets the section fold if nothing
  // is missing. It drops a code the user typed.
  refresh_ = new InkwellWidget(
      SvgIcon::passive(u"assets/icons/ic_refresh.svg"_s, 20, color(AppColors::disabledLabel)),
      [this] {
        refreshGeneratedCode();
        syncMetadataCollapsed();
      });
  refresh_->setObjectName(u"refreshCode"_s);
  code_ = new SingleTextField(
      {.name = u"code"_s,
       .label = t().inventory().code(),
       .initialValue =
           isUpdate() && detail_->code
               ? detail_->code
               : std::optional<QString>(request_form::generateRequestCode(initialType, now)),
       .isRequired = false,
       .onChanged =
           [this](const std::optional<QString>&) {
             // Typing updates only the summary bar. The section doesn't fold at this point, since
             // that would hide the field in the middle of a word; eventFilter() does it when the
             // field loses focus.
             if (!patching_) renderMetadata();
           },
       .suffixIcon = refresh_,
       .form = form_});
  code_->setObjectName(u"codeField"_s);
  code_->input()->installEventFilter(this);
  fieldColumn->addWidget(code_);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const int margin = Scale::px(Scale::w(16));
  bodyColumn->setContentsMargins(margin, margin, margin, margin);
  bodyColumn->setSpacing(0);
  // The section takes over fields_, so folding it hides the type, parties, date and code together
  // while their values stay in the form.
  section_ = new request_form::InboundMetadataSection(fields_, materialOptions_.timers);
  bodyColumn->addWidget(section_);
  // An empty spacer whose height rebuildMaterialArea() sets: zero as long as no source is picked.
  gap_ = new QWidget;
  bodyColumn->addWidget(gap_);
  materialBox_ = new QVBoxLayout;
  materialBox_->setContentsMargins(0, 0, 0, 0);
  materialBox_->setSpacing(Scale::px(Scale::w(12)));
  bodyColumn->addLayout(materialBox_);
  bodyColumn->addStretch(1);
  // The form takes the window's width (the area never scrolls sideways): what it holds fits it
  // instead of running past its edge.
  body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* scroll = new TransparentScrollArea(body);
  // Keeps the scroll area itself out of the tab order, so Tab moves from field to field without
  // stopping on it.
  scroll->setFocusPolicy(Qt::NoFocus);
  column->addWidget(new AutoHideKeyboard(scroll), 1);

  buttons_ = new ConfirmationButtonGroupWidget(
      [this] { run(onSubmit(), u"RequestInboundModifyScreen.submit"_s); },
      {.onCancel = [this] { leave(); }});
  buttons_->setObjectName(u"inboundButtons"_s);
  // Makes Confirm answer Enter on this screen, which is why isScannerEnter() has to hold back the
  // Enter a barcode reader sends.
  buttons_->confirmButton()->setDefaultFor(this);
  column->addWidget(buttons_);
  // Follows the on-screen keyboard for the side panel's sake. Both signals are needed, because the
  // keyboard can change height while it stays visible; a hidden one counts as 0 whatever rectangle
  // it still reports. With this screen as the connection's context, the lambdas stop being called
  // once it is destroyed.
  if (QInputMethod* im = QGuiApplication::inputMethod()) {
    const auto follow = [this, im] {
      setKeyboardInset(im->isVisible() ? qRound(im->keyboardRectangle().height()) : 0);
    };
    connect(im, &QInputMethod::visibleChanged, this, follow);
    connect(im, &QInputMethod::keyboardRectangleChanged, this, follow);
  }
  // Bound after the fields, section and buttons exist, because render() uses them all without
  // checking for null.
  bindState(this, *bloc_, [this](const RequestInboundEditState& s) { render(s); });
  // The filter sits on the application so that eventFilter() sees keys when they reach the window,
  // before a focused button can act on Enter.
  qApp->installEventFilter(this);
}

// Undoes the constructor's application-wide filter before the members go, so no key event runs
// against a scan guard already destroyed.
RequestInboundModifyScreen::~RequestInboundModifyScreen() {
  qApp->removeEventFilter(this);
}

// Returns true to swallow an Enter that ended a barcode burst. Characters are collected from key
// releases, and the Enter press closes the burst and asks for its code. If the buffer then gives
// "8934" while a button has the focus, the Enter is dropped; if it gives nothing, a person pressed
// the key and it goes on to the focused control or Confirm.
bool RequestInboundModifyScreen::isScannerEnter(QEvent* event) {
  // Keys reach their window before the focused widget: each is seen once, there.
  QWidget* focused = QApplication::focusWidget();
  // With the focus on another page or in a dialog outside this screen, keys are neither collected
  // nor held back.
  if (!focused || !isAncestorOf(focused)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::KeyRelease) {
    // The end marker is skipped on release because the Enter press below has already fed it; a
    // second one would close a burst that has not begun.
    if (const auto item = barcodeItemOf(*key); item && *item != BarcodeBuffer::kEndMarker)
      scanGuard_->feed(*item);
    return false;
  }
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  const QString code = scanGuard_->feed(BarcodeBuffer::kEndMarker).value_or(QString());
  // A text input takes a reader's Enter itself (the scan field submits its code); on any other
  // control the Enter that ends a burst belongs to the code the listener reads, not to Confirm.
  return !code.isEmpty() && !focused->testAttribute(Qt::WA_InputMethodEnabled);
}

// Starts the panel content moving towards a new keyboard height. Negative heights count as 0, and
// a repeated height is ignored, so the two input method signals arriving together don't restart a
// running animation.
void RequestInboundModifyScreen::setKeyboardInset(int inset) {
  inset = std::max(0, inset);
  if (inset == keyboardInset_) return;
  keyboardInset_ = inset;
  // From wherever the lift stands now, so a keyboard that closes while opening turns back.
  const int from = panelLift_;
  // The earlier animation must go first, or two of them would write panelLift_ in turn. Deleting
  // null on the first call has no effect.
  delete keyboardMove_;
  keyboardMove_ =
      new TimedAnimation(std::chrono::milliseconds(kKeyboardMs), materialOptions_.timers, this);
  connect(keyboardMove_, &TimedAnimation::valueChanged, this, [this, from](double value) {
    // Moves linearly from the old lift to the new one. Opening from 0 to 300 gives 150 at value
    // 0.5; if the keyboard closes there, the next run starts from 150 and stands at 75 at its own
    // 0.5, with no jump.
    panelLift_ = static_cast<int>(std::lround(from + (keyboardInset_ - from) * value));
    placePanelContent();
  });
  keyboardMove_->forward();
}

// Raises the content through the bottom margin while the panel keeps its full height. With no
// panel the lift is still remembered in panelLift_, and openSidePanel() calls this again, so a
// panel opened above a visible keyboard starts at the right height.
void RequestInboundModifyScreen::placePanelContent() {
  if (!panel_) return;
  const int margin = Scale::px(Scale::w(16));
  panel_->layout()->setContentsMargins(margin, margin, margin, margin + panelLift_);
}

// Qt sends a show event each time the screen comes back into view. started_ lets only the first
// one initialise the bloc; a second would send the starting values again over the user's input.
void RequestInboundModifyScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  if (started_) return;
  started_ = true;
  // After the first layout: the request (or the starting type) goes to the holder.
  QPointer<RequestInboundModifyScreen> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        std::optional<RequestTransactionDetailModel> detail;
        if (self->detail_) detail = *self->detail_;
        std::optional<inventory::TransactionTypeEnum> type = self->argumentType_;
        // Only a form without a request falls back to the first type. An edited request may go out
        // with no type argument, since its detail carries its own.
        if (!detail && !type) type = inventory::createTransactionTypes().front();
        self->bloc_->add(inbound_edit::InitRequestInboundEvent{detail, type});
        // A new request's starting type takes the same path as one the user picks: parties and
        // lines are cleared, and a code is made for it.
        if (!self->isUpdate()) self->onUpdateTransactionType(*type);
      },
      Qt::QueuedConnection);
}

// Keeps an open side panel against the right edge and switches between the compact and wide
// layout. With a screen 1280 wide and a panel width of 420, the panel starts at x 860.
void RequestInboundModifyScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  const bool compact = width() < kCompactWidth;
  if (panel_) {
    const int panelWidth = inventorySidePanelWidth(width(), kPanelWidth);
    panelBarrier_->setGeometry(rect());
    panel_->setGeometry(width() - panelWidth, 0, panelWidth, height());
  }
  // Only crossing kCompactWidth goes further. Rebuilding at each size step would throw the
  // material widgets away again and again while a window is dragged.
  if (compact == compact_) return;
  compact_ = compact;
  if (hadSource_) {
    // Must be read before the rebuild, which deletes the widget that holds the focus.
    const MaterialFocus focus = materialFocus();
    rebuildMaterialArea(true);
    restoreMaterialFocus(focus);
  }
  renderMetadata();
}

// Describes the focused material widget by kind, text, card and name instead of by pointer,
// because that widget is about to be deleted. restoreMaterialFocus() finds its counterpart from
// this. Focus outside the material area gives the default value, and there is nothing to restore.
RequestInboundModifyScreen::MaterialFocus RequestInboundModifyScreen::materialFocus() const {
  MaterialFocus focus;
  QWidget* focused = QApplication::focusWidget();
  if (!materials_ || !focused || !materials_->isAncestorOf(focused)) return focus;
  // The scan or the search field, when it holds the focus.
  const auto takes = [&](CustomTextFormField* field, MaterialFocus::Kind kind) {
    QLineEdit* input = field ? field->input() : nullptr;
    if (!input || (input != focused && !input->isAncestorOf(focused))) return false;
    focus.kind = kind;
    focus.text = input->text();
    return true;
  };
  if (takes(materials_->scanPanel() ? materials_->scanPanel()->field() : nullptr,
            MaterialFocus::Kind::scan) ||
      takes(materials_->searchPanel() ? materials_->searchPanel()->field() : nullptr,
            MaterialFocus::Kind::search))
    return focus;
  if (request_form::TransactionIngredientColumn* lines = materials_->lines())
    if (const std::optional<int> at = lines->positionOf(focused)) {
      // The cards of the new area are built alike: the same field is the same-named one at the
      // same place among its namesakes.
      focus.kind = MaterialFocus::Kind::line;
      // The card's place, the object name and nth together name one field. If a card has three
      // fields of one name and the third is focused, the loop passes two before it stops, and nth
      // moves on by two.
      focus.card = *at;
      focus.name = focused->objectName();
      for (QWidget* child : lines->cardAt(*at)->findChildren<QWidget*>(focus.name)) {
        if (child == focused) break;
        ++focus.nth;
      }
      return focus;
    }
  // The focus is in the area but on none of the known fields, for instance a button; restoring
  // then falls back to the scan field.
  focus.kind = MaterialFocus::Kind::other;
  return focus;
}

// The second half of materialFocus(): finds the matching widget in the rebuilt area and focuses
// it. Where no counterpart exists, the scan field takes the focus if there is one, so keyboard and
// reader input still land in this area.
void RequestInboundModifyScreen::restoreMaterialFocus(const MaterialFocus& focus) {
  if (focus.kind == MaterialFocus::Kind::none || !materials_) return;
  const auto focusText = [&focus](CustomTextFormField* field) {
    // Sets the text only when it differs, so a field that already shows it isn't sent a needless
    // change.
    if (field->input()->text() != focus.text) field->controller().setText(focus.text);
    field->input()->setFocus(Qt::OtherFocusReason);
  };
  switch (focus.kind) {
    case MaterialFocus::Kind::search:
      // The narrow form searches in its side panel.
      if (!materials_->searchPanel()) {
        // openSidePanel() does nothing when a panel is already open, so the picker used next may
        // be that one; its search field gets the text either way.
        openSidePanel();
        if (panelPicker_ && panelPicker_->searchPanel())
          focusText(panelPicker_->searchPanel()->field());
        return;
      }
      // The rebuilt area starts in scan mode, so it has to switch to search before the search
      // field can take the text and focus.
      materials_->toggleMode(request_form::Mode::search);
      focusText(materials_->searchPanel()->field());
      return;
    case MaterialFocus::Kind::line:
      if (materials_->lines()) {
        if (auto* card = materials_->lines()->cardAt(focus.card)) {
          const auto namesakes = card->findChildren<QWidget*>(focus.name);
          // The new card may hold fewer fields of that name than the old one, so the index is
          // checked before use; if it doesn't fit, the scan field below takes over.
          if (focus.nth < namesakes.size()) {
            namesakes[focus.nth]->setFocus(Qt::OtherFocusReason);
            return;
          }
        }
      }
      break;
    default:
      break;
  }
  if (request_form::ScanPanel* scan = materials_->scanPanel()) {
    // Only a focus that came from the scan field brings its text along. A lost line or button
    // focus must not write into the scan field, so it just moves there.
    if (focus.kind == MaterialFocus::Kind::scan)
      focusText(scan->field());
    else
      scan->field()->input()->setFocus(Qt::OtherFocusReason);
  }
}

// Always gives a type: the field's, else the one the page was opened with, else the first
// creatable one. The last step relies on createTransactionTypes() not being empty.
std::optional<inventory::TransactionTypeEnum> RequestInboundModifyScreen::selectedType() const {
  if (const auto& value = type_->dropdown()->state().value()) return value;
  if (argumentType_) return argumentType_;
  return inventory::createTransactionTypes().front();
}

// An empty date field counts as now, so a code can be generated at any time.
QDateTime RequestInboundModifyScreen::selectedDate() const {
  if (const auto& value = date_->state().value()) return *value;
  return DateTime::systemNow().toQDateTime().toLocalTime();
}

// Type, both parties and date must be set; the code isn't asked for, as it isn't a required field.
// The pickers are null until the first rebuildParties(), which counts as incomplete. With all but
// the destination picked, the answer is still false.
bool RequestInboundModifyScreen::hasCompleteMetadata() const {
  const auto has = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
  return type_->dropdown()->state().value() && source_ && destination_ &&
         has(source_->currentValue()) && has(destination_->currentValue()) &&
         date_->state().value();
}

// Folds the section once nothing is missing and opens it again when something is. It overrides
// what the user chose with the arrow, so it is called after changes to the form and not from
// render().
void RequestInboundModifyScreen::syncMetadataCollapsed() {
  const bool expanded = !hasCompleteMetadata();
  if (expanded != metadataExpanded_) {
    metadataExpanded_ = expanded;
  }
  renderMetadata();
}

// The user's choice lasts until the next syncMetadataCollapsed().
void RequestInboundModifyScreen::toggleMetadata() {
  metadataExpanded_ = !metadataExpanded_;
  renderMetadata();
}

// Gathers the summary from two places: the chosen ids and the code come from the form fields, the
// names from the bloc's lists. It can run before the pickers exist, and then shows the plain from
// and to labels.
void RequestInboundModifyScreen::renderMetadata() {
  const RequestInboundEditState& state = bloc_->state();
  const bool hasSource = state.sourceId && !state.sourceId->isEmpty();
  // Turns a picked id into its name from the vendor or the warehouse list. No pick, or an id the
  // list doesn't hold, gives the fallback label; an entry that is found but has no name gives an
  // empty text.
  const auto labelOf = [&](VendorWarehouseDropdown* field, bool vendors, const QString& fallback) {
    const std::optional<QString> id = field ? field->currentValue() : std::nullopt;
    if (!id || id->isEmpty()) return fallback;
    if (vendors) {
      for (const VendorModel& v : *state.vendors)
        if (v.id == id) return v.name.value_or(QString());
    } else {
      for (const WarehouseModel& w : *state.warehouses)
        if (w.id == id) return w.name.value_or(QString());
    }
    return fallback;
  };
  const auto type = type_->dropdown()->state().value();
  request_form::InboundMetadataSection::Values values;
  values.compact = compact_;
  // While the bloc has no source the fields stay open whatever metadataExpanded_ says, and no
  // toggle is passed further down, so the user can't fold away the field that is needed next.
  values.expanded = metadataExpanded_ || !hasSource;
  values.complete = hasCompleteMetadata();
  // The type decides which list an id is looked up in. An import runs from a vendor to a
  // warehouse, a transfer to vendors the other way round, and a transfer between warehouses uses
  // the warehouse list on both sides.
  values.sourceLabel =
      type ? labelOf(source_, type == inventory::TransactionTypeEnum::importFromVendorsToWarehouses,
                     t().inventory().from())
           : t().inventory().from();
  values.destinationLabel =
      type ? labelOf(destination_,
                     type == inventory::TransactionTypeEnum::transferFromWarehousesToVendors,
                     t().inventory().to())
           : t().inventory().to();
  values.code = code_->state().value().value_or(QString());
  if (hasSource) values.onToggle = [this] { toggleMetadata(); };
  section_->setValues(std::move(values));
}

// Replaces both pickers when the type, either id or either list has changed since they were built;
// otherwise it leaves them alone, so renders caused by line edits don't disturb them. Values and
// focus are read from the old pair before it is deleted.
void RequestInboundModifyScreen::rebuildParties(const RequestInboundEditState& state) {
  const auto type = type_->dropdown()->state().value();
  const bool sourceVendor = type == inventory::TransactionTypeEnum::importFromVendorsToWarehouses;
  const bool destinationVendor =
      type == inventory::TransactionTypeEnum::transferFromWarehousesToVendors;
  const std::optional<QString> sourceValue =
      source_ ? source_->currentValue() : std::optional<QString>();
  const std::optional<QString> destinationValue =
      destination_ ? destination_->currentValue() : std::optional<QString>();
  // The lists are compared by address, not content: a list replaced in the state is noticed, one
  // altered in place would not be. The stored pointers serve only this comparison and are never
  // read through.
  if (source_ && partiesType_ == type && partiesSource_ == state.sourceId &&
      partiesDestination_ == state.destinationId && partiesLists_[0] == state.vendors.get() &&
      partiesLists_[1] == state.warehouses.get())
    return;
  partiesType_ = type;
  partiesSource_ = state.sourceId;
  partiesDestination_ = state.destinationId;
  partiesLists_[0] = state.vendors.get();
  partiesLists_[1] = state.warehouses.get();
  const bool focusSource = source_ && source_->isAncestorOf(QApplication::focusWidget());
  const bool focusDestination =
      destination_ && destination_->isAncestorOf(QApplication::focusWidget());
  delete source_;
  delete destination_;
  // Builds one picker from the vendor or the warehouse list, leaving the other list empty. The
  // opposite party's id is passed as disabled: with "w1" as source, the destination picker gets
  // "w1" in disabledIds, which keeps a transfer from running from a warehouse to itself.
  const auto make = [&](const QString& name, const QString& label, bool vendors,
                        const std::optional<QString>& other, const std::optional<QString>& value,
                        std::function<void(const QString&)> onChanged) {
    auto* field = new VendorWarehouseDropdown(
        {.form = form_,
         .fieldName = name,
         .label = label,
         .sheetTitle = label,
         .vendors = vendors ? *state.vendors : std::vector<VendorModel>{},
         .warehouses = vendors ? std::vector<WarehouseModel>{} : *state.warehouses,
         .disabledIds = {other.value_or(QString())},
         .onChanged = std::move(onChanged)});
    if (value) {
      // A value set when the pickers are rebuilt is no user's change.
      const bool was = patching_;
      patching_ = true;
      field->dropdown()->state().didChange(value);
      // Put back to its former value, not to false, so that a caller already patching stays
      // guarded.
      patching_ = was;
    }
    return field;
  };
  // The bloc's id wins, and the old picker's value fills in only when the bloc has none. Any value
  // that should not survive a rebuild must therefore be reset in the picker as well.
  source_ = make(u"sourceId"_s, t().inventory().from(), sourceVendor, state.destinationId,
                 state.sourceId ? state.sourceId : sourceValue, [this](const QString& id) {
                   if (!patching_) onUpdateSourceId(id);
                 });
  source_->setObjectName(u"sourceField"_s);
  destination_ =
      make(u"destinationId"_s, t().inventory().to(), destinationVendor, state.sourceId,
           state.destinationId ? state.destinationId : destinationValue, [this](const QString& id) {
             if (!patching_) onUpdateDestinationId(id);
           });
  destination_->setObjectName(u"destinationField"_s);
  // takeAt() hands over the old row without deleting it, so it is deleted here; on the first build
  // it returns null. The pickers in that row are already gone by now.
  delete partiesBox_->takeAt(0);
  QBoxLayout* row = compact_ ? static_cast<QBoxLayout*>(new QVBoxLayout)
                             : static_cast<QBoxLayout*>(new QHBoxLayout);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  row->addWidget(source_, 1);
  row->addWidget(destination_, 1);
  partiesBox_->addLayout(row);
  // New widgets join the end of Qt's tab chain, so the order has to be set again after each
  // rebuild: type, source, destination, date.
  setTabOrder(type_->field()->button(), source_->dropdown()->button());
  setTabOrder(source_->dropdown()->button(), destination_->dropdown()->button());
  setTabOrder(destination_->dropdown()->button(), date_->input());
  // Deleting the old picker dropped its focus. Its replacement takes it back, so a keyboard user
  // stays in the same place after a pick.
  if (focusSource) source_->dropdown()->button()->setFocus(Qt::OtherFocusReason);
  if (focusDestination) destination_->dropdown()->button()->setFocus(Qt::OtherFocusReason);
}

// Throws the material widgets away and builds those that fit the width. The compact form gets the
// quick-add button above a scanner with its list and searches in the side panel; the wide form has
// everything in place and passes no callback for opening the panel.
void RequestInboundModifyScreen::rebuildMaterialArea(bool hasSource) {
  delete quickAdd_;
  quickAdd_ = nullptr;
  delete materials_;
  // Has to be null before closeSidePanel() runs below, since that method reads materials_ to find
  // the scan field for the focus.
  materials_ = nullptr;
  gap_->setFixedHeight(hasSource ? Scale::px(Scale::w(compact_ ? 20 : 48)) : 0);
  if (!hasSource) {
    // The side panel can't be opened without a source, so it doesn't stay open when the source
    // goes.
    closeSidePanel();
    return;
  }
  if (compact_) {
    quickAdd_ = new request_form::InboundQuickAddButton([this] { openSidePanel(); });
    materialBox_->addWidget(quickAdd_);
  }
  materials_ = new request_form::RequestInboundMaterialListWidget(
      bloc_,
      compact_ ? request_form::RequestInboundMaterialDisplayMode::scannerWithList
               : request_form::RequestInboundMaterialDisplayMode::full,
      request_form::RequestInboundMaterialInitialMode::scan,
      compact_ ? std::function<void()>([this] { openSidePanel(); }) : std::function<void()>(),
      materialOptions_);
  materialBox_->addWidget(materials_);
}

// Does nothing without a source or while a panel is open. The picker inside shares bloc_ with the
// main list, so a material added here reaches the screen through the next state.
void RequestInboundModifyScreen::openSidePanel() {
  const RequestInboundEditState& state = bloc_->state();
  if (!state.sourceId || state.sourceId->isEmpty() || panel_) return;
  // Read before the panel takes the focus, so that closeSidePanel() can give it back.
  panelOpener_ = QApplication::focusWidget();
  panelBarrier_ = new InkwellWidget(
      new QWidget, [this] { closeSidePanel(); }, {}, 0, this);
  panelBarrier_->setObjectName(u"sidePanelBarrier"_s);
  panelBarrier_->setFocusPolicy(Qt::NoFocus);
  panelBarrier_->setAttribute(Qt::WA_StyledBackground, true);
  panelBarrier_->setStyleSheet(u"#sidePanelBarrier { background: rgba(0, 0, 0, 77); }"_s);
  panel_ = new QWidget(this);
  panel_->setObjectName(u"inboundSidePanel"_s);
  panel_->setAttribute(Qt::WA_StyledBackground, true);
  panel_->setStyleSheet(u"#inboundSidePanel { background: #FFFFFF; }"_s);
  auto* column = new QVBoxLayout(panel_);
  const int margin = Scale::px(Scale::w(16));
  column->setContentsMargins(margin, margin, margin, margin);
  panelPicker_ = new request_form::RequestInboundMaterialListWidget(
      bloc_, request_form::RequestInboundMaterialDisplayMode::pickerOnly,
      request_form::RequestInboundMaterialInitialMode::search, {}, materialOptions_);
  column->addWidget(panelPicker_);
  column->addStretch(1);
  // Applies a keyboard lift that is already there before the panel is first shown.
  placePanelContent();
  const int panelWidth = inventorySidePanelWidth(width(), kPanelWidth);
  panelBarrier_->setGeometry(rect());
  panel_->setGeometry(width() - panelWidth, 0, panelWidth, height());
  panelBarrier_->show();
  panel_->show();
  panel_->raise();
  if (panelPicker_->searchPanel())
    panelPicker_->searchPanel()->field()->input()->setFocus(Qt::OtherFocusReason);
}

// Both widgets are hidden now and deleted later, because the call may come from the barrier's own
// tap handler, and a direct delete would destroy the widget whose code is still running. The
// pointers are cleared at once, so a resize or keyboard move in between doesn't touch a closing
// panel.
void RequestInboundModifyScreen::closeSidePanel() {
  if (!panel_) return;
  panel_->hide();
  panel_->deleteLater();
  panelBarrier_->hide();
  panelBarrier_->deleteLater();
  panel_ = nullptr;
  panelBarrier_ = nullptr;
  panelPicker_ = nullptr;
  if (materials_ && materials_->scanPanel())
    returnSidePanelFocus(panelOpener_, materials_->scanPanel()->field()->input());
}

void RequestInboundModifyScreen::patchFields(const RequestTransactionDetailModel& detail) {
  // The loaded request's values, set as data: no field's change runs (no line is cleared and
  // no code made).
  patching_ = true;
  if (detail.transactionType) type_->dropdown()->state().didChange(detail.transactionType);
  // The code is written twice, to the controller for the text shown and to the form state for the
  // value that is summarised and submitted.
  code_->controller().setText(detail.code.value_or(QString()));
  code_->state().didChange(detail.code);
  // Starts from the present time and keeps it if the request has no date or one that can't be
  // parsed, so the required date field is never left empty.
  QDateTime when = DateTime::systemNow().toQDateTime().toLocalTime();
  if (detail.execDate)
    if (const auto parsed = DateTime::tryParse(detail.execDate->toStdString()))
      when = parsed->toQDateTime().toLocalTime();
  date_->state().didChange(when);
  patching_ = false;
}

// Brings the widgets in line with a new state. The order counts: a loaded request is patched in
// first because rebuildParties() reads the type field, and the summary comes last because it reads
// the new pickers.
void RequestInboundModifyScreen::render(const RequestInboundEditState& state) {
  // Each loaded request is written into the fields once. Later states that carry the same one skip
  // this, or they would undo what the user has edited since.
  if (state.transactionDetail && patchedFrom_ != state.transactionDetail) {
    patchedFrom_ = state.transactionDetail;
    patchFields(*state.transactionDetail);
  }
  rebuildParties(state);
  const bool hasSource = state.sourceId && !state.sourceId->isEmpty();
  // Rebuilds only when a source appears or goes, or when the widgets are missing. Changing from
  // one source to another keeps them, and they follow the bloc on their own.
  if (hasSource != hadSource_ || (hasSource && !materials_)) {
    hadSource_ = hasSource;
    rebuildMaterialArea(hasSource);
  }
  if (quickAdd_)
    quickAdd_->setCounts(
        static_cast<int>(RequestInboundEditStateX::inStockIngredients(state).size()),
        static_cast<int>(state.requestIngredients->size()));
  // Confirm follows the bloc's own check of the state; onSubmit() still validates the form fields
  // separately.
  buttons_->confirmButton()->setInactive(!RequestInboundEditStateX::validate(state));
  renderMetadata();
}

// A new type changes which lists the parties come from, so the parties and the request lines are
// all cleared in the bloc, and then a code with the new prefix is made.
void RequestInboundModifyScreen::onUpdateTransactionType(inventory::TransactionTypeEnum type) {
  // The parties go back to none, without a "Not be empty" before anyone has picked.
  if (source_) source_->dropdown()->state().reset();
  if (destination_) destination_->dropdown()->state().reset();
  bloc_->add(inbound_edit::UpdateRequestInboundEvent{
      {.transactionType = std::optional<inventory::TransactionTypeEnum>(type),
       .requestIngredients = makeSharedList<TransactionItemModel>(),
       .sourceId = std::optional<QString>(),
       .destinationId = std::optional<QString>()}});
  refreshGeneratedCode();
  syncMetadataCollapsed();
}

// The pick goes to the bloc, whose next state rebuilds the pickers so that the other side no
// longer offers this id. The code stays as it is, since it is made from type and date alone.
void RequestInboundModifyScreen::onUpdateSourceId(const QString& id) {
  bloc_->add(inbound_edit::UpdateSourceDestinationEvent{.sourceId = std::optional<QString>(id)});
  syncMetadataCollapsed();
}

void RequestInboundModifyScreen::onUpdateDestinationId(const QString& id) {
  bloc_->add(
      inbound_edit::UpdateSourceDestinationEvent{.destinationId = std::optional<QString>(id)});
  syncMetadataCollapsed();
}

// The argument is unused because refreshGeneratedCode() reads the date from the field, which must
// therefore hold the new value before this is called.
void RequestInboundModifyScreen::onDateChanged(const std::optional<QDateTime>&) {
  refreshGeneratedCode();
  syncMetadataCollapsed();
}

// Overwrites whatever the code field holds, typed text included. patching_ silences the field's
// own callback during the two writes, and the summary is refreshed once at the end instead.
void RequestInboundModifyScreen::refreshGeneratedCode() {
  const QString code = request_form::generateRequestCode(selectedType(), selectedDate());
  const bool was = patching_;
  patching_ = true;
  code_->controller().setText(code);
  code_->state().didChange(code);
  patching_ = was;
  renderMetadata();
}

bool RequestInboundModifyScreen::eventFilter(QObject* watched, QEvent* event) {
  // The application filter sees the same key at the window and again at the widget. Only the
  // window's pass counts, or the scan guard would collect each character twice.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
      qobject_cast<QWindow*>(watched))
    return isScannerEnter(event);
  // Leaving the code field is the moment typing has ended and the section may fold. The event
  // isn't swallowed, so the field still handles its own loss of focus.
  if (watched == code_->input() && event->type() == QEvent::FocusOut) syncMetadataCollapsed();
  return ScreenBase::eventFilter(watched, event);
}

// Escape closes one layer at a time: first the side panel, and the whole screen only when no panel
// is open.
void RequestInboundModifyScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (panel_)
      closeSidePanel();
    else
      leave();
    event->accept();
    return;
  }
  ScreenBase::keyPressEvent(event);
}

// Goes back without a result, which lets the opener tell this from a saved request, where
// onSubmit() pops with true.
void RequestInboundModifyScreen::leave() {
  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
}

// Validates, then hands the form to the bloc and returns; the outcome arrives later in the
// callback. On failure the screen stays open with everything entered, and on success it closes
// with true as its result.
QCoro::Task<> RequestInboundModifyScreen::onSubmit() {
  if (!form_->validate()) {
    // The first field in error takes the focus.
    const std::vector<std::pair<FormFieldStateBase*, QWidget*>> order = {
        {&type_->dropdown()->state(), type_->field()->button()},
        {source_ ? &source_->dropdown()->state() : nullptr,
         source_ ? source_->dropdown()->button() : nullptr},
        {destination_ ? &destination_->dropdown()->state() : nullptr,
         destination_ ? destination_->dropdown()->button() : nullptr},
        {&date_->state(), date_->input()}};
    // The list follows the order on screen, so the topmost error wins. Pickers that were never
    // built have a null state and are skipped.
    for (const auto& [state, widget] : order)
      if (state && state->hasError()) {
        widget->setFocus(Qt::OtherFocusReason);
        break;
      }
    co_return;
  }
  const RequestInboundEditState& state = bloc_->state();
  // A loaded request with a non-empty id means an update. The answer is captured by value, so the
  // message shown later fits what was sent even if the state has changed by then.
  const bool update = state.transactionDetail && state.transactionDetail->id &&
                      !state.transactionDetail->id->isEmpty();
  std::optional<DateTime> execDate;
  if (const auto& when = date_->state().value()) execDate = DateTime::fromQDateTime(*when);
  // Shown before the event is sent and taken down first thing in the callback, so the loading
  // cover ends on failure as well as on success.
  showLoading();
  bloc_->add(inbound_edit::SubmitRequestInboundEvent{
      .execDate = execDate,
      .sourceId = source_ ? source_->currentValue() : std::nullopt,
      .destinationId = destination_ ? destination_->currentValue() : std::nullopt,
      .code = code_->state().value(),
      .transactionType = type_->dropdown()->state().value(),
      .callback = guarded([this, update](std::optional<QString> error) {
        hideLoading();
        const auto& texts = t().inventory();
        if (error) {
          ToastContainer::showError(
              this, update ? texts.invInboundUpdateFailed() : texts.invInboundCreateFailed(),
              t().common().notification());
          return;
        }
        ToastContainer::showSuccess(
            this, update ? texts.invInboundUpdateSuccess() : texts.invInboundCreateSuccess(),
            t().common().notification());
        if (Navigator* navigator = Navigator::of(this)) navigator->pop(std::any(true));
      })});
}

// Registers the page builder with the section's routes. The bloc passed to it is shared with the
// screen, which keeps it alive as long as it needs it.
void registerInboundModifyPage(InventoryRoutes& routes) {
  routes.setPage<RequestInboundEditBloc>(
      InventoryRouteName::inboundModify,
      [](std::shared_ptr<RequestInboundEditBloc> bloc, const InventorySection&,
         const RouteSettings& settings) -> QWidget* {
        // The pointer form of any_cast gives null for missing or differently typed arguments
        // instead of throwing, and the builder then answers with no page.
        const auto* args = std::any_cast<RequestInboundModifyArgs>(&settings.arguments);
        if (!args) return nullptr;
        std::optional<inventory::TransactionTypeEnum> type;
        if (args->transactionType)
          type = inventory::transactionTypeFromString(*args->transactionType);
        // An unrecognised type text counts as no type at all, so the screen falls back to the
        // request's own type or the first creatable one instead of starting on unknown.
        if (type == inventory::TransactionTypeEnum::unknown) type.reset();
        return new RequestInboundModifyScreen(args->transactionDetail, type, std::move(bloc));
      });
}

}  // namespace zelmora

/*
 * Finds the printers another station shares, by its IP address, and turns the picked one into the
 * station being edited. Typing runs judge, which keeps the last valid address for onFind; find
 * first stores a sharing key if one was entered, then starts the discover holder. That holder's
 * state comes back through showState, which picks one page of the result stack and fills the rows.
 * A tapped row leads to onSelected, which writes the station into the shared cubit and returns to
 * the editor. The discover holder belongs to this view and is closed with it, while the cubit is
 * handed in from outside.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/add_proxy_printer_view.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/utils/validator.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/presentation/features/settings/bloc/bill_types.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Page indexes of the result stack. They must match the order in which the constructor adds the
// pages: blank, spinner, empty text, list, error text.
constexpr int kIdleResult = 0;
constexpr int kLoadingResult = 1;
constexpr int kEmptyResult = 2;
constexpr int kFoundResult = 3;
constexpr int kErrorResult = 4;

// Plain text matters for the error page, which can show a refusal that did not originate in this
// view; markup in it is displayed, not rendered.
ThemedLabel* centredText(const QString& name, QColor colour) {
  auto* label = new ThemedLabel({}, TextRole::titleMedium, colour);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

RemotePrinterItemWidget::RemotePrinterItemWidget(const RemotePrinterInfo& printer,
                                                 std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(nullptr, std::move(onTap), {}, 12, parent), printer_(printer) {
  const PrinterCardFace card = printerCardFace(this, u"remoteName"_s, u"remoteKind"_s, 1);
  // Both lines come from the other station: plain text.
  title_ = card.name;
  kind_ = card.connection;
  kind_->setTextFormat(Qt::PlainText);
  card.row->addWidget(
      new SvgIcon(u"assets/icons/ic_chevron_right.svg"_s, {.width = 20, .height = 20}), 0,
      Qt::AlignVCenter);
  layout()->addWidget(card.face);
  retranslate();
}

// Gives the whole title even where the label shows it shortened.
QStringList RemotePrinterItemWidget::shownLines() const {
  return {title_->fullText(), kind_->text()};
}

void RemotePrinterItemWidget::retranslate() {
  const auto text = [](const std::optional<QString>& t) { return t.value_or(QString()); };
  // A missing and an empty value are treated alike: the name is tried first, then the model name,
  // then the fixed word. A printer with no name and the model "X1" is listed as "X1".
  QString title = text(printer_.name);
  if (title.isEmpty()) title = text(printer_.modelName);
  if (title.isEmpty()) title = u"Printer"_s;
  title_->setFullText(outsideName(title));
  // Device type, paper size and mode, joined by middle dots.
  kind_->setText(description(printer_.deviceType) + u" · "_s + description(printer_.paperSize) +
                 u" · "_s + getName(printer_.mode));
  setAccessibleName(title_->fullText());
}

void RemotePrinterItemWidget::paintEvent(QPaintEvent* event) {
  {
    // The painter lives only inside this block, so it has released the widget before the base
    // class starts to paint.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
  }
  InkwellWidget::paintEvent(event);
}

// The port is taken from the same dependencies the discover holder gets, so a picked station is
// built with the port that was searched.
AddProxyPrinterView::AddProxyPrinterView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                         ProxyPrinterDiscoverDeps discover,
                                         PrinterSharingDeps sharing, QWidget* parent)
    : ScreenBase(parent),
      cubit_(std::move(cubit)),
      discover_(std::make_shared<ProxyPrinterDiscoverCubit>(discover)),
      sharing_(std::move(sharing)),
      port_(discover.port) {
  setFirstFocusWinsOnFirstShow(true);
  auto* outer = printerPageOuter(this, u"addProxyPrinterView"_s);
  appBar_ = new SimpleAppBarWidget({}, {}, this);
  outer->addWidget(appBar_);
  auto* column = new QVBoxLayout;
  padPrinterPageColumn(column, 12);
  caption_ = new ThemedLabel({}, TextRole::titleMedium, this);
  caption_->setWordWrap(true);
  column->addWidget(caption_);

  auto* line = new QHBoxLayout;
  line->setSpacing(Scale::px(Scale::w(16)));
  field_ = new CustomTextFormField({.hintText = kitText("setting.proxyPrinterIpHint")}, this);
  field_->editor()->setObjectName(u"proxyIp"_s);
  caption_->setBuddy(field_->editor());
  // Digits and dots only, typed or pasted; no length limit.
  if (QLineEdit* input = field_->input()) {
    // This limits the characters only: an unfinished address such as "10.0." can still be typed,
    // and judge decides whether the text is a full one.
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), input));
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  }
  line->addWidget(field_, 1);
  find_ = new ButtonContainer(QString(), [this] { onFind(); });
  find_->setObjectName(u"proxyFind"_s);
  find_->setDefaultFor(field_);
  line->addWidget(find_);
  column->addLayout(line);
  // Without a key store there is no key field, and later code tests keyField_ before using it.
  if (sharing_.keys) {
    // The key the sharing station shows; kept in the keyring, never in the field after use.
    keyCaption_ = new ThemedLabel({}, TextRole::bodyLarge, this);
    column->addWidget(keyCaption_);
    keyField_ = new CustomTextFormField({.hintText = QString()}, this);
    keyField_->editor()->setObjectName(u"sharingKeyField"_s);
    // The key is readable while it is being typed and masked otherwise.
    if (QLineEdit* input = keyField_->input()) input->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    keyCaption_->setBuddy(keyField_->editor());
    find_->setDefaultFor(keyField_);
    column->addWidget(keyField_);
  }

  result_ = new QStackedWidget(this);
  result_->setObjectName(u"proxyResult"_s);
  // The blank page for the idle state, at index 0.
  result_->addWidget(new QWidget);
  auto* loading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new CircleSpinner(color(AppColors::primary), 40);
  spinner->setObjectName(u"proxyLoading"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  result_->addWidget(loading);
  empty_ = centredText(u"proxyEmpty"_s, color(AppColors::text));
  result_->addWidget(empty_);
  auto* found = new QWidget;
  auto* foundColumn = new QVBoxLayout(found);
  foundColumn->setContentsMargins(0, 0, 0, 0);
  foundColumn->setSpacing(12);
  heading_ = new ThemedLabel({}, TextRole::titleMedium, found);
  heading_->setObjectName(u"proxyListTitle"_s);
  foundColumn->addWidget(heading_);
  auto* list = new QWidget;
  rowColumn_ = new QVBoxLayout(list);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(12);
  // Keeps the rows at the top; showState inserts them before this stretch.
  rowColumn_->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"proxyList"_s);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(list);
  foundColumn->addWidget(scroll, 1);
  result_->addWidget(found);
  // The warning orange reads below 4.5:1 on the page: the error red carries the warning.
  error_ = centredText(u"proxyError"_s, color(AppColors::error));
  result_->addWidget(error_);
  column->addWidget(result_, 1);
  outer->addLayout(column, 1);
  if (keyField_) {
    // Sets the order address, key, button, whatever order the widgets were created in.
    QWidget::setTabOrder(field_->editor(), keyField_->editor());
    QWidget::setTabOrder(keyField_->editor(), find_);
  }

  connect(&field_->controller(), &TextController::changed, this, [this] { judge(); });
  retranslate();
  // The change signal has not fired for the initial text, so the button's first state is set by
  // hand.
  judge();
  // Comes last because showState uses the result pages, the error label and the row column.
  bindState(this, *discover_, [this](const ProxyPrinterDiscoverState& s) { showState(s); });
}

AddProxyPrinterView::~AddProxyPrinterView() {
  // A search still running answers into a closed holder: nothing shows.
  discover_->close();
}

QWidget* AddProxyPrinterView::firstFocus() {
  return field_->editor();
}

// Keeps an address only if the trimmed text passes the validator, and clears the earlier one
// otherwise. The button's inactive look and the check in onFind both rest on this one value.
void AddProxyPrinterView::judge() {
  const QString text = field_->controller().text().trimmed();
  std::optional<QString> candidate;
  if (Validator::ip(text)) candidate = text;
  validIp_ = candidate;
  find_->setInactive(!validIp_);
}

void AddProxyPrinterView::onFind() {
  // Holds back a search without a valid address, however the action was triggered.
  if (!validIp_) return;
  run(find(*validIp_), u"findProxyPrinters"_s);
}

// The host is taken by value because the coroutine can be suspended while the user goes on editing
// the field. With no key entered the key store is skipped and the search starts directly.
QCoro::Task<> AddProxyPrinterView::find(QString host) {
  const QString key = keyField_ ? keyField_->controller().text().trimmed() : QString();
  if (!key.isEmpty()) {
    // The page can be closed while the key is being stored, so the view is watched and no member
    // is touched after the wait until it is known to exist. The local copy of the store pointer
    // keeps the store alive meanwhile.
    QPointer<AddProxyPrinterView> self(this);
    const std::shared_ptr<RelayShopKeys> keys = sharing_.keys;
    const QString shop = sharing_.shopId ? sharing_.shopId() : QString();
    // An empty shop id counts as not stored, without asking the key store.
    const bool stored = !shop.isEmpty() && co_await keys->enterKey(shop, key);
    if (!self) co_return;
    if (!stored) {
      // Shown directly, without going through the discover holder, as no search is started for a
      // key that was not stored.
      error_->setText(kitText("setting.sharingKeyWrong"));
      result_->setCurrentIndex(kErrorResult);
      co_return;
    }
    // Reached only once the key is stored; a refused one stays in the field to be corrected.
    keyField_->controller().setText(QString());
  }
  co_await discover_->discover(std::move(host));
}

void AddProxyPrinterView::showState(const ProxyPrinterDiscoverState& state) {
  switch (state.status) {
    case ProxyPrinterDiscoverStatus::idle:
      result_->setCurrentIndex(kIdleResult);
      break;
    case ProxyPrinterDiscoverStatus::loading:
      result_->setCurrentIndex(kLoadingResult);
      break;
    case ProxyPrinterDiscoverStatus::loaded:
      // An answer without printers is a success with its own page, not an error.
      result_->setCurrentIndex(state.printers.empty() ? kEmptyResult : kFoundResult);
      break;
    case ProxyPrinterDiscoverStatus::error:
      // The refusal's own text wins; without one the general "unreachable" text is shown.
      error_->setText(state.refusal.value_or(kitText("setting.proxyPrinterUnreachable")));
      result_->setCurrentIndex(kErrorResult);
      break;
  }
  if (state.printers == shownPrinters_) return;
  shownPrinters_ = state.printers;
  for (auto* row : rows_) {
    rowColumn_->removeWidget(row);
    row->hide();
    // Deleted later so that a row still handling an event is not destroyed under it.
    row->deleteLater();
  }
  rows_.clear();
  QWidget* previous = field_->editor();
  for (std::size_t i = 0; i < state.printers.size(); ++i) {
    const RemotePrinterInfo printer = state.printers[i];
    // The pick uses the address this answer is for, not what the field says now.
    const QString hostIp = state.hostIp;
    // After the tap has been handled: the pick closes this page and its rows.
    auto* row = new RemotePrinterItemWidget(printer, [this, hostIp, printer] {
      // The view is the timer's context, so a pending pick is dropped if the view goes first. The
      // address and printer are copied because the row may be gone by then.
      QTimer::singleShot(0, this, [this, hostIp, printer] { onSelected(hostIp, printer); });
    });
    row->setObjectName(u"remotePrinter_"_s + QString::number(i));
    rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    rows_.push_back(row);
    QWidget::setTabOrder(previous, row);
    previous = row;
  }
  // With no rows the chain was not disturbed, so nothing has to be put back.
  if (rows_.empty()) return;
  // The rows went in after the address: the key and the button come back before them.
  QWidget* beforeFind = field_->editor();
  if (keyField_) {
    QWidget::setTabOrder(field_->editor(), keyField_->editor());
    beforeFind = keyField_->editor();
  }
  // Each call moves its second widget to just behind the first. With a key field and two rows, the
  // order address, row 0, row 1, key, button becomes address, key, button, row 0, row 1.
  QWidget::setTabOrder(beforeFind, find_);
  QWidget::setTabOrder(find_, rows_.front());
}

void AddProxyPrinterView::onSelected(const QString& hostIp, const RemotePrinterInfo& printer) {
  // Built from the device now in the cubit, so the edit in progress is the starting point and not
  // a blank station.
  POSPrinterDevice station = stationFromRemotePrinter(cubit_->device(), hostIp, port_, printer);
  // The phone station has no food runner ticket; the shared printer's other types stay.
  if (AppHandler::instance().isSmallDevice()) {
    const std::vector<BillType>& offered = supportMobileBillTypes();
    // Drops each bill type the phone does not offer and keeps the rest in order. The list is the
    // printer's, so types are only removed here, not added.
    std::erase_if(station.billTypes, [&offered](BillType type) {
      return std::find(offered.begin(), offered.end(), type) == offered.end();
    });
  }
  // Written before going back, so the editor finds the new station in the cubit. Without a host
  // around this view the station is still updated, but the page stays open.
  cubit_->updateDeviceInfo(std::move(station));
  if (auto* host = PrinterStationHost::of(this)) host->popToEditor();
}

void AddProxyPrinterView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.proxyPrinterOption"));
  caption_->setText(kitText("setting.proxyPrinterIpTitle"));
  if (auto* input = field_->input())
    input->setPlaceholderText(kitText("setting.proxyPrinterIpHint"));
  find_->label()->setText(kitText("setting.proxyPrinterFind"));
  if (keyCaption_) keyCaption_->setText(kitText("setting.sharingKey"));
  empty_->setText(kitText("setting.proxyPrinterEmpty"));
  heading_->setText(kitText("setting.proxyPrinterListTitle"));
  // Only the general text is looked up again. A refusal is kept as it arrived, since there is no
  // text key for it here.
  if (discover_->state().status == ProxyPrinterDiscoverStatus::error && !discover_->state().refusal)
    error_->setText(kitText("setting.proxyPrinterUnreachable"));
  for (auto* row : rows_) row->retranslate();
}

}  // namespace zelmora

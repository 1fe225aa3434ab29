/*
 * Lets the user replace this device's printer stations with those of a chosen profile. The view
 * renders the cubit's state as a shimmer, an empty picture or a column of cards, and a tap on a
 * card header runs choose(), which updates every card and enables the button. confirm() asks
 * first, submit() then checks the profile and sends its stations to the printer bloc, and the
 * bloc's callback stores the choice and closes the view. The choice lives in chosen_, apart from
 * the loaded list, so it outlasts a rebuild of the cards. applying_ spans the time from sending to
 * the answer and keeps a second sync from starting.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/sync_printer_profile_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/settings/bloc/sync_printer_profile_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Page indexes of body_. They must follow the order in which the constructor adds the pages,
// because render() selects a page by number only.
constexpr int kShimmerBody = 0;
constexpr int kEmptyBody = 1;
constexpr int kListBody = 2;

// QPainter centres a stroke on the path, so with a border the rectangle is pulled in by half the
// pen width; otherwise the outer half would fall outside the widget and be clipped. A width of 2
// moves each edge in by 1.
void paintTile(QWidget* tile, QColor face, std::optional<QColor> border, double borderWidth) {
  QPainter p(tile);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::r(12);
  if (border) {
    const double half = borderWidth / 2;
    p.setPen(QPen(*border, borderWidth));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(tile->rect()).adjusted(half, half, -half, -half), radius, radius);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(tile->rect()), radius, radius);
  }
}

}  // namespace

// The labels start empty and the closing retranslate() fills them, so it has to run after all of
// them exist. bills_ stays null for a station without bill types, which is why retranslate() tests
// it.
PrinterDeviceItemWidget::PrinterDeviceItemWidget(const POSPrinterDevice& station, bool chosen,
                                                 QWidget* parent)
    : QWidget(parent), station_(station), chosen_(chosen) {
  setObjectName(u"profileStation"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(12)), pad, Scale::px(Scale::w(12)));
  row->setSpacing(Scale::px(Scale::w(8)));
  auto* lines = new QVBoxLayout;
  lines->setSpacing(Scale::px(Scale::h(4)));
  // Names come from the server: plain text.
  name_ = new ThemedLabel({}, TextRole::titleMedium, this);
  name_->setObjectName(u"profileStationName"_s);
  name_->setWordWrap(true);
  lines->addWidget(name_);
  connection_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), this);
  connection_->setObjectName(u"profileStationConnection"_s);
  lines->addWidget(connection_);
  if (!station_.billTypes.empty()) {
    bills_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), this);
    bills_->setObjectName(u"profileStationBills"_s);
    bills_->setWordWrap(true);
    lines->addWidget(bills_);
  }
  row->addLayout(lines, 1);
  if (!station_.isSupportDevice) {
    auto* mark = new SvgIcon(u"assets/icons/ic_error.svg"_s,
                             {.width = 24, .height = 24, .tint = color(AppColors::error)}, this);
    mark->setObjectName(u"profileStationUnsupported"_s);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    // The effect applies to the whole row, children included, so the error mark is drawn at half
    // strength too. setGraphicsEffect() hands ownership of the effect to the widget.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.5);
    setGraphicsEffect(dim);
  }
  retranslate();
}

// An unsupported station records the choice as well, but outlined() stays false for it and its
// look does not change.
void PrinterDeviceItemWidget::setChosen(bool chosen) {
  if (chosen_ == chosen) return;
  chosen_ = chosen;
  update();
}

void PrinterDeviceItemWidget::retranslate() {
  name_->setText(station_.name.value_or(QString()));
  connection_->setText(stationConnectionText(station_));
  if (bills_) bills_->setText(billTypesText(station_));
}

void PrinterDeviceItemWidget::paintEvent(QPaintEvent*) {
  const QColor face = color(AppColors::fieldFill);
  // A row without the accent still gets a border, in the face colour. Both states thus take the
  // same branch of paintTile() and cover the same area, and choosing a row changes only the colour
  // of its edge.
  paintTile(this, face, outlined() ? color(AppColors::primary) : face, Scale::w(2));
}

// Rows are built as not chosen and the radio is left alone until setChosenId() near the end sets
// both from one comparison. That call needs radio_ and rows_ complete, and retranslate() needs
// name_ and header_.
PrinterProfileWidget::PrinterProfileWidget(const PrinterProfile& profile,
                                           std::function<void()> onTap,
                                           std::optional<QString> chosenId, QWidget* parent)
    : QWidget(parent), profile_(profile) {
  setObjectName(u"profile_"_s + profile_.id.value_or(QString()));
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  // The top margin is half the others, in whole pixels: a pad of 12 gives 6, and 13 gives 6 as
  // well.
  column->setContentsMargins(pad, pad / 2, pad, pad);
  column->setSpacing(Scale::px(Scale::h(8)));

  auto* face = new QWidget;
  auto* headerRow = new QHBoxLayout(face);
  headerRow->setContentsMargins(Scale::px(Scale::w(4)), 0, Scale::px(Scale::w(4)), 0);
  name_ = new ThemedLabel({}, TextRole::titleLarge, face);
  name_->setObjectName(u"profileName"_s);
  name_->setWordWrap(true);
  headerRow->addWidget(name_, 1);
  radio_ = new RadioMark(face);
  radio_->setObjectName(u"profileRadio"_s);
  headerRow->addWidget(radio_, 0, Qt::AlignVCenter);
  // The tap handler sits on the header alone, so a tap on a station row below it does not choose
  // the card.
  header_ = new InkwellWidget(face, std::move(onTap), {}, 12, this);
  header_->setObjectName(u"profileHeader"_s);
  header_->setMinimumHeight(Theme::kMinTouchTarget);
  column->addWidget(header_);

  for (const POSPrinterDevice& station : profile_.printers) {
    auto* row = new PrinterDeviceItemWidget(station, false, this);
    column->addWidget(row);
    rows_.push_back(row);
  }
  setChosenId(chosenId);
  retranslate();
}

// No value means that nothing is chosen and clears the card, while an empty string is a real
// choice that matches a profile without an id. With "7" given, the card of profile "7" is checked
// and its rows are marked, and a card with another id is cleared.
void PrinterProfileWidget::setChosenId(const std::optional<QString>& chosenId) {
  // A profile without an id answers to the empty value, as its radio does.
  const bool chosen = chosenId && *chosenId == profile_.id.value_or(QString());
  radio_->setChecked(chosen);
  for (auto* row : rows_) row->setChosen(chosen);
}

// The radio holds the card's chosen state; no separate flag has to be kept in step with it.
bool PrinterProfileWidget::isChosen() const {
  return radio_->isChecked();
}

void PrinterProfileWidget::retranslate() {
  name_->setText(profile_.name.value_or(QString()));
  header_->setAccessibleName(profile_.name.value_or(QString()));
}

void PrinterProfileWidget::paintEvent(QPaintEvent*) {
  paintTile(this, color(AppColors::surface), color(AppColors::disabled), Scale::w(1));
}

PrinterProfileShimmer::PrinterProfileShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"profileShimmer"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(16)));
  const double indent = Scale::w(kitIsSmallDevice() ? 8 : 16);
  // The numbers are station rows per card: the first card gets a header and one row, the second a
  // header and two rows, five skeletons in all.
  for (int rows : {1, 2}) {
    auto* card = new QVBoxLayout;
    card->setSpacing(Scale::px(Scale::h(8)));
    card->addWidget(new basekit::Skeleton(60, std::nullopt, 12, this));
    for (int i = 0; i < rows; ++i) {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(Scale::px(indent), 0, 0, 0);
      row->addWidget(new basekit::Skeleton(80, std::nullopt, 12, this));
      card->addLayout(row);
    }
    column->addLayout(card);
  }
  column->addStretch(1);
}

// The widgets come first, then retranslate(), then the state binding, because retranslate() and
// render() use title_, body_ and confirm_ without null checks.
SyncPrinterProfileView::SyncPrinterProfileView(std::shared_ptr<SyncPrinterProfileCubit> profiles,
                                               std::shared_ptr<PrinterDeviceBloc> printers,
                                               bool asPage, QWidget* parent)
    : ScreenBase(parent),
      profiles_(std::move(profiles)),
      printers_(std::move(printers)),
      asPage_(asPage) {
  auto* outer = printerPageOuter(this, u"syncPrinterProfileView"_s);
  if (asPage_) {
    auto* bar = new MainAppBar({}, {}, this);
    title_ = bar->titleLabel();
    backStop_ = bar->backButton();
    outer->addWidget(bar);
  } else {
    auto* bar =
        new SimpleAppBarWidget({}, {.closeIcon = true, .onBack = [this] { closeSheet(); }}, this);
    title_ = bar->titleLabel();
    // The close control's tap target is the Tab stop.
    backStop_ = bar->backButton() ? bar->backButton()->findChild<InkwellWidget*>() : nullptr;
    outer->addWidget(bar);
  }

  auto* content = new QVBoxLayout;
  padPrinterPageColumn(content, 16);
  body_ = new QStackedWidget(this);
  body_->setObjectName(u"profileBody"_s);
  body_->addWidget(new PrinterProfileShimmer);
  body_->addWidget(sheetEmptyPicture(u"profileEmpty"_s));
  auto* list = new QWidget;
  cardColumn_ = new QVBoxLayout(list);
  cardColumn_->setContentsMargins(0, 0, 0, 0);
  cardColumn_->setSpacing(Scale::px(Scale::h(16)));
  // This stretch must stay the last item: it keeps the cards at the top, and rebuildCards()
  // inserts at count() - 1. With the stretch alone that is index 0, and with one card present it
  // is 1.
  cardColumn_->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"profileList"_s);
  // Tab goes from card to card, not to the list around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setContent(list);
  body_->addWidget(scroll);
  content->addWidget(body_, 1);

  // Starts disabled and without text: retranslate() supplies the label, and choosing a profile
  // enables the button.
  confirm_ = new ButtonContainer(QString(), [this] { confirm(); }, {.disabled = true});
  confirm_->setObjectName(u"profileConfirm"_s);
  confirm_->setDefaultFor(this);
  content->addWidget(confirm_);
  outer->addLayout(content, 1);

  retranslate();
  bindState(this, *profiles_, [this](const SyncPrinterProfileState& state) { render(state); });
  // Every opening loads the list anew.
  afterFirstLayout(this, [this] { unawaited(profiles_->getPrinterProfiles()); });
}

// Loading wins over everything else, and the cards are not touched meanwhile, so old ones wait
// behind the shimmer. Once loading ends, a missing list and an empty one both show the empty
// picture, and the button is visible only when there are cards to choose from.
void SyncPrinterProfileView::render(const SyncPrinterProfileState& state) {
  const bool loading = state.status == PrinterProfileStatus::loading;
  const bool empty = !state.profiles || state.profiles->empty();
  if (!loading && state.profiles != shown_) rebuildCards(state.profiles);
  body_->setCurrentIndex(loading ? kShimmerBody : empty ? kEmptyBody : kListBody);
  confirm_->setVisible(!loading && !empty);
  confirm_->setInactive(!chosen_);
}

// Old cards are hidden at once because deleteLater() removes them only when control is back in the
// event loop. cards_ is cleared before the early return, so no later loop can reach a card that
// awaits deletion.
void SyncPrinterProfileView::rebuildCards(const SharedList<PrinterProfile>& profiles) {
  shown_ = profiles;
  for (auto* card : cards_) {
    cardColumn_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  if (!profiles) return;
  // A chosen profile without an id becomes an empty string here, not a missing value, which
  // setChosenId() would read as nothing chosen.
  const std::optional<QString> chosenId =
      chosen_ ? std::optional<QString>(chosen_->id.value_or(QString())) : std::nullopt;
  // The Tab chain is built pair by pair: close or back control, first header, second header and so
  // on, then the confirm button. If there is no back control, the chain starts at the first
  // header.
  QWidget* previous = backStop_;
  for (const PrinterProfile& profile : *profiles) {
    auto* card = new PrinterProfileWidget(
        profile, [this, profile] { choose(profile); }, chosenId);
    // Above the closing stretch.
    cardColumn_->insertWidget(cardColumn_->count() - 1, card);
    cards_.push_back(card);
    if (previous) QWidget::setTabOrder(previous, card->header());
    previous = card->header();
  }
  if (previous) QWidget::setTabOrder(previous, confirm_);
}

void SyncPrinterProfileView::choose(const PrinterProfile& profile) {
  // A full copy is kept, so the choice does not depend on the list it came from, which a later
  // load may replace.
  chosen_ = profile;
  const QString id = profile.id.value_or(QString());
  for (auto* card : cards_) card->setChosenId(id);
  confirm_->setInactive(false);
}

void SyncPrinterProfileView::confirm() {
  // A key press reaches the button under the loading overlay: one sync at a time.
  if (!chosen_ || applying_) return;
  // Nothing is changed yet: submit() is handed over as the dialog's callback.
  ConfirmDialogOptions options;
  options.title = kitText("setting.syncPrinterProfile");
  run(handleConfirmDialog(this, kitText("setting.syncPrinterConfirm"),
                          guarded([this] { submit(); }), std::move(options)),
      u"syncPrinterProfile.confirm"_s);
}

// Repeats the checks of confirm(), since time passes while the dialog is open and the state may
// have changed by the time the callback runs.
void SyncPrinterProfileView::submit() {
  if (applying_) return;
  // Nothing this device could store, or stations the store would fold into one: refused
  // before anything changes.
  if (!chosen_ || !stationsToApply(*chosen_)) {
    ToastContainer::showError(this, kitText("setting.printerProfileInvalid"),
                              kitText("common.notification"));
    return;
  }
  // This copy ties the two steps together: the profile remembered in the callback is the one whose
  // stations were sent, whatever chosen_ holds by then.
  const PrinterProfile profile = *chosen_;
  applying_ = true;
  showLoading();
  // The bloc's callback holds its own shared pointer to the cubit and does not use `this`
  // directly, so storing the choice does not need the view.
  auto profiles = profiles_;
  // The part of the answer that touches the view. The flag and the overlay are reset before the
  // error test, so after a failure the view stays open and the user can confirm again.
  auto done = guarded([this](std::optional<QString> error) {
    applying_ = false;
    hideLoading();
    if (error) {
      ToastContainer::showError(this, kitText("common.networkFailed"),
                                kitText("common.notification"));
      return;
    }
    closeSheet();
  });
  printers_->add(SyncPrinterDeviceEvent{profile.printers,
                                        [profiles, profile, done](std::optional<QString> error) {
                                          // The stations are in place: the choice is stored even if
                                          // the sheet is gone by now.
                                          if (!error) unawaited(profiles->selectProfiles(profile));
                                          // Runs last: on success it closes the view, and it moves
                                          // the error away, which the line above still has to
                                          // test.
                                          done(std::move(error));
                                        }});
}

void SyncPrinterProfileView::closeSheet() {
  if (asPage_) {
    // Back to the printers page below.
    Navigator::popOf(this);
    return;
  }
  // Pops only if the top route shows this view or a widget that contains it. With another route on
  // top, or this view already gone from there, an unconditional pop would close something else.
  Navigator* root = rootNavigatorOf(this);
  const Route* top = root ? root->top() : nullptr;
  if (top && top->widget() && (top->widget() == this || top->widget()->isAncestorOf(this)))
    root->pop();
}

// Also called by the constructor, where cards_ is still empty; later cards set their own texts
// when they are built.
void SyncPrinterProfileView::retranslate() {
  title_->setFullText(kitText("setting.syncPrinterProfile"));
  confirm_->setText(kitText("common.confirm"));
  confirm_->label()->setText(confirm_->text());
  for (auto* card : cards_) card->retranslate();
}

QCoro::Task<> SettingModals::openSyncPrinterProfile(
    QWidget* context, std::shared_ptr<SyncPrinterProfileCubit> profiles,
    std::shared_ptr<PrinterDeviceBloc> printers) {
  // Created without `asPage`, so closing goes through the root navigator.
  auto* view = new SyncPrinterProfileView(std::move(profiles), std::move(printers));
  const SheetOptions options{};
  auto shown = BaseBottomSheet::show<bool>(context, view, options);
  // The caller's task ends when the sheet's task does. The bool result is dropped, because the
  // view handles success and failure itself.
  co_await std::move(shown);
}

}  // namespace zelmora

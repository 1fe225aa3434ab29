/*
 * Builds the kitchen display's setting pages: font size with a live preview, side of the item
 * summary, transition times and printers. The first two keep a pending choice beside the saved one
 * in the shared KdsConfigCubit, and choosing changes only the pending one. The save button shows
 * while the two differ, and saving sends the pending value to the cubit, with a toast when it is
 * refused. Changes of the cubit's state come back through bindSlice, which moves the saved mark
 * and the button. The times page holds no choice of its own: its rows show the cubit's times and
 * open a modal. The printers page only wraps another view.
 */
#include "app/presentation/features/kds/screens/kds_setting_pages.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QStyledItemDelegate>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/sheets/kds_transition_time_modal.h"
#include "app/presentation/features/settings/widgets/hardware/hardware_printers_control_view.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The order must follow the enum's numeric values: a row picked in the drop-down is looked up
// here, while appearanceIndex turns the size back into a row by a plain cast. If the two
// disagreed, picking one row would select another.
constexpr KdsShopAppearanceSettingEnum kAppearanceSizes[] = {
    KdsShopAppearanceSettingEnum::extra_small, KdsShopAppearanceSettingEnum::small,
    KdsShopAppearanceSettingEnum::medium, KdsShopAppearanceSettingEnum::large,
    KdsShopAppearanceSettingEnum::extra_large};
// The same rule as for the sizes: the position in this array has to equal the enum's numeric
// value, since the summary page casts a side straight to its row.
constexpr KdsShopItemSummaryPositionEnum kSummarySides[] = {KdsShopItemSummaryPositionEnum::left,
                                                            KdsShopItemSummaryPositionEnum::right};

int appearanceIndex(KdsShopAppearanceSettingEnum size) {
  // Valid as a row number only while the enum counts up from zero without gaps, in the order of
  // kAppearanceSizes.
  return static_cast<int>(size);
}

// The page's frame: a title, then `body`, a stretch, then the full-width save button.
QVBoxLayout* pageColumn(QWidget* page, const QString& title) {
  // The container's white panel gives the padding.
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  auto* heading = new ThemedLabel(title, TextRole::displayMedium, page);
  heading->setObjectName(u"kdsSettingTitle"_s);
  column->addWidget(heading);
  return column;
}

// A labelled row: the label at the left, `control` at the right.
QWidget* labelledRow(const QString& label, QWidget* control) {
  // Made without a parent; the caller's layout takes it over when the row is added.
  auto* row = new QWidget;
  // A phone has no room for both on one line: the label goes above.
  QBoxLayout* line = kitIsSmallDevice() ? static_cast<QBoxLayout*>(new QVBoxLayout(row))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(row));
  line->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the label the spare width, which pushes the control to the right edge when
  // the two share a line.
  line->addWidget(new ThemedLabel(label, TextRole::titleMedium), 1);
  line->addWidget(control);
  return row;
}

// The button starts without regard to whether there is anything to save; each page's refresh()
// decides if it is visible.
ButtonContainer* makeSaveButton(QWidget* page, std::function<void()> onTap) {
  auto* save = new ButtonContainer(t().common().saveChange(), std::move(onTap));
  save->setObjectName(u"kdsSettingSave"_s);
  save->setDefaultFor(page);
  return save;
}

// Paints a white rounded card.
void paintCard(QPainter& p, const QRectF& box) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(AppColors::switchTrackOff), 1));
  p.setBrush(Qt::white);
  // A 1 px pen is centred on its path, so the box is pulled in by half a pixel on each side. A
  // card from 0 to 320 is outlined from 0.5 to 319.5, and the stroke fills whole pixels inside the
  // widget instead of being cut at its edge.
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(12), Scale::r(12));
}

}  // namespace

// The context must still exist, so the save coroutines check their QPointer before they call this.
void kdsShowSaveFailed(QWidget* context) {
  ToastContainer::showError(context, t().common().networkFailed(), t().common().notification());
}

// ---- drop-down --------------------------------------------------------------------------------

KdsSettingDropdown::KdsSettingDropdown(std::vector<Entry> entries, int pending,
                                       std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent),
      entries_(std::move(entries)),
      pending_(pending),
      onChoose_(std::move(onChoose)) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  combo_ = new QComboBox(this);
  combo_->setObjectName(u"kdsSettingDropdown"_s);
  // The style sheet's delegate would drop the per-entry fonts and faces.
  combo_->setItemDelegate(new QStyledItemDelegate(combo_));
  // Rows are added in the order of entries_, so one index serves for the combo row, the entry, and
  // the number handed to onChoose.
  for (const Entry& e : entries_) combo_->addItem(e.text);
  combo_->setStyleSheet(
      u"QComboBox { border: 1px solid %1; border-radius: 8px; padding: 4px 12px; color: %2; "
      "background: white; } QComboBox:focus { border: 2px solid %3; } "
      "QComboBox::drop-down { border: none; width: 32px; } "
      "QComboBox::down-arrow { image: url(:/assets/icons/ic_arrow_down.svg); width: 20px; "
      "height: 20px; }"_s.arg(color(AppColors::outline).name(), color(AppColors::text).name(),
                              color(AppColors::focusFrame).name()));
  // Tab and click give focus but the wheel does not, so scrolling over the page does not pull
  // focus into the box.
  combo_->setFocusPolicy(Qt::StrongFocus);
  line->addWidget(combo_);
  // Both a choice in the menu and the arrows on the closed button.
  connect(combo_, &QComboBox::activated, this, [this](int index) {
    // The activated signal comes only from the user, not from setCurrentIndex. That lets the owner
    // answer with setPending, which sets the index again in restyle(), without a loop.
    if (onChoose_) onChoose_(index);
  });
  restyle();
}

// Moves the selection from code; onChoose is not called, so the owner has to update its own state
// itself.
void KdsSettingDropdown::setPending(int index) {
  pending_ = index;
  restyle();
}

// Changes only which row carries the saved face. The selected row stays, so a saved value that
// changes elsewhere does not discard a choice in progress.
void KdsSettingDropdown::setSaved(int index) {
  saved_ = index;
  restyle();
}

QString KdsSettingDropdown::shownText() const {
  return combo_->currentText();
}

// Rewrites the roles of every row from pending_ and saved_, then the closed box. Working from the
// two indexes each time means no old mark has to be tracked: with saved 2 and pending 3, row 2
// gets the face and row 3 the bold font.
void KdsSettingDropdown::restyle() {
  const int height = Scale::px(Scale::w(kEntryHeight));
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const Entry& e = entries_[static_cast<std::size_t>(i)];
    combo_->setItemData(i, Theme::font(e.fontSize, i == pending_), Qt::FontRole);
    // Only the height matters here; a width of 0 asks for no room of its own.
    combo_->setItemData(i, QSize(0, height), Qt::SizeHintRole);
    combo_->setItemData(i, color(AppColors::text), Qt::ForegroundRole);
    // The empty QVariant is needed: it clears the face from a row that was the saved one before.
    combo_->setItemData(i, i == saved_ ? QVariant(color(kSavedFace)) : QVariant(),
                        Qt::BackgroundRole);
  }
  // An index outside the entries leaves the box on the row and font it had.
  if (pending_ >= 0 && pending_ < static_cast<int>(entries_.size())) {
    combo_->setCurrentIndex(pending_);
    // The closed box takes the size of the chosen entry but not its bold weight, which only marks
    // the row in the open menu.
    combo_->setFont(Theme::font(entries_[static_cast<std::size_t>(pending_)].fontSize, false));
  }
  combo_->setMinimumHeight(height);
  combo_->setMinimumWidth(Scale::px(Scale::w(200)));
}

// ---- live preview -----------------------------------------------------------------------------

QStringList KdsAppearancePreview::sampleTexts() {
  // paintEvent reads these by position: 0 is the header, 1 its badge, 2 and 4 the item lines, 3
  // the option and 5 the note. Keep the count and order in step with it.
  return {u"#1001 • Bàn 05"_s,     u"Tại bàn"_s,
          u"2x Phở Bò Đặc Biệt"_s, u"- Thêm trứng chần, Ít hành"_s,
          u"1x Trà Đào Cam Sả"_s,  u"Ghi chú: Giảm 50% đường"_s};
}

KdsAppearancePreview::KdsAppearancePreview(KdsShopAppearanceSettingEnum size, QWidget* parent)
    : QWidget(parent), size_(size) {
  setObjectName(u"kdsAppearancePreview"_s);
  // The fixed vertical policy makes sizeHint() the real height, so the hint has to cover what
  // paintEvent draws.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KdsAppearancePreview::setSize(KdsShopAppearanceSettingEnum size) {
  size_ = size;
  // A new size changes the height as well as the text, so the layout must ask for the hint again;
  // update() alone would repaint in the old box.
  updateGeometry();
  update();
}

QFont KdsAppearancePreview::itemFont() const {
  return Theme::font(fontSize(size_), false);
}

QFont KdsAppearancePreview::optionFont() const {
  return Theme::font(optionFontSize(size_), false);
}

QSize KdsAppearancePreview::sizeHint() const {
  const int pad = Scale::px(Scale::w(16));
  QFont bold = itemFont();
  bold.setBold(true);
  const int item = QFontMetrics(bold).height();
  const int option = QFontMetrics(optionFont()).height();
  const int gap = Scale::px(Scale::w(8));
  // Three item-sized lines (header and two items), two option-sized ones and the gaps between
  // them, counting the rule. With pad 16, gap 8, item 20 and option 16 this is 32 + 60 + 32 + 40 +
  // 16 = 180. Drawing starts at 16 and its last line ends at 148, which leaves two pads below.
  return {Scale::px(Scale::w(320)), pad * 2 + item * 3 + option * 2 + gap * 5 + pad};
}

void KdsAppearancePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintCard(p, QRectF(rect()));
  const QStringList texts = sampleTexts();
  const int pad = Scale::px(Scale::w(16));
  const int gap = Scale::px(Scale::w(8));
  QFont headerFont = itemFont();
  headerFont.setBold(true);
  QFont badgeFont = optionFont();
  badgeFont.setBold(true);
  QFont lineFont = itemFont();
  lineFont.setWeight(QFont::DemiBold);
  QFont noteFont = optionFont();
  noteFont.setItalic(true);
  const int inner = width() - pad * 2;
  int y = pad;

  // The header and its badge at the right.
  const QFontMetrics badgeMetrics(badgeFont);
  const int badgePad = Scale::px(Scale::w(10));
  // The badge is measured before the header because the header gets only what is left. At width
  // 320 with pad 16, gap 8 and a badge of 80, inner is 288 and the header has 200 before it is
  // elided.
  const int badgeWidth = badgeMetrics.horizontalAdvance(texts[1]) + badgePad * 2;
  const int headerHeight = QFontMetrics(headerFont).height();
  // Centred on the header line with 2 px added above and below the text. For a header of 24 and
  // badge text of 18, the offset is 3 - 2 = 1 and the height 22, so 1 px remains on each side.
  const QRect badge(width() - pad - badgeWidth, y + (headerHeight - badgeMetrics.height()) / 2 - 2,
                    badgeWidth, badgeMetrics.height() + 4);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kBadgeFace));
  p.drawRoundedRect(badge, Scale::r(6), Scale::r(6));
  p.setFont(badgeFont);
  p.setPen(color(kBadgeText));
  p.drawText(badge, Qt::AlignCenter, texts[1]);
  p.setFont(headerFont);
  p.setPen(color(AppColors::text));
  const QRect header(pad, y, inner - badgeWidth - gap, headerHeight);
  p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(headerFont).elidedText(texts[0], Qt::ElideRight, header.width()));
  y += headerHeight + gap;

  p.setPen(QPen(color(AppColors::switchTrackOff), 1));
  p.drawLine(pad, y, width() - pad, y);
  y += gap;

  const int indent = Scale::px(Scale::w(20));
  // Draws one elided line and moves y on, as y is captured by reference. The order of the calls
  // below is therefore the order on the card.
  const auto line = [&](const QString& text, const QFont& font, QColor ink, int left) {
    p.setFont(font);
    p.setPen(ink);
    const int h = QFontMetrics(font).height();
    const QRect box(left, y, width() - pad - left, h);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width()));
    y += h + gap;
  };
  line(texts[2], lineFont, color(AppColors::text), pad);
  line(texts[3], optionFont(), color(kOptionText), pad + indent);
  line(texts[4], lineFont, color(AppColors::text), pad);
  line(texts[5], noteFont, color(kNoteText), pad + indent);
}

// ---- appearance -------------------------------------------------------------------------------

KdsSettingAppearanceWidget::KdsSettingAppearanceWidget(std::shared_ptr<KdsConfigCubit> config,
                                                       QWidget* parent)
    : ScreenBase(parent),
      config_(std::move(config)),
      pending_(config_->state().appearance.fontSize) {
  // pending_ was initialised through the member config_, since the parameter had already been
  // moved from. config_ must stay declared before pending_ in the class.
  setObjectName(u"kdsSettingAppearance"_s);
  auto* column = pageColumn(this, t().kds().kdsSettingAppearanceLabel());
  std::vector<KdsSettingDropdown::Entry> entries;
  for (KdsShopAppearanceSettingEnum size : kAppearanceSizes)
    entries.push_back({getLocalizedName(size), static_cast<double>(fontSize(size))});
  dropdown_ = new KdsSettingDropdown(std::move(entries), appearanceIndex(pending_), [this](int i) {
    // The bound has to follow the length of kAppearanceSizes.
    if (i >= 0 && i < 5) choose(kAppearanceSizes[i]);
  });
  column->addWidget(labelledRow(t().kds().kdsSettingAppearanceFontSize(), dropdown_));
  column->addWidget(new ThemedLabel(t().kds().kdsSettingLivePreview(), TextRole::headlineMedium));
  preview_ = new KdsAppearancePreview(pending_);
  column->addWidget(preview_);
  column->addStretch(1);
  save_ = makeSaveButton(this, [this] { run(save(), u"KdsSettingAppearance.save"_s); });
  column->addWidget(save_);
  // Bound last, because refresh() uses dropdown_ and save_, which must exist by then.
  bindSlice(
      this, *config_, [](const KdsConfigState& s) { return s.appearance; },
      [this](const KdsAppearanceSetting&) { refresh(); });
}

// Changes the page only: the menu, the preview and the button. Nothing reaches the cubit until
// save().
void KdsSettingAppearanceWidget::choose(KdsShopAppearanceSettingEnum size) {
  pending_ = size;
  dropdown_->setPending(appearanceIndex(size));
  preview_->setSize(size);
  refresh();
}

// Compares with the cubit's state and leaves pending_ alone. With medium saved, choosing large
// shows the button and going back to medium hides it again.
void KdsSettingAppearanceWidget::refresh() {
  const KdsShopAppearanceSettingEnum saved = config_->state().appearance.fontSize;
  dropdown_->setSaved(appearanceIndex(saved));
  save_->setVisible(pending_ != saved);
}

QCoro::Task<> KdsSettingAppearanceWidget::save() {
  if (pending_ == config_->state().appearance.fontSize) co_return;
  // The page may be destroyed while the request is under way, so after the await its members are
  // touched only if this pointer still holds.
  QPointer<KdsSettingAppearanceWidget> self(this);
  // A copy in the coroutine keeps the cubit alive through the call even if the page, and its
  // config_ with it, is gone.
  auto config = config_;
  // Taken before the await, so the request carries the size that was pending when save began.
  const KdsAppearanceSetting value = config->state().appearance.copyWith(pending_);
  showLoading();
  bool saved = false;
  try {
    saved = co_await config->updateAppearance(value);
  } catch (...) {
    // The overlay must come down on failure too. The exception then goes on to whoever awaits this
    // task.
    if (self) self->hideLoading();
    throw;
  }
  if (!self) co_return;
  hideLoading();
  // Success needs no step here: refresh() hides the button once the cubit's state holds the new
  // size.
  if (!saved) kdsShowSaveFailed(this);
}

// ---- item summary -----------------------------------------------------------------------------

KdsSettingSummaryWidget::KdsSettingSummaryWidget(std::shared_ptr<KdsConfigCubit> config,
                                                 QWidget* parent)
    : ScreenBase(parent),
      config_(std::move(config)),
      pending_(config_->state().itemSummary.itemSummaryPosition) {
  setObjectName(u"kdsSettingSummary"_s);
  auto* column = pageColumn(this, t().kds().kdsSettingItemSummaryLabel());
  std::vector<KdsSettingDropdown::Entry> entries;
  for (KdsShopItemSummaryPositionEnum side : kSummarySides)
    entries.push_back({nameString(side), 16});
  dropdown_ = new KdsSettingDropdown(std::move(entries), static_cast<int>(pending_), [this](int i) {
    // The bound has to follow the length of kSummarySides.
    if (i >= 0 && i < 2) choose(kSummarySides[i]);
  });
  column->addWidget(labelledRow(t().kds().kdsSettingItemSummaryPosition(), dropdown_));
  column->addStretch(1);
  save_ = makeSaveButton(this, [this] { run(save(), u"KdsSettingSummary.save"_s); });
  column->addWidget(save_);
  bindSlice(
      this, *config_, [](const KdsConfigState& s) { return s.itemSummary; },
      [this](const KdsItemSummarySetting&) { refresh(); });
}

void KdsSettingSummaryWidget::choose(KdsShopItemSummaryPositionEnum position) {
  pending_ = position;
  dropdown_->setPending(static_cast<int>(position));
  refresh();
}

// Runs after a choice and after a change of the cubit's summary setting, so the mark and the
// button follow both.
void KdsSettingSummaryWidget::refresh() {
  const KdsShopItemSummaryPositionEnum saved = config_->state().itemSummary.itemSummaryPosition;
  dropdown_->setSaved(static_cast<int>(saved));
  save_->setVisible(pending_ != saved);
}

QCoro::Task<> KdsSettingSummaryWidget::save() {
  if (pending_ == config_->state().itemSummary.itemSummaryPosition) co_return;
  QPointer<KdsSettingSummaryWidget> self(this);
  auto config = config_;
  // No overlay: the side changes behind the page as soon as the server takes it.
  const bool saved = co_await config->updateItemSummary(KdsItemSummarySetting{pending_});
  // Without an overlay the user can choose again during the request; pending_ then differs from
  // what was sent, and the button stays available for the newer choice. An exception passes
  // straight through, as there is nothing to take down.
  if (self && !saved) kdsShowSaveFailed(self);
}

// ---- transition times -------------------------------------------------------------------------

KdsTransitionTimeItemWidget::KdsTransitionTimeItemWidget(const QString& label,
                                                         std::function<void()> onTap,
                                                         QWidget* parent)
    : QWidget(parent) {
  auto* face = new RoundedFace(color(AppColors::fieldFill), 8);
  auto* line = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(16));
  line->setContentsMargins(pad, Scale::px(Scale::w(14)), pad, Scale::px(Scale::w(14)));
  label_ = new ThemedLabel(label, TextRole::titleMedium);
  line->addWidget(label_, 1);
  time_ = new ThemedLabel(QString(), TextRole::headlineMedium);
  time_->setObjectName(u"kdsTransitionTime"_s);
  line->addWidget(time_);
  line->addWidget(new SvgIcon(u"assets/icons/arrow_right_24.svg"_s,
                              {.width = 24, .height = 24, .tint = color(AppColors::text)}));
  // The whole face is wrapped, so a tap on the label, the time or the arrow runs the same onTap.
  row_ = new InkwellWidget(face, std::move(onTap));
  row_->setObjectName(u"kdsTransitionRow"_s);
  row_->setAccessibleName(label);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(row_);
}

// The time label is empty until the first call; the page calls this from its state binding.
void KdsTransitionTimeItemWidget::setSeconds(std::int64_t seconds) {
  time_->setText(DateTimeUtils::formatDuration(std::chrono::seconds(seconds)));
}

QString KdsTransitionTimeItemWidget::timeText() const {
  return time_->text();
}

QString KdsTransitionTimeItemWidget::labelText() const {
  return label_->text();
}

KdsSettingTransitionTimeWidget::KdsSettingTransitionTimeWidget(
    std::shared_ptr<KdsConfigCubit> config, QWidget* parent)
    : ScreenBase(parent), config_(std::move(config)) {
  setObjectName(u"kdsSettingTransitions"_s);
  auto* column = pageColumn(this, t().kds().kdsSettingTransitionTimesLabel());
  // The loops fill rows_ in a fixed order: to-go yellow, to-go red, dine-in yellow, dine-in red.
  // The binding below relies on it.
  for (bool toGo : {true, false}) {
    auto* heading = new ThemedLabel(toGo ? t().common().toGo() : t().common().dineIn(),
                                    TextRole::headlineMedium);
    column->addWidget(heading);
    const auto open = [this, toGo] {
      // Read at the tap, not when the page is built, so the modal opens with the current times.
      // Both rows under a heading open the same modal with that heading's pair.
      const KdsTransitionTimeSetting times = config_->state().transitionTimes;
      run(KdsModal::showTransitionTimeModal(this, config_, toGo, toGo ? times.toGo : times.dineIn),
          u"KdsSettingTransitionTime.open"_s);
    };
    for (const QString& label : {t().kds().kdsTurnYellowAfter(), t().kds().kdsTurnRedAfter()}) {
      auto* row = new KdsTransitionTimeItemWidget(label, open);
      rows_.push_back(row);
      column->addWidget(row);
    }
  }
  column->addStretch(1);
  bindSlice(
      this, *config_, [](const KdsConfigState& s) { return s.transitionTimes; },
      [this](const KdsTransitionTimeSetting& times) {
        // Matched to rows_ by position, so values[2] is the dine-in yellow time for the third row.
        // A row added above needs its value added here at the same place, or the loop would read
        // past the array.
        const std::int64_t values[] = {times.toGo.turnYellowAfter, times.toGo.turnRedAfter,
                                       times.dineIn.turnYellowAfter, times.dineIn.turnRedAfter};
        for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->setSeconds(values[i]);
      });
}

// ---- printers ---------------------------------------------------------------------------------

KdsSettingPrinterWidget::KdsSettingPrinterWidget(PrinterStationDeps deps, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"kdsSettingPrinters"_s);
  // Takes over the dependencies by move. This page has no title, pending state or save button of
  // its own.
  view_ = new HardwarePrintersControlView(std::move(deps));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view_);
}

}  // namespace zelmora

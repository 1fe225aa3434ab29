/*
 * Draws two views of the kitchen order filters: the sheet where they are chosen and the bar that
 * lists the active ones. Neither keeps a filter of its own. A tap calls the settings holder, whose
 * new state comes back through bindState and makes the view rebuild its controls from scratch. In
 * the sheet, orders and table groups supply further chips when their holders are given, and cause
 * a rebuild too. Since controls are replaced so often, the sheet restores keyboard focus by
 * position, and old widgets are deleted only later, from the event loop.
 */
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_filters.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

QFont chipFont(bool bold) {
  QFont font = Theme::font(TextRole::titleSmall);
  font.setBold(bold);
  return font;
}

// The name a stored group value stands for: its group's name, else the value itself (a group
// that is gone keeps filtering).
QString groupName(const TableCubit* tables, const QString& value) {
  if (tables) {
    // The value may be an id or a name, because the sheet stores the name of a group that has no
    // id. A stored "7" shows as "Terrace" if that is the name of group 7.
    for (const TableGroup& group : *tables->state().tableGroups) {
      if (group.id.value_or(QString()) == value || group.name.value_or(QString()) == value)
        return group.name.value_or(value);
    }
  }
  return value;
}

QString serviceTypeText(KdsServiceTypeFilter filter) {
  // Only two cases are told apart, so the value all would read as to-go; the bar asks only when
  // the filter is not all.
  return filter == KdsServiceTypeFilter::dineIn ? t().kds().kdsServiceTypeDineIn()
                                                : t().kds().kdsServiceTypeToGo();
}

QString priorityText(KdsPriorityFilter filter) {
  return filter == KdsPriorityFilter::priorityOnly ? t().kds().kdsPriorityFilterPriority()
                                                   : t().kds().kdsPriorityFilterWarning();
}

QString tableText(const QString& table) {
  // One reserved value stands for to-go among the table names; it is swapped for the translated
  // text, and any other name is shown unchanged.
  return table == QLatin1String(kKdsToGoTableFilter) ? t().kds().kdsServiceTypeToGo() : table;
}

}  // namespace

// ---- chip ------------------------------------------------------------------------------------

KdsFilterChipWidget::KdsFilterChipWidget(QString text, bool selected, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), text_(std::move(text)), selected_(selected), onTap_(std::move(onTap)) {
  setObjectName(u"kdsFilterChip"_s);
  setAccessibleName(text_);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  activateByKeyboard(this, [this] {
    if (onTap_) onTap_();
  });
}

QColor KdsFilterChipWidget::faceColor() const {
  return color(selected_ ? kSelectedFace : kFace);
}

QColor KdsFilterChipWidget::textColor() const {
  return color(selected_ ? kSelectedText : AppColors::text);
}

QSize KdsFilterChipWidget::sizeHint() const {
  // Measured in bold even when the chip is drawn in normal weight, so both states have the same
  // size and a selection does not push the neighbours. A text of 80 pixels with 16 of padding
  // gives 80 + 2 * 16 = 112.
  const QFontMetrics fm(chipFont(true));
  return {fm.horizontalAdvance(text_) + 2 * Scale::px(Scale::w(16)),
          std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(44)))};
}

void KdsFilterChipWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double border = selected_ ? 1.5 : 1;
  // A pen is centred on its path, so the outline is moved inward by half its width, 0.75 for the
  // selected 1.5, or its outer half would be cut off at the widget's edge.
  const QRectF face = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setPen(QPen(selected_ ? color(AppColors::primary) : color(kBorder), border));
  p.setBrush(faceColor());
  p.drawRoundedRect(face, Scale::r(20), Scale::r(20));
  p.setFont(chipFont(selected_));
  p.setPen(textColor());
  p.drawText(rect(), Qt::AlignCenter, text_);
}

void KdsFilterChipWidget::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes the chip the receiver of the release; an ignored press would go on
  // to the parent.
  event->accept();
}

void KdsFilterChipWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release inside the chip counts, so sliding off cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

// ---- the sheet -------------------------------------------------------------------------------

KDSFilterModal::KDSFilterModal(KdsFilterDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"kdsFilterModal"_s);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  fill->addWidget(scroll);
  body_ = new QWidget;
  scroll->setWidget(body_);
  column_ = new QVBoxLayout(body_);
  const int gap = Scale::px(Scale::w(16));
  column_->setContentsMargins(gap, gap, gap, gap);
  column_->setSpacing(gap);

  // config must be set: showTableFilterModal opens no sheet without it. Orders and tables are
  // optional, and each holder given leads to the same full rebuild.
  bindState(this, *deps_.config, [this](const KdsConfigState&) { rebuild(); });
  if (deps_.orders) bindState(this, *deps_.orders, [this](const KdsOrderState&) { rebuild(); });
  if (deps_.tables) bindState(this, *deps_.tables, [this](const TableState&) { rebuild(); });
}

// Adds a heading and its wrapped row of chips to the column, and notes the chips in sections_,
// which serves the lookups, the focus place and the Tab order.
void KDSFilterModal::addSection(
    const QString& title, std::vector<std::tuple<QString, bool, std::function<void()>>> chips) {
  auto* label = new ThemedLabel(title, TextRole::titleMedium, color(AppColors::text));
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  column_->addWidget(label);
  auto* host = new QWidget;
  auto* flow = new FlowLayout(host, Scale::px(Scale::w(8)));
  std::vector<KdsFilterChipWidget*> made;
  for (auto& [text, selected, onTap] : chips) {
    auto* chip = new KdsFilterChipWidget(text, selected, std::move(onTap));
    flow->addWidget(chip);
    made.push_back(chip);
  }
  column_->addWidget(host);
  // The key is the translated heading, so chips() and hasSection() must be asked with the same
  // text.
  sections_.emplace_back(title, std::move(made));
}

void KDSFilterModal::rebuild() {
  // Rebuilt whole on every change; the focused control is found again by its place.
  int focusedPlace = -1;
  std::vector<QWidget*> before;
  for (auto& [title, chips] : sections_)
    for (KdsFilterChipWidget* chip : chips) before.push_back(chip);
  // Places are counted as in the order list at the end: the switch is 0, chips follow from 1, the
  // reset button comes last. The two lists must agree or the focus lands elsewhere.
  if (switch_) before.insert(before.begin(), switch_);
  if (reset_) before.push_back(reset_);
  // Looked up before the old controls are hidden, since hiding a focused widget takes its focus
  // away.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i]->hasFocus()) focusedPlace = static_cast<int>(i);

  sections_.clear();
  switch_ = nullptr;
  reset_ = nullptr;
  while (QLayoutItem* item = column_->takeAt(0)) {
    // Deleting a layout item leaves its widget alive, so the widget is dealt with here. The
    // rebuild may run inside a tap handler of that very chip, so deletion waits for the event
    // loop, and hide() takes it off the screen now. The stretch at the end has no widget and only
    // its item goes.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }

  const KdsConfigState& s = deps_.config->state();
  // Handlers capture this shared pointer, not the sheet, so they keep the holder alive and do not
  // rely on the sheet.
  auto config = deps_.config;

  // Group by table.
  auto* card = new QWidget;
  card->setObjectName(u"kdsGroupByTableCard"_s);
  auto* cardRow = new QHBoxLayout(card);
  cardRow->setContentsMargins(0, 0, 0, 0);
  cardRow->setSpacing(Scale::px(Scale::w(12)));
  const int side = Scale::px(Scale::w(40));
  auto* badge = new QWidget;
  badge->setObjectName(u"kdsGroupByTableBadge"_s);
  badge->setFixedSize(side, side);
  badge->setAttribute(Qt::WA_StyledBackground);
  // The mask drops the alpha byte, and the width of six keeps leading zeros: 0xFF00A0B0 becomes
  // 00a0b0, where a bare a0b0 would not be the same colour. Half the side as radius makes the
  // square a circle.
  badge->setStyleSheet(u"#kdsGroupByTableBadge{background:#%1;border-radius:%2px;}"_s
                           .arg(AppColors::primary & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                           .arg(side / 2));
  auto* badgeFill = new QHBoxLayout(badge);
  badgeFill->setContentsMargins(0, 0, 0, 0);
  badgeFill->addWidget(new SvgIcon(u"assets/icons/ic_table.svg"_s,
                                   {.width = 22, .height = 22, .tint = QColor(Qt::white)}),
                       0, Qt::AlignCenter);
  cardRow->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title =
      new ThemedLabel(t().kds().kdsGroupByTable(), TextRole::titleMedium, color(AppColors::text));
  texts->addWidget(title);
  auto* description = new ThemedLabel(t().kds().kdsGroupByTableDescription(), TextRole::bodyMedium,
                                      color(AppColors::secondaryText));
  description->setWordWrap(true);
  texts->addWidget(description);
  cardRow->addLayout(texts, 1);
  // The value the switch passes is ignored; the holder flips its own, and the rebuild shows the
  // result.
  switch_ = new SwitchWidget(s.groupByTable, [config](bool) { config->toggleGroupByTable(); });
  switch_->setObjectName(u"kdsGroupByTableSwitch"_s);
  switch_->setAccessibleName(t().kds().kdsGroupByTable());
  cardRow->addWidget(switch_);
  column_->addWidget(card);

  using Chips = std::vector<std::tuple<QString, bool, std::function<void()>>>;
  const auto service = [config](KdsServiceTypeFilter f) {
    return [config, f] { config->setServiceTypeFilter(f); };
  };
  // Each chip compares the same single value, so choosing one clears the others; the all chip is
  // the one that lifts the filter.
  addSection(
      t().kds().kdsServiceTypeLabel(),
      Chips{{t().kds().kdsFilterAllChannels(), s.serviceTypeFilter == KdsServiceTypeFilter::all,
             service(KdsServiceTypeFilter::all)},
            {t().kds().kdsServiceTypeDineIn(), s.serviceTypeFilter == KdsServiceTypeFilter::dineIn,
             service(KdsServiceTypeFilter::dineIn)},
            {t().kds().kdsServiceTypeToGo(), s.serviceTypeFilter == KdsServiceTypeFilter::toGo,
             service(KdsServiceTypeFilter::toGo)}});

  const auto priority = [config](KdsPriorityFilter f) {
    return [config, f] { config->setPriorityFilter(f); };
  };
  addSection(t().kds().kdsPriorityAndWarningLabel(),
             Chips{{t().kds().kdsFilterAll(), s.priorityFilter == KdsPriorityFilter::all,
                    priority(KdsPriorityFilter::all)},
                   {t().kds().kdsPriorityFilterPriority(),
                    s.priorityFilter == KdsPriorityFilter::priorityOnly,
                    priority(KdsPriorityFilter::priorityOnly)},
                   {t().kds().kdsPriorityFilterWarning(),
                    s.priorityFilter == KdsPriorityFilter::warningOnly,
                    priority(KdsPriorityFilter::warningOnly)}});

  // Without a table holder the list is empty, and the whole section is then left out.
  const std::vector<TableGroup> groups =
      deps_.tables ? *deps_.tables->state().tableGroups : std::vector<TableGroup>{};
  if (!groups.empty()) {
    Chips chips{{t().kds().kdsFilterAllTableGroups(), !s.selectedTableGroupFilter,
                 [config] { config->selectTableGroupFilter(std::nullopt); }}};
    for (const TableGroup& group : groups) {
      const QString id = group.id.value_or(QString());
      const QString name = group.name.value_or(QString());
      // A stored value matches by id or by name. Blank ones are excluded, so a group lacking an id
      // or a name is not matched through the gap.
      const bool selected =
          s.selectedTableGroupFilter && ((!id.isEmpty() && *s.selectedTableGroupFilter == id) ||
                                         (!name.isEmpty() && *s.selectedTableGroupFilter == name));
      // The id is stored when there is one: group 7 named "Terrace" stores "7", the same group
      // without an id stores "Terrace".
      const QString value = id.isEmpty() ? name : id;
      chips.emplace_back(name, selected, [config, selected, value] {
        config->selectTableGroupFilter(selected ? std::nullopt : std::optional<QString>(value));
      });
    }
    addSection(t().kds().kdsTableGroupSectionLabel(), std::move(chips));
  }

  const KdsTableChoices choices =
      deps_.orders ? kdsTableChoices(*deps_.orders->state().orders) : KdsTableChoices{};
  Chips tables{{t().kds().kdsFilterAllTables(), !s.selectedTableFilter,
                [config] { config->selectTableFilter(std::nullopt); }}};
  // To-go gets a chip only when kdsTableChoices reports it; it is stored as the reserved value,
  // not as its translated text, so a change of language does not break the match.
  if (choices.hasToGo)
    tables.emplace_back(
        t().kds().kdsServiceTypeToGo(),
        s.selectedTableFilter == QString::fromLatin1(kKdsToGoTableFilter),
        [config] { config->selectTableFilter(QString::fromLatin1(kKdsToGoTableFilter)); });
  for (const QString& name : choices.tables) {
    const bool selected = s.selectedTableFilter == name;
    tables.emplace_back(name, selected, [config, selected, name] {
      config->selectTableFilter(selected ? std::nullopt : std::optional<QString>(name));
    });
  }
  addSection(t().kds().kdsIndividualTableFilterLabel(), std::move(tables));

  // Present only while something is filtered, so reset_ may be null and the number of controls may
  // differ from one rebuild to the next.
  if (s.anyFilterActive()) {
    auto* face = new QWidget;
    auto* faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(0, 0, 0, 0);
    faceRow->setSpacing(Scale::px(Scale::w(8)));
    faceRow->addStretch(1);
    faceRow->addWidget(new SvgIcon(u"assets/icons/ic_refresh.svg"_s,
                                   {.width = 20, .height = 20, .tint = color(AppColors::primary)}));
    auto* label = new ThemedLabel(t().kds().kdsResetAllFilters(), TextRole::titleMedium,
                                  color(AppColors::primary));
    faceRow->addWidget(label);
    faceRow->addStretch(1);
    ButtonOptions look;
    look.decoration =
        BoxDecoration{color(AppColors::primaryLight), color(AppColors::primary), 1, 8};
    auto* reset = new ButtonContainer(
        face, [config] { config->resetAllFilters(); }, look);
    reset->setText(label->text());
    reset->setObjectName(u"kdsResetAllFilters"_s);
    reset_ = reset;
    column_->addWidget(reset_);
  }
  column_->addStretch(1);

  // Reading order: the switch, every chip, "Reset all filters".
  std::vector<QWidget*> order{switch_};
  for (auto& [sectionTitle, chips] : sections_)
    for (KdsFilterChipWidget* chip : chips) order.push_back(chip);
  if (reset_) order.push_back(reset_);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  // -1 means the focus was not on these controls, and it is left where it is. Otherwise the place
  // is capped: with ten controls and focus on the reset button, place 9, resetting leaves nine, so
  // the last chip at 8 takes the focus.
  if (focusedPlace >= 0 && !order.empty())
    order[std::min<std::size_t>(focusedPlace, order.size() - 1)]->setFocus(Qt::TabFocusReason);
}

std::vector<KdsFilterChipWidget*> KDSFilterModal::chips(const QString& section) const {
  for (const auto& [title, made] : sections_)
    if (title == section) return made;
  return {};
}

bool KDSFilterModal::hasSection(const QString& section) const {
  return std::any_of(sections_.begin(), sections_.end(),
                     [&](const auto& entry) { return entry.first == section; });
}

// Compares the shown text; an unknown section or text gives null, and of two equal texts the first
// wins.
KdsFilterChipWidget* KDSFilterModal::chip(const QString& section, const QString& text) const {
  for (KdsFilterChipWidget* made : chips(section))
    if (made->text() == text) return made;
  return nullptr;
}

// ---- the active-filter bar -------------------------------------------------------------------

ActiveFilterSubHeaderBarWidget::ActiveFilterSubHeaderBarWidget(
    std::shared_ptr<KdsConfigCubit> config, std::shared_ptr<TableCubit> tables, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), tables_(std::move(tables)) {
  setObjectName(u"kdsActiveFilterBar"_s);
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(6)), pad, Scale::px(Scale::w(6)));
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(new SvgIcon(u"assets/icons/ic_kds_setting_filtering.svg"_s,
                             {.width = 20, .height = 20, .tint = color(AppColors::text)}));
  row->addWidget(new ThemedLabel(t().kds().kdsActiveFilterLabel(), TextRole::titleSmall,
                                 color(AppColors::text)));
  auto* pillHost = new QWidget;
  pills_ = new QHBoxLayout(pillHost);
  pills_->setContentsMargins(0, 0, 0, 0);
  pills_->setSpacing(Scale::px(Scale::w(8)));
  auto* scroll = new TransparentScrollArea(pillHost);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setFocusPolicy(Qt::NoFocus);
  // Fixed, so the strip keeps its height however many pills there are; the pills scroll sideways
  // instead of wrapping.
  scroll->setFixedHeight(std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(40))) + 4);
  row->addWidget(scroll, 1);
  auto* link = new ThemedLabel(t().kds().kdsClearAllFilters(), TextRole::titleSmall,
                               color(AppColors::primary));
  QFont font = link->font();
  font.setBold(true);
  font.setUnderline(true);
  link->setFont(font);
  auto config_ref = config_;
  auto* tap = new InkwellWidget(link, [config_ref] { config_ref->resetAllFilters(); });
  tap->setObjectName(u"kdsClearAllFilters"_s);
  tap->setAccessibleName(link->text());
  activateByKeyboard(tap, [config_ref] { config_ref->resetAllFilters(); });
  // Made once and kept, unlike the pills, so each rebuild must link the last pill to it again.
  clearAll_ = tap;
  row->addWidget(clearAll_);

  bindState(this, *config_, [this](const KdsConfigState&) { rebuild(); });
  if (tables_) bindState(this, *tables_, [this](const TableState&) { rebuild(); });
}

void ActiveFilterSubHeaderBarWidget::rebuild() {
  cancels_.clear();
  while (QLayoutItem* item = pills_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const KdsConfigState& s = config_->state();
  setVisible(s.anyFilterActive());
  // The old pills are already gone here, so a hidden bar keeps none, and pillTexts() is empty.
  if (!s.anyFilterActive()) return;
  auto config = config_;
  // Each pill pairs its text with the step that lifts that one filter and leaves the others. The
  // order of the checks is the order on screen.
  std::vector<std::pair<QString, std::function<void()>>> pills;
  if (s.serviceTypeFilter != KdsServiceTypeFilter::all)
    pills.emplace_back(serviceTypeText(s.serviceTypeFilter),
                       [config] { config->setServiceTypeFilter(KdsServiceTypeFilter::all); });
  if (s.priorityFilter != KdsPriorityFilter::all)
    pills.emplace_back(priorityText(s.priorityFilter),
                       [config] { config->setPriorityFilter(KdsPriorityFilter::all); });
  if (s.selectedTableGroupFilter)
    pills.emplace_back(groupName(tables_.get(), *s.selectedTableGroupFilter),
                       [config] { config->selectTableGroupFilter(std::nullopt); });
  if (s.selectedTableFilter)
    pills.emplace_back(tableText(*s.selectedTableFilter),
                       [config] { config->selectTableFilter(std::nullopt); });
  // A toggle is enough to turn grouping off, since this pill is listed only while it is on.
  if (s.groupByTable)
    pills.emplace_back(t().kds().kdsGroupByTable(), [config] { config->toggleGroupByTable(); });

  QWidget* previous = nullptr;
  for (auto& [text, onCancel] : pills) {
    auto* pill = new QWidget;
    pill->setObjectName(u"kdsActiveFilterPill"_s);
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(
        u"#kdsActiveFilterPill{background:white;border:1px solid #%1;"
        "border-radius:%2px;}"_s.arg(AppColors::primary & 0xFFFFFF, 6, 16, QLatin1Char('0'))
            .arg(Scale::px(Scale::r(16))));
    auto* line = new QHBoxLayout(pill);
    line->setContentsMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(4)), 0);
    line->setSpacing(Scale::px(Scale::w(4)));
    auto* label =
        new ThemedLabel(text, TextRole::titleSmall, color(KdsFilterChipWidget::kSelectedText));
    label->setObjectName(u"kdsActiveFilterPillText"_s);
    line->addWidget(label);
    auto* icon = new SvgIcon(u"assets/icons/ic_close.svg"_s,
                             {.width = 16, .height = 16, .tint = color(AppColors::text)});
    // onCancel is copied, not moved, because the keyboard handler below needs it too.
    auto* cancel = new InkwellWidget(icon, onCancel);
    cancel->setObjectName(u"kdsActiveFilterPillCancel"_s);
    cancel->setAccessibleName(text);
    const int side = Theme::kMinTouchTarget;
    cancel->setFixedSize(side, side);
    activateByKeyboard(cancel, onCancel);
    line->addWidget(cancel);
    pills_->addWidget(pill);
    cancels_.emplace_back(text, cancel);
    // Only the cancel buttons are linked: each follows the previous one, and the last leads to the
    // link that clears all.
    if (previous) QWidget::setTabOrder(previous, cancel);
    previous = cancel;
  }
  pills_->addStretch(1);
  if (previous) QWidget::setTabOrder(previous, clearAll_);
}

QStringList ActiveFilterSubHeaderBarWidget::pillTexts() const {
  QStringList texts;
  for (const auto& [text, cancel] : cancels_) texts << text;
  return texts;
}

QWidget* ActiveFilterSubHeaderBarWidget::pillCancel(const QString& text) const {
  for (const auto& [pillText, cancel] : cancels_)
    if (pillText == text) return cancel;
  return nullptr;
}

void ActiveFilterSubHeaderBarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // fromRgba keeps the alpha of kFace; the one-pixel line is drawn after it, at height() - 1, so
  // it lies on top along the bottom edge.
  p.fillRect(rect(), QColor::fromRgba(kFace));
  p.fillRect(QRect(0, height() - 1, width(), 1), color(0xFFD3D6D9));
}

namespace KdsModal {

QCoro::Task<> showTableFilterModal(QWidget* context, KdsFilterDeps deps) {
  if (!deps.config) co_return;
  SheetOptions options;
  options.title = t().kds().kdsFilterAndGroupTitle();
  // The sheet's result is not used: every tap has already reached the holder, so closing has
  // nothing to save.
  co_await BaseBottomSheet::show<bool>(context, new KDSFilterModal(std::move(deps)), options);
}

}  // namespace KdsModal

}  // namespace zelmora

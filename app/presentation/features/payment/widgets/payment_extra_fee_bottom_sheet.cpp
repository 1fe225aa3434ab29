/*
 * Shows the fees of an ExtraFeeBloc as a grid of tiles and hands the ticked ids to the host on
 * Confirm. The first load is asked for once the sheet has been laid out. From then on a tap adds a
 * toggle event, and the bloc's new state comes back through one of two bindings: a change of fees
 * or status rebuilds the grid in render, a change of the selection only restyles the present
 * tiles. That restyling pairs tiles with fees by position, so the grid must keep the order of the
 * bloc's list.
 */
#include "app/presentation/features/payment/widgets/payment_extra_fee_bottom_sheet.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/presentation/common/extra_fee/extra_fee_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/extra_fee_item_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ExtraFeeItemShimmer::ExtraFeeItemShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"extraFeeItemShimmer"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new basekit::Skeleton(Scale::px(Scale::w(kHeight)), std::nullopt,
                                    Scale::px(Scale::r(kRadius)));
  layout->addWidget(bar);
  // Fixed to the bar's own height, so a taller grid row can't stretch the placeholder.
  setFixedHeight(bar->sizeHint().height());
}

PaymentExtraFeeBottomSheet::PaymentExtraFeeBottomSheet(std::shared_ptr<ExtraFeeBloc> bloc,
                                                       OnConfirm onConfirm, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)), onConfirm_(std::move(onConfirm)) {
  setObjectName(u"paymentExtraFeeBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, 0, pad, 0);
  column->setSpacing(0);
  content_ = std::make_unique<SheetContent>(column);

  ConfirmationButtonGroupOptions options;
  options.padding = QMargins(0, Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)));
  buttons_ = new ConfirmationButtonGroupWidget(
      [this] {
        // The ids are read from the bloc at the tap, so they include the latest toggles, and the
        // host receives them as they stand in the state.
        if (onConfirm_) onConfirm_(bloc_->state().selectedExtraFees);
      },
      options);
  buttons_->setObjectName(u"extraFeeButtons"_s);
  column->addWidget(buttons_);

  // The list is built anew only when the fees or their loading change; a toggle restyles the
  // tiles in place, so the focus stays on the tile that was toggled.
  bindSlice(
      this, *bloc_, [](const ExtraFeeState& s) { return std::pair(s.extraFees, s.status); },
      [this](const std::pair<SharedList<ExtraFee>, ExtraFeeStatus>&) { render(); });
  bindSlice(
      this, *bloc_, [](const ExtraFeeState& s) { return s.selectedExtraFees; },
      [this](const std::vector<QString>&) {
        const ExtraFeeState& s = bloc_->state();
        const auto& fees = *s.extraFees;
        const auto tiles = this->tiles();
        // Tile i shows fee i, as render adds them in list order. Stopping at the shorter list
        // covers the times when they differ, such as while the placeholders stand in and there are
        // no tiles at all.
        for (size_t i = 0; i < tiles.size() && i < fees.size(); ++i) {
          const ExtraFee& fee = fees[i];
          const bool selected =
              fee.id && std::find(s.selectedExtraFees.begin(), s.selectedExtraFees.end(),
                                  *fee.id) != s.selectedExtraFees.end();
          // Taken over from the tile, since render worked it out from the order; a required tile
          // stays ticked whatever the selection says.
          const bool required = tiles[i]->required();
          tiles[i]->setState(fee, selected || required, required, color(AppColors::fieldFill));
        }
      });
  // The sheet may be destroyed before its first layout; the guarded pointer then turns the call
  // into a no-op.
  QPointer<PaymentExtraFeeBottomSheet> self(this);
  afterFirstLayout(this, [self] {
    if (self) self->bloc_->add(GetExtraFeesEvent{});
  });
}

// Defined here and not in the header, where SheetContent is only declared: the unique_ptr needs
// the complete type to delete it.
PaymentExtraFeeBottomSheet::~PaymentExtraFeeBottomSheet() = default;

std::vector<ExtraFeeItemWidget*> PaymentExtraFeeBottomSheet::tiles() const {
  std::vector<ExtraFeeItemWidget*> found;
  // Finds the tiles by object name at any depth, so render must give each one this name. A tile
  // that was never marked has no "retired" property, which reads as false.
  for (auto* tile : findChildren<ExtraFeeItemWidget*>(u"paymentExtraFeeTile"_s))
    if (!tile->property("retired").toBool()) found.push_back(tile);
  return found;
}

// The old tiles are marked before any new one is added. Done later, the marking would also hit the
// new tiles, and tiles() would come back empty.
void PaymentExtraFeeBottomSheet::render() {
  const ExtraFeeState& s = bloc_->state();
  // The tiles of the list being retired may still be found until they are deleted.
  for (auto* old : tiles()) old->setProperty("retired", true);
  QVBoxLayout* column = content_->begin(u"extraFeeContent"_s);
  const std::vector<ExtraFee>& fees = *s.extraFees;
  // The load starts after the first layout: until then the sheet shows it loading already.
  if (s.status == ExtraFeeStatus::loading || s.status == ExtraFeeStatus::initial) {
    QGridLayout* grid = sheetTileGrid();
    for (int i = 0; i < 5; ++i) addSheetTile(grid, new ExtraFeeItemShimmer);
    closeSheetGrid(grid);
    column->addLayout(grid);
  } else if (fees.empty()) {
    column->addWidget(sheetEmptyPicture(u"extraFeeEmpty"_s));
  } else {
    QGridLayout* grid = sheetTileGrid();
    for (const ExtraFee& fee : fees) {
      // A fee without an id can't match the selection, so it shows ticked only when it is
      // required.
      const bool selected =
          fee.id && std::find(s.selectedExtraFees.begin(), s.selectedExtraFees.end(), *fee.id) !=
                        s.selectedExtraFees.end();
      const bool required = fee.isRequired(s.toGo, s.orderContext);
      // The id is captured by value, so a later tap doesn't depend on the list this loop runs
      // over.
      auto* tile = new ExtraFeeItemWidget(
          fee, selected || required, required, [this, id = fee.id] { onSelectExtraFee(id); },
          color(AppColors::fieldFill));
      tile->setObjectName(u"paymentExtraFeeTile"_s);
      addSheetTile(grid, tile);
    }
    closeSheetGrid(grid);
    column->addLayout(grid);
  }
  // Takes up the height left over, so a short grid stays at the top.
  column->addStretch(1);
  content_->finish();
}

// Changes no tile itself: the tick follows when the bloc's selection changes. A fee without an id
// can't be toggled.
void PaymentExtraFeeBottomSheet::onSelectExtraFee(const std::optional<QString>& id) {
  if (!id) return;
  bloc_->add(ToggleExtraFeeEvent{*id});
}

}  // namespace zelmora

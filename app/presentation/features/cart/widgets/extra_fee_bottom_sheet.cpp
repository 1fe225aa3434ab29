/*
 * Lists the cart's extra fees as a grid of tiles under a heading with their count. After the first
 * layout the sheet asks the cart to load the fees, and changes in the fee list or its loading
 * status bring render() back to rebuild the content as placeholders, tiles or an empty picture.
 * Each tile receives the shared dependencies, the to-go choice and the order context.
 */
#include "app/presentation/features/cart/widgets/extra_fee_bottom_sheet.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"
#include "app/presentation/features/cart/widgets/extra_fee_item_entry.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ExtraFeeBottomSheet::~ExtraFeeBottomSheet() = default;

ExtraFeeBottomSheet::ExtraFeeBottomSheet(CartViewDeps deps, std::optional<bool> toGo,
                                         std::optional<OrderContext> orderContext, QWidget* parent)
    : ScreenBase(parent),
      deps_(std::move(deps)),
      toGo_(toGo),
      orderContext_(std::move(orderContext)) {
  setObjectName(u"extraFeeBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, 0, pad, pad);
  content_ = std::make_unique<SheetContent>(column);
  // Without a cart nothing is bound or requested, so render() is never reached and can use
  // deps_.cart unchecked.
  if (!deps_.cart) return;

  // The tiles follow the cart themselves: the list is rebuilt only when the fees or their
  // loading change.
  bindSlice(
      this, *deps_.cart,
      [](const CartState& s) { return std::pair(s.extraFees, s.statusExtraFee); },
      [this](const std::pair<SharedList<ExtraFee>, CartStatus>&) { render(); });
  // The request runs later, when the sheet may already be gone, hence the guarded pointer.
  QPointer<ExtraFeeBottomSheet> self(this);
  afterFirstLayout(this, [self] {
    if (self && self->deps_.cart) self->deps_.cart->add(CartGetExtraFeesEvent{});
  });
}

void ExtraFeeBottomSheet::render() {
  const CartState& s = deps_.cart->state();
  const bool loading = s.statusExtraFee == CartStatus::loading;
  const std::vector<ExtraFee>& fees = *s.extraFees;

  // begin() and the finish() at the end bracket each rebuild; the widgets in between go into the
  // column returned here.
  QVBoxLayout* column = content_->begin(u"extraFeeContent"_s);
  auto* heading =
      new ThemedLabel(t().main().extraFeeCount({.value = static_cast<long long>(fees.size())}),
                      TextRole::titleMedium);
  heading->setObjectName(u"extraFeeHeading"_s);
  column->addWidget(heading);
  // Loading is tested first, so a reload shows placeholders even when fees are already present,
  // and the empty picture appears only once loading is over and the list is still empty.
  if (loading || !fees.empty()) {
    QGridLayout* grid = sheetTileGrid();
    if (loading) {
      // Five is only a placeholder count and does not depend on how many fees arrive.
      for (int i = 0; i < 5; ++i) addSheetTile(grid, new DiscountItemShimmer);
    } else {
      for (const ExtraFee& fee : fees)
        addSheetTile(grid, new ExtraFeeItemEntry(deps_, fee, toGo_, orderContext_));
    }
    column->addLayout(grid);
  } else {
    column->addWidget(sheetEmptyPicture(u"extraFeeEmpty"_s));
  }
  content_->finish();
}

}  // namespace zelmora

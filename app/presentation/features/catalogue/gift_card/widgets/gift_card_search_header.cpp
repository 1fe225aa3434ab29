/*
 * Builds one styled text field and turns its edits into filter events for the bloc. Each edit is
 * trimmed and handed to the debouncer under one fixed key, so a burst of typing ends in a single
 * event that carries the last text.
 */
#include "app/presentation/features/catalogue/gift_card/widgets/gift_card_search_header.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <utility>

#include "app/common/utils/keyed_timers.h"
#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

using namespace Qt::StringLiterals;

GiftCardSearchHeader::GiftCardSearchHeader(std::shared_ptr<GiftCardBloc> giftCards,
                                           std::shared_ptr<KeyedDebouncer> debouncer,
                                           QWidget* parent)
    : QWidget(parent), giftCards_(std::move(giftCards)), debouncer_(std::move(debouncer)) {
  setObjectName(u"giftCardSearchHeader"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  CustomTextFormField::Options options;
  options.showSearchIcon = true;
  options.fillColor = color(AppColors::fieldFill);
  // No outline at rest; the keyboard's focus still shows.
  options.border = InputBorder{color(AppColors::fieldFill), 1, 12};
  // Copied from `border`, so it has to come after that assignment.
  options.enabledBorder = options.border;
  options.focusedBorder = InputBorder{color(AppColors::focusFrame), 2, 12};
  options.onChanged = [this](const QString& text) {
    const QString trimmed = text.trimmed();
    std::weak_ptr<GiftCardBloc> weak = giftCards_;
    // The debouncer can outlive this widget, so the delayed call does not capture `this`: it
    // carries the trimmed text and a weak pointer, and does nothing once the bloc is gone.
    debouncer_->debounce(u"gift-cards-filter"_s, kDelay, [weak, trimmed] {
      if (auto bloc = weak.lock()) bloc->add(SetGiftCardFilterEvent{trimmed});
    });
  };
  // The options are moved from here, so every setting has to be made above.
  field_ = new CustomTextFormField(std::move(options), this);
  field_->input()->setObjectName(u"mobileGiftCardSearchInput"_s);
  field_->setFixedHeight(Scale::px(Scale::w(44)));
  column->addWidget(field_);
}

QLineEdit* GiftCardSearchHeader::input() const {
  return field_->input();
}

}  // namespace zelmora

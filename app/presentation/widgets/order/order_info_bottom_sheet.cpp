/*
 * Shows the amounts of an order and its note in a bottom sheet with one button to close it. The
 * static show() builds the widget from Params, hands it to BaseBottomSheet and waits until the
 * sheet is gone. The constructor formats the amounts as they come and computes no total, so the
 * caller must pass figures that agree with each other. Later changes to the order do not reach an
 * open sheet, because Params is taken by value.
 */
#include "app/presentation/widgets/order/order_info_bottom_sheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

#include <QtWidgets/QVBoxLayout>
#include "app/presentation/kit/layout_pieces.h"

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_money_rows.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kNoteBorder = 0xFFD3D6D9;

}  // namespace

OrderInfoBottomSheet::OrderInfoBottomSheet(Params params, QWidget* parent) : QWidget(parent) {
  setObjectName(u"orderInfoSheet"_s);
  const bool small = kitIsSmallDevice();
  const auto& texts = t().common();
  // One size for the row labels and the note's title, 14 on a small device and 18 otherwise, so
  // that they line up as one list.
  const double size = small ? 14 : 18;
  const QColor grey = color(AppColors::secondaryText);
  auto* outer = new QVBoxLayout(this);
  if (small)
    outer->setContentsMargins(16, 0, 16, 0);
  else
    outer->setContentsMargins(24, 0, 24, 12);
  outer->setSpacing(0);

  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(24)));
  customer_ = new MoneyRow(texts.customer(), params.customer,
                           {.icon = u"assets/icons/member.svg"_s, .fontSize = size});
  customer_->setObjectName(u"customerRow"_s);
  extraFee_ = new MoneyRow(texts.extraFee(), formatCurrency(params.extraFee),
                           {.icon = u"assets/icons/ic_extra_fee.svg"_s, .fontSize = size});
  extraFee_->setObjectName(u"extraFeeRow"_s);
  // The order's discount: the lines' own discounts are in the subtotal already, so counting them
  // again here would leave rows that do not add up to the total.
  discount_ = new MoneyRow(texts.discount(), negatedMoney(params.discountAmount),
                           {.icon = u"assets/icons/ic_discount.svg"_s,
                            .amountColor = color(AppColors::success),
                            .fontSize = size});
  discount_->setObjectName(u"discountRow"_s);
  subTotal_ = new MoneyRow(texts.subTotal(), formatCurrency(params.subTotal),
                           {.labelColor = grey, .fontSize = size});
  subTotal_->setObjectName(u"subTotalRow"_s);
  // taxIncluded changes only the label. The amount is shown either way, and no other row is
  // adjusted for it.
  tax_ = new MoneyRow(params.taxIncluded ? texts.taxIncluded() : texts.taxAmount(),
                      formatCurrency(params.taxAmount), {.labelColor = grey, .fontSize = size});
  tax_->setObjectName(u"taxRow"_s);
  total_ = new MoneyRow(
      texts.totalAmount(), formatCurrency(params.totalAmount),
      {.labelColor = grey, .amountRole = small ? TextRole::displayMedium : TextRole::displayLarge});
  // The total row sets no fontSize, so that its amount can keep the display role chosen above; its
  // label is then brought to the size of the other rows here.
  total_->label()->setDesignSize(size);
  total_->setObjectName(u"totalRow"_s);
  // The order of this list is the order on screen, whatever the order of creation.
  for (auto* row : {customer_, extraFee_, discount_, subTotal_, tax_, total_})
    column->addWidget(row);

  auto* noteBox =
      new RoundedBox({.fill = Qt::transparent, .radius = 12, .border = color(kNoteBorder)});
  noteBox->setObjectName(u"infoNoteBox"_s);
  noteBox_ = noteBox;
  auto* noteColumn = new QVBoxLayout(noteBox);
  noteColumn->setContentsMargins(12, 12, 12, 12);
  noteColumn->setSpacing(Scale::px(Scale::w(12)));
  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(4)));
  header->addWidget(new SvgIcon(u"assets/icons/note.svg"_s, {.width = 20, .height = 20}));
  auto* noteTitle = new ThemedLabel(texts.note(), TextRole::titleMedium);
  noteTitle->setDesignSize(size);
  header->addWidget(noteTitle, 1);
  noteColumn->addLayout(header);
  // The note gets its box even when empty, so noteText() can be called for every sheet and then
  // returns an empty string.
  note_ = new ThemedLabel(params.note, TextRole::bodyLarge, grey);
  note_->setObjectName(u"infoNote"_s);
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  note_->setDesignSize(small ? 14 : 16);
  note_->setContentsMargins(12, 0, 12, 0);
  noteColumn->addWidget(note_);
  column->addWidget(noteBox);
  // Takes up the spare height when the content is shorter than the sheet, keeping the rows and the
  // note box together at the top.
  column->addStretch(1);

  auto* scroller = new TransparentScrollArea(list);
  // Only the list scrolls. The confirm button is added to the outer layout below it and stays in
  // view however long the note is.
  outer->addWidget(scroller, 1);
  outer->addSpacing(Scale::px(Scale::w(16)));
  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  confirm_ = new ButtonContainer(
      texts.confirm(),
      [this] {
        // The navigator is looked up at the tap, when the widget already sits in its sheet, and a
        // null result makes the tap do nothing. No value is passed to pop(), as confirming only
        // closes the sheet.
        if (auto* navigator = Navigator::of(this)) navigator->pop();
      },
      options);
  confirm_->setObjectName(u"infoConfirm"_s);
  outer->addWidget(confirm_);
}

QString OrderInfoBottomSheet::noteText() const {
  return note_->text();
}

QCoro::Task<> OrderInfoBottomSheet::show(QWidget* context, Params params) {
  SheetOptions options;
  options.title = t().main().information();
  options.allowBottomInset = false;
  auto* sheet = new OrderInfoBottomSheet(std::move(params));
  // The awaited result is dropped, so a caller learns that the sheet has closed but not how.
  co_await BaseBottomSheet::show<bool>(context, sheet, std::move(options));
}

}  // namespace zelmora

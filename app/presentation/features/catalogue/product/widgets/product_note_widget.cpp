/*
 * Builds a titled, wrapping text field seeded once from the bloc's state. From then on data flows
 * one way: each change in the field becomes an EditNoteEvent on the bloc, and nothing here listens
 * to the bloc's state. A language change renews the title's text alone.
 */
#include "app/presentation/features/catalogue/product/widgets/product_note_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_view_parts.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ProductNoteWidget::ProductNoteWidget(std::shared_ptr<ProductDetailBloc> bloc, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"productNote"_s);
  title_ = new ThemedLabel(kitText("common.note"), TextRole::titleMedium, color(AppColors::text));
  title_->setObjectName(u"productNoteTitle"_s);
  CustomTextFormField::Options options;
  // A stored note longer than kMaxLength is cut for display, so the field starts within its own
  // limit.
  options.initialText = bloc->state().note.left(kMaxLength);
  options.hintText = kitText("common.noteHint");
  options.maxLength = kMaxLength;
  options.wraps = true;
  options.fillColor = QColor(Qt::white);
  // The callback lives in the field, so it holds the bloc weakly and doesn't prolong its life;
  // once the bloc is gone, a change is dropped.
  std::weak_ptr<ProductDetailBloc> weak = bloc;
  options.onChanged = [weak](const QString& text) {
    if (auto alive = weak.lock()) alive->add(EditNoteEvent{text});
  };
  field_ = new CustomTextFormField(std::move(options));
  field_->setObjectName(u"productNoteField"_s);
  if (QWidget* editor = field_->editor()) {
    editor->setObjectName(u"productNoteInput"_s);
    if (auto* wrapped = field_->wrappingInput()) {
      // The document margin counts twice, for top and bottom. With a margin of 4 the frame is 2 *
      // 4 + 4 = 12, so a line spacing of 20 caps the height at 20 * 3 + 12 = 72.
      const int frame = 2 * static_cast<int>(wrapped->document()->documentMargin()) + 4;
      wrapped->setMaximumHeight(wrapped->fontMetrics().lineSpacing() * kMaxLines + frame);
    }
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap(8));
  column->addWidget(title_);
  column->addWidget(field_);
}

void ProductNoteWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) title_->setText(kitText("common.note"));
}

}  // namespace zelmora

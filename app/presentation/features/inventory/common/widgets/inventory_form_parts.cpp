/*
 * Builds the common pieces of the inventory forms: the sheet header and options, the side panel's
 * width and closing focus, and the field checks tied to a submit. In the checks, validate() raises
 * a flag, and the validators made by rule() read it to choose between running their rule and
 * replaying the stored result.
 */
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"

#include <algorithm>

#include "app/common/di/app_handler.h"

#include <QtWidgets/QBoxLayout>

#include "app/basekit/form_state.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QValidator::State TypedLengthLimit::validate(QString& input, int&) const {
  // Invalid makes a line edit refuse the change: with a limit of 10, a text of ten characters is
  // Acceptable and the eleventh character is turned away.
  return input.size() <= max_ ? Acceptable : Invalid;
}

ThemedLabel* addInventorySheetHeader(QVBoxLayout* column, const QString& titleName) {
  auto* handle = new RoundedFace(color(AppColors::switchTrackOff), 2);
  handle->setObjectName(u"dragHandle"_s);
  handle->setFixedSize(Scale::px(Scale::w(40)), 4);
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* title = new ThemedLabel({}, TextRole::titleLarge);
  title->setObjectName(titleName);
  column->addWidget(title);
  return title;
}

SheetOptions inventoryFormSheetOptions(const QString& name, std::optional<double> maxHeight) {
  SheetOptions options;
  BoxConstraints limits = BaseBottomSheet::constraintsFor(options);
  limits.minHeight = 0;
  if (maxHeight) limits.maxHeight = *maxHeight;
  options.boxConstraints = limits;
  options.routeSettings = RouteSettings{name};
  return options;
}

SubmitChecks::Validator SubmitChecks::rule(QString key, Rule rule) {
  return [this, key = std::move(key), rule = std::move(rule)](const std::optional<QString>& value) {
    if (!checking_) {
      auto found = shown_.find(key);
      return found == shown_.end() ? std::optional<QString>() : found->second;
    }
    // A pass is stored too, as an empty optional: it replaces the old message, and shown() is then
    // true for the key although there is nothing to show.
    return shown_[key] = rule(value.value_or(QString()));
  };
}

bool SubmitChecks::validate(FormState& form) {
  checking_ = true;
  const bool valid = form.validate();
  checking_ = false;
  return valid;
}

int inventorySidePanelWidth(int windowWidth, double designWidth) {
  if (!AppHandler::instance().isSmallDevice())
    return std::min(windowWidth, Scale::px(Scale::w(designWidth)));
  const int margin = Scale::px(Scale::w(16));
  // With a 16 px margin, a 400 px window gives min(352, 384) = 352. The margin decides only below
  // about 133 px, and the zero floor stops a negative width.
  return std::max(0, std::min(qRound(windowWidth * 0.88), windowWidth - margin));
}

void returnSidePanelFocus(QWidget* opener, QWidget* fallback) {
  QWidget* to =
      AppHandler::instance().isSmallDevice() && opener && opener->isVisible() ? opener : fallback;
  if (to) to->setFocus(Qt::OtherFocusReason);
}

}  // namespace zelmora

/*
 * Builds one centred row from a mark and a message, and fetches the message again whenever the
 * application language changes, so the banner keeps up without being rebuilt.
 */
#include "app/presentation/widgets/connection_banner/connection_banner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>

#include "app/i18n/app_locale.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ConnectionBanner::ConnectionBanner(const QString& objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  auto* row = new QHBoxLayout(this);
  // Equal stretches at both ends of the row keep the mark and the text centred.
  row->addStretch();
  // Themed labels: they scale with the window and use the theme's readable orange.
  auto* mark =
      new ThemedLabel(u"\u24D8"_s, TextRole::titleSmall, color(AppColors::destructive), this);
  text_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::destructive), this);
  text_->setObjectName(objectName + u"Text"_s);
  row->addWidget(mark);
  row->addSpacing(8);
  row->addWidget(text_);
  row->addStretch();
  // Needs text_, which was created empty and gets its first wording here.
  retranslate();
}

void ConnectionBanner::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

void ConnectionBanner::retranslate() {
  text_->setText(t().common().noInternet());
}

}  // namespace zelmora

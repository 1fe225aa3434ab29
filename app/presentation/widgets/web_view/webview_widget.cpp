/*
 * Shows one page by stacking an empty box, the browser view and an error panel, with a spinner
 * floating above them. The first show queues create(), which makes the handler and starts the
 * load. From then on the handler's pageStateChanged drives render(), which picks the layer, and
 * the Retry button feeds back into the same path through reload(). Until create() has run,
 * handler_ is null.
 */
#include "app/presentation/widgets/web_view/webview_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::webview {

WebviewWidget::WebviewWidget(QUrl url, std::function<void(WebviewHandler*)> onCreated,
                             WebviewOptions options, QWidget* parent)
    : QWidget(parent),
      url_(std::move(url)),
      onCreated_(std::move(onCreated)),
      options_(std::move(options)) {
  setObjectName(u"webviewWidget"_s);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  empty_ = new QWidget(this);
  stack_->addWidget(empty_);

  error_ = new QWidget(this);
  error_->setObjectName(u"webviewError"_s);
  auto* column = new QVBoxLayout(error_);
  column->setAlignment(Qt::AlignCenter);
  errorText_ =
      new ThemedLabel(QString(), TextRole::bodyLarge, color(AppColors::secondaryText), error_);
  errorText_->setObjectName(u"webviewErrorText"_s);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  column->addWidget(errorText_, 0, Qt::AlignHCenter);
  column->addSpacing(Scale::px(Scale::w(24)));
  retry_ = new ButtonContainer(
      QString(),
      [this] {
        if (handler_) handler_->reload();
      },
      {.width = 200}, error_);
  retry_->setObjectName(u"webviewRetry"_s);
  column->addWidget(retry_, 0, Qt::AlignHCenter);
  stack_->addWidget(error_);

  // A child of the widget but not of the stack, so no layout places it; render() and resizeEvent()
  // centre it by hand.
  spinner_ = new CircleSpinner(color(AppColors::primary), 40, 1200, this);
  spinner_->setObjectName(u"webviewLoading"_s);
  spinner_->hide();
  retranslate();
}

WebviewWidget::~WebviewWidget() {
  // The page and its view go before the rest of the widget.
  delete handler_;
}

void WebviewWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (scheduled_) return;
  scheduled_ = true;
  // After the first frame, and only while the widget still exists.
  QTimer::singleShot(0, this, [this] { create(); });
}

// The order matters: connecting and calling onCreated_ before loadUrl() lets this widget and the
// owner catch changes made during the load call itself.
void WebviewWidget::create() {
  if (handler_) return;
  auto* handler = new DesktopWebviewHandler(options_);
  handler_ = handler;
  stack_->insertWidget(1, handler->view());
  connect(handler, &WebviewHandler::pageStateChanged, this, [this](PageState s) { render(s); });
  if (onCreated_) onCreated_(handler);
  handler->loadUrl(url_);
  // Draws the current state once, even if loadUrl() emitted no signal.
  render(handler->pageState());
}

void WebviewWidget::render(PageState state) {
  if (!handler_) return;
  const bool broken = state == PageState::failed || state == PageState::refused;
  stack_->setCurrentWidget(broken ? error_ : handler_->view());
  spinner_->setVisible(state == PageState::loading);
  // The view joined the widget after the spinner and would cover it, hence raise(). A 40-pixel
  // spinner in an 800-pixel width lands at x = 380.
  if (spinner_->isVisible()) {
    spinner_->raise();
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  }
}

void WebviewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void WebviewWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) retranslate();
}

// Also called at the end of the constructor, so both texts have one source for the first language
// and for later changes.
void WebviewWidget::retranslate() {
  errorText_->setText(kitText("common.networkFailed"));
  retry_->setText(kitText("common.retry"));
  retry_->label()->setText(kitText("common.retry"));
}

}  // namespace zelmora::webview

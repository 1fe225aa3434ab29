#pragma once

// Hosts one portal page (invoice, payout form, sales report). An empty box until its first
// frame is laid out; then it makes the handler, gives it to `onCreated` and loads `url` once
// (a later change of the address does not reload). While the page loads a spinner lies over
// it; a page that cannot be loaded, or an address the host does not load, shows the error
// state with a Retry button.

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>
#include <functional>

#include "app/presentation/widgets/web_view/desktop_webview_handler.h"

class QStackedLayout;

namespace zelmora {
class ButtonContainer;
class CircleSpinner;
class ThemedLabel;
}  // namespace zelmora

namespace zelmora::webview {

class WebviewWidget : public QWidget {
  Q_OBJECT

 public:
  WebviewWidget(QUrl url, std::function<void(WebviewHandler*)> onCreated,
                WebviewOptions options = {}, QWidget* parent = nullptr);
  ~WebviewWidget() override;

  WebviewHandler* handler() const { return handler_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void create();
  void render(PageState state);
  void retranslate();

  QUrl url_;
  std::function<void(WebviewHandler*)> onCreated_;
  WebviewOptions options_;
  WebviewHandler* handler_ = nullptr;
  bool scheduled_ = false;
  QStackedLayout* stack_;
  QWidget* empty_;
  QWidget* error_;
  ThemedLabel* errorText_;
  ButtonContainer* retry_;
  CircleSpinner* spinner_;
};

}  // namespace zelmora::webview

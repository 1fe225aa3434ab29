#pragma once

// The application's "no connection" banner: an information mark and the text in the theme's
// readable orange, centred on one row. The root shows it while the shop's server is out of
// reach; the kitchen and serving screens while their realtime link is down.

#include <QtWidgets/QWidget>

namespace zelmora {

class ThemedLabel;

class ConnectionBanner : public QWidget {
 public:
  // The text label is named "<objectName>Text".
  explicit ConnectionBanner(const QString& objectName, QWidget* parent = nullptr);

  ThemedLabel* text() const { return text_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  ThemedLabel* text_ = nullptr;
};

}  // namespace zelmora

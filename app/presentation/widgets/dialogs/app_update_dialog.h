#pragma once

// Tells that a newer version exists, as an offer (dismissible) or a requirement (no way out:
// no close icon, no tap outside, no Back; Update can be pressed again and again).

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

// Opens an address outside the application; false when nothing could open it.
using UrlOpener = std::function<bool(const QUrl&)>;
// The desktop's handler (QDesktopServices).
UrlOpener systemUrlOpener();

// The address Update may open: a web page (http or https) that parses, else none. Other
// schemes would hand a text from the update check to whatever handler the system has.
std::optional<QUrl> updatePageUrl(const QString& updateUrl);

class AppUpdateBody : public ScreenBase {
  Q_OBJECT

 public:
  AppUpdateBody(bool isOptional, std::function<QCoro::Task<>()> onImmediateUpdate,
                QString updateUrl, UrlOpener opener, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<> onUpdate();

  bool isOptional_;
  std::function<QCoro::Task<>()> onImmediateUpdate_;
  QString updateUrl_;
  UrlOpener opener_;
};

// Completes when the popup closes (a required update's popup stays).
QCoro::Task<> showAppUpdateDialog(QWidget* context, bool isOptional,
                                  std::function<QCoro::Task<>()> onImmediateUpdate,
                                  QString updateUrl, UrlOpener opener = systemUrlOpener());

}  // namespace zelmora

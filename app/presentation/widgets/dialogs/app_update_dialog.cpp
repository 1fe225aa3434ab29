/*
 * Builds the body of the update popup and carries out its Update button. The choice between offer
 * and requirement goes both to the popup's options, which govern dismissing and the close icon,
 * and to the body, which picks the message and handles Back. Pressing Update closes an offer
 * first, then runs the caller's immediate update if there is one, and otherwise opens the address,
 * provided updatePageUrl lets it through.
 */
#include "app/presentation/widgets/dialogs/app_update_dialog.h"

#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

UrlOpener systemUrlOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::optional<QUrl> updatePageUrl(const QString& updateUrl) {
  const QUrl url(updateUrl.trimmed(), QUrl::TolerantMode);
  // A text without a scheme parses as a bare path with an empty host, so it is turned down here
  // rather than completed.
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"https"_s && scheme != u"http"_s) return std::nullopt;
  return url;
}

AppUpdateBody::AppUpdateBody(bool isOptional, std::function<QCoro::Task<>()> onImmediateUpdate,
                             QString updateUrl, UrlOpener opener, QWidget* parent)
    : ScreenBase(parent),
      isOptional_(isOptional),
      onImmediateUpdate_(std::move(onImmediateUpdate)),
      updateUrl_(std::move(updateUrl)),
      opener_(std::move(opener)) {
  setObjectName(u"appUpdateDialog"_s);
  const bool small = kitIsSmallDevice();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new ThemedLabel(kitText("common.appUpdateTitle"),
                                small ? TextRole::displayMedium : TextRole::displayLarge);
  title->setObjectName(u"updateTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(Scale::px(Scale::w(12)));
  auto* message = new ThemedLabel(
      kitText(isOptional ? "common.appUpdateOptionalDescription" : "common.appUpdateDescription"),
      TextRole::bodyLarge);
  message->setObjectName(u"updateMessage"_s);
  message->setDesignSize(small ? 16 : 18);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  column->addWidget(message);
  column->addSpacing(Scale::px(Scale::w(small ? 32 : 54)));
  auto* update =
      new ButtonContainer(kitText("common.update"), [this] { run(onUpdate(), u"appUpdate"_s); });
  update->setObjectName(u"updateButton"_s);
  column->addWidget(update);
}

void AppUpdateBody::keyPressEvent(QKeyEvent* event) {
  if (!isOptional_ && event->key() == Qt::Key_Back) {
    // Accepting the event also stops it from travelling on to the parent widgets.
    event->accept();  // a required update cannot be left
    return;
  }
  ScreenBase::keyPressEvent(event);
}

QCoro::Task<> AppUpdateBody::onUpdate() {
  // Everything needed after the popup may be gone is copied first.
  auto immediate = onImmediateUpdate_;
  const QString address = updateUrl_;
  auto opener = opener_;
  // Only an offer closes before the work starts. After the pop this object may be gone, so the
  // lines below use the local copies and no member.
  if (isOptional_) {
    if (auto* root = rootNavigatorOf(this)) root->pop();
  }
  // The immediate update replaces the web page: once it has run, the address is not opened.
  if (immediate) {
    co_await immediate();
    co_return;
  }
  // A refused address or an empty opener ends the press without any action.
  if (auto url = updatePageUrl(address); url && opener) opener(*url);
}

QCoro::Task<> showAppUpdateDialog(QWidget* context, bool isOptional,
                                  std::function<QCoro::Task<>()> onImmediateUpdate,
                                  QString updateUrl, UrlOpener opener) {
  PopupOptions options;
  options.isDismissible = isOptional;
  options.hasIconClose = isOptional;
  // The popup's result is not read; callers learn only that it has closed.
  co_await BasePopup::show<bool>(context,
                                 new AppUpdateBody(isOptional, std::move(onImmediateUpdate),
                                                   std::move(updateUrl), std::move(opener)),
                                 options);
}

}  // namespace zelmora

/*
 * Builds a two-button body, shows it through BasePopup and waits for the popup's result. The
 * result type is the empty SyncChosen, so the answer lies in whether a value came back: the sync
 * button pops with one, the later button pops without. onSync then runs in the waiting coroutine,
 * not in the button's click handler.
 */
#include "app/presentation/widgets/dialogs/printer_profile_sync_dialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// What the popup closes with when the user chose to sync.
struct SyncChosen {};

QWidget* buildBody(const QString& profileName) {
  auto* body = new QWidget;
  body->setObjectName(u"printerProfileSyncDialog"_s);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new ThemedLabel(kitText("common.printerProfileChanged"), TextRole::displayLarge);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(Scale::px(Scale::w(40)));
  auto* message = new ThemedLabel(
      t()[u"common.printerProfileChangedDescription"_s]({{u"profileName"_s, profileName}}),
      TextRole::bodyLarge);
  message->setObjectName(u"profileMessage"_s);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  column->addWidget(message);
  column->addSpacing(Scale::px(Scale::w(40)));
  column->addSpacing(Scale::px(Scale::w(16)));

  auto* row = new QHBoxLayout;
  row->setSpacing(Scale::px(Scale::w(16)));
  ButtonOptions later;
  later.background = color(AppColors::destructive);
  auto* laterButton = new ButtonContainer(
      kitText("common.updateLater"), [body] { Navigator::popOf(body); }, later);
  laterButton->setObjectName(u"updateLaterButton"_s);
  // The navigator is looked up from the body at click time, and without one the click does
  // nothing. The popped SyncChosen is what fills chosen in showPrinterProfileSyncDialog().
  auto* syncButton = new ButtonContainer(kitText("common.sync"), [body] {
    if (auto* navigator = Navigator::of(body)) navigator->pop(SyncChosen{});
  });
  syncButton->setObjectName(u"syncButton"_s);
  row->addWidget(laterButton, 1);
  row->addWidget(syncButton, 1);
  column->addLayout(row);
  return body;
}

}  // namespace

QCoro::Task<> showPrinterProfileSyncDialog(QWidget* context, std::function<void()> onSync,
                                           std::optional<QString> profileName) {
  PopupOptions options;
  options.isDismissible = false;
  options.hasIconClose = false;
  options.useRootNavigator = !kitIsSmallDevice();
  // An absent profile name becomes an empty string, so the message is still built, just with
  // nothing in the name's place.
  auto chosen = co_await BasePopup::show<SyncChosen>(
      context, buildBody(profileName.value_or(QString())), options);
  // Calling an empty std::function throws std::bad_function_call, so onSync is tested together
  // with the answer.
  if (chosen && onSync) onSync();
}

}  // namespace zelmora

/*
 * Builds the settings controls for print progress and for sharing printers through the relay. User
 * changes go to the stored preferences or to the relay, and the status line is drawn from what the
 * relay reports, either right after a change or through its status listener. The relay panel
 * adapts to its surroundings: the network row depends on the addresses found at construction, and
 * the key row exists only when a key store is supplied. The per-station share switch is a free
 * function that edits one shared list of ids, saving it through the key store when a shop is
 * known.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_sharing_widgets.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>

#include "app/common/utils/error_routing.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printer_proxy/relay_shop_keys.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/settings/widgets/hardware/printers/edit_device_option_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Takes its arguments by value: the caller does not await it, so the coroutine frame must keep the
// key store and the preferences alive after the widget that started it is gone.
QCoro::Task<> saveShares(std::shared_ptr<RelayShopKeys> keys, std::shared_ptr<DataManager> prefs,
                         QString shopId, QStringList ids) {
  co_await keys->saveSharedIds(*prefs, std::move(shopId), std::move(ids));
}

QCoro::Task<> loadKey(std::shared_ptr<RelayShopKeys> keys, QString shopId) {
  co_await keys->load(std::move(shopId));
}

// The shop callback is optional. Without it the id is empty, which the constructor and
// shareSwitchFor treat as having no shop.
QString shopOf(const PrinterSharingDeps& deps) {
  return deps.shopId ? deps.shopId() : QString();
}

}  // namespace

// The initial state is read through prefs_, so the class must declare prefs_ before enabled_;
// prefs must not be null.
PrintProgressPerDeviceToggle::PrintProgressPerDeviceToggle(std::shared_ptr<DataManager> prefs,
                                                           QWidget* parent)
    : QWidget(parent),
      prefs_(std::move(prefs)),
      enabled_(prefs_->preferences().getPrintProgressPerDevice()) {
  setObjectName(u"printProgressPerDevice"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The callback looks up option_ through this when it runs, so option_ may still be unassigned
  // while the lambda is being built.
  option_ = new SwitchOption(
      [this](bool on) {
        enabled_ = on;
        option_->setValue(on);
        prefs_->preferences().savePrintProgressPerDevice(on);
      },
      this);
  option_->control()->setObjectName(u"printProgressPerDeviceSwitch"_s);
  option_->setValue(enabled_);
  column->addWidget(option_);
  retranslate();
}

SwitchWidget* PrintProgressPerDeviceToggle::control() const {
  return option_->control();
}

void PrintProgressPerDeviceToggle::retranslate() {
  option_->setLabel(kitText("setting.printProgressPerDevice"));
  option_->control()->setAccessibleName(option_->label()->text());
}

// Needs prefs and relay; keys, shopId and lanAddresses are optional. The network and key widgets
// are created conditionally, so their pointers must start as null for the tests in the other
// methods to work.
ProxyPrintServerToggle::ProxyPrintServerToggle(PrinterSharingDeps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      enabled_(deps_.prefs->preferences().getProxyPrintServerEnabled()) {
  setObjectName(u"proxyPrintServerToggle"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(6)));
  option_ = new SwitchOption([this](bool on) { toggle(on); }, this);
  option_->control()->setObjectName(u"proxyShareSwitch"_s);
  option_->setValue(enabled_);
  column->addWidget(option_);
  status_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), this);
  status_->setObjectName(u"proxyShareStatus"_s);
  status_->setWordWrap(true);
  column->addWidget(status_);

  // Taken once, at construction: the network row and the error text in showStatus both work from
  // this list.
  lan_ = deps_.lanAddresses ? deps_.lanAddresses() : privateLanAddresses();
  if (!lan_.empty()) {
    auto* line = new QHBoxLayout;
    line->setSpacing(Scale::px(Scale::w(12)));
    networkCaption_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::text), this);
    networkCaption_->setObjectName(u"sharingNetworkCaption"_s);
    line->addWidget(networkCaption_);
    // A single network leaves nothing to choose, so it is shown as plain text and network_ stays
    // null.
    if (lan_.size() == 1) {
      networkValue_ = new ThemedLabel(lan_.front().address.toString(), TextRole::bodyLarge,
                                      color(AppColors::text), this);
      networkValue_->setObjectName(u"sharingNetworkValue"_s);
      line->addWidget(networkValue_, 1);
    } else {
      // Several networks: the relay binds none until staff choose the one the others reach.
      const std::optional<QString> stored = deps_.prefs->preferences().getProxyPrintServerAddress();
      // Stays empty when the stored address belongs to none of the current networks, so the field
      // opens without a selection.
      std::optional<QString> initial;
      std::vector<ChoiceItem<QString>> items;
      for (const LanAddress& entry : lan_) {
        const QString address = entry.address.toString();
        if (stored == address) initial = address;
        // The value is the bare address, the form that is stored and compared; the interface name
        // appears only in the label.
        items.push_back({address, address + u" ("_s + entry.interfaceName + u')'});
      }
      network_ = new DropdownField<QString>(
          {.initialValue = initial, .items = std::move(items), .name = u"sharingNetwork"_s}, this);
      network_->setObjectName(u"sharingNetwork"_s);
      connect(&network_->state(), &FormFieldStateBase::valueChanged, this,
              [this] { chooseNetwork(network_->state().value()); });
      line->addWidget(network_, 1);
      networkCaption_->setBuddy(network_->button());
    }
    column->addLayout(line);
  }

  if (deps_.keys) {
    // The click action is empty because the key follows press and release instead.
    keyButton_ = ButtonContainer::outline([] {}, {}, 8, 16, this);
    keyButton_->setObjectName(u"sharingKey"_s);
    keyButton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Shown only while held, so it is not left on the screen.
    connect(keyButton_, &QAbstractButton::pressed, this, [this] { showKey(true); });
    connect(keyButton_, &QAbstractButton::released, this, [this] { showKey(false); });
    // By keyboard too: held while Space or Return is down, not clicked at once.
    keyButton_->installEventFilter(this);
    column->addWidget(keyButton_, 0, Qt::AlignLeft);
    keyText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text), this);
    keyText_->setObjectName(u"sharingKeyText"_s);
    keyText_->setWordWrap(true);
    keyText_->hide();
    column->addWidget(keyText_);
    const QString shop = shopOf(deps_);
    // Fetched ahead without waiting, and only when the store does not hold it yet. A press before
    // the key is there shows the dots.
    if (!shop.isEmpty() && !deps_.keys->key(shop)) unawaited(loadKey(deps_.keys, shop));
  }

  // Comes after the optional rows are built, because it fills their texts and ends by drawing the
  // status.
  retranslate();
  listener_ = deps_.relay->addStatusListener(
      [self = QPointer<ProxyPrintServerToggle>(this)](ProxyPrintServerStatus) {
        if (self) self->showStatus();
      });
}

// Takes the listener off the relay so that callbacks of closed panels do not pile up there. The
// QPointer in the callback covers a call that arrives after the widget is destroyed.
ProxyPrintServerToggle::~ProxyPrintServerToggle() {
  deps_.relay->removeStatusListener(listener_);
}

SwitchWidget* ProxyPrintServerToggle::control() const {
  return option_->control();
}

// Looks from the bottom of the column upwards: the key button, then the network selector, then the
// switch. With a single network and no key store it is the switch.
QWidget* ProxyPrintServerToggle::lastStop() const {
  if (keyButton_) return keyButton_;
  if (network_) return network_->button();
  return option_->control();
}

QString ProxyPrintServerToggle::statusText() const {
  return status_->text();
}

void ProxyPrintServerToggle::toggle(bool on) {
  enabled_ = on;
  option_->setValue(on);
  // Binding is quick and the relay serialises start and stop: the last toggle wins.
  deps_.relay->setEnabled(on);
  showStatus();
}

// An empty or unchanged choice returns early, so a running relay is not restarted for nothing.
void ProxyPrintServerToggle::chooseNetwork(const std::optional<QString>& address) {
  if (!address || address == deps_.prefs->preferences().getProxyPrintServerAddress()) return;
  // Saved before the restart, since start() is given no address. While sharing is off, saving is
  // all that happens.
  deps_.prefs->preferences().saveProxyPrintServerAddress(address);
  if (!enabled_) return;
  // Bound elsewhere before: bind the chosen one.
  deps_.relay->stop();
  deps_.relay->start();
}

// Redraws from the relay's current state rather than from the status passed to the listener, so it
// can be called at any time. Each case sets the colour too, as the label would otherwise keep that
// of the previous state.
void ProxyPrintServerToggle::showStatus() {
  const auto& s = t().setting();
  switch (deps_.relay->status()) {
    case ProxyPrintServerStatus::stopped:
      status_->setText(s.proxyShareStopped());
      status_->setTextColor(color(AppColors::secondaryLabel));
      break;
    case ProxyPrintServerStatus::running: {
      const std::optional<QHostAddress> bound = deps_.relay->boundAddress();
      // Running without a reported address shows dots in its place: with port 9100 the text would
      // carry "...:9100".
      const QString address = bound ? bound->toString() : u"..."_s;
      status_->setText(
          s.proxyShareRunning({.address = address + u':' + QString::number(deps_.relay->port())}));
      status_->setTextColor(color(AppColors::secondaryText));
      break;
    }
    case ProxyPrintServerStatus::error: {
      const std::optional<QString> stored = deps_.prefs->preferences().getProxyPrintServerAddress();
      // A stored address counts only if it is among the current networks. With two networks and a
      // stored address matching neither, the text asks for a network; with one network or none,
      // the same noAddress failure reads as no network.
      const bool chosen =
          stored && std::any_of(lan_.begin(), lan_.end(), [&](const LanAddress& entry) {
            return entry.address.toString() == *stored;
          });
      // With several networks and none chosen the relay waits for the choice.
      if (deps_.relay->failure() != ProxyPrintServerFailure::noAddress)
        status_->setText(s.proxyShareError({.port = QString::number(deps_.relay->port())}));
      else
        status_->setText(lan_.size() > 1 && !chosen ? s.sharingNetwork() : s.sharingNoNetwork());
      // The warning orange reads below 4.5:1 on the page: the error red carries the warning.
      status_->setTextColor(color(AppColors::error));
      break;
    }
  }
}

// Handled keys are consumed, so the button does not act on them a second time. Auto-repeat events
// are swallowed without effect, because a held key can produce repeated press and release pairs
// that would make the text flicker. Other keys, such as Tab, pass through.
bool ProxyPrintServerToggle::eventFilter(QObject* watched, QEvent* event) {
  if (watched == keyButton_ &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter) {
      if (!key->isAutoRepeat()) showKey(event->type() == QEvent::KeyPress);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ProxyPrintServerToggle::showKey(bool shown) {
  // The label exists only together with the key store, so this check also guards the use of keys
  // below.
  if (!keyText_) return;
  const std::optional<QString> key = shown ? deps_.keys->keyText(shopOf(deps_)) : std::nullopt;
  // Dots stand in while no key is available. On release the text is emptied as well as hidden, so
  // the label does not retain the key.
  keyText_->setText(key ? *key : QString(shown ? u"..."_s : QString()));
  keyText_->setVisible(shown);
}

void ProxyPrintServerToggle::retranslate() {
  option_->setLabel(kitText("setting.proxyShareTitle"));
  option_->control()->setAccessibleName(option_->label()->text());
  if (networkCaption_) networkCaption_->setText(kitText("setting.sharingNetwork"));
  if (keyButton_) {
    keyButton_->setText(kitText("setting.sharingKey"));
    // The caption is also held by a label inside the button, which is updated separately here.
    if (auto* label = keyButton_->findChild<ThemedLabel*>()) label->setText(keyButton_->text());
  }
  showStatus();
}

// Returns null when prefs or relay is missing, the station has no id, or it is itself of type
// pos_proxy; callers must check. Otherwise the switch belongs to the given parent.
SwitchOption* shareSwitchFor(const POSPrinterDevice& station, const PrinterSharingDeps& deps,
                             QWidget* parent) {
  if (!deps.prefs || !deps.relay || station.type == ConnectionType::pos_proxy ||
      station.id.isEmpty())
    return nullptr;
  const QString id = station.id;
  // The callback needs the switch before it exists, so it captures this shared holder, which is
  // filled right after construction. The QPointer inside turns null if the switch is destroyed.
  auto shown = std::make_shared<QPointer<SwitchOption>>();
  auto* option = new SwitchOption(
      [deps, id, shown](bool on) {
        // Read afresh on each change, so that changes saved by other stations' switches are kept.
        QStringList ids = deps.prefs->preferences().getProxyPrintSharedPrinterIds();
        // Removing first prevents duplicates: with a and b stored, switching a on gives b, a, and
        // switching it off gives b.
        ids.removeAll(id);
        if (on) ids << id;
        if (*shown) (*shown)->setValue(on);
        // Looked up at the time of the change, not when the switch is built. With no shop or no
        // key store, the list goes straight to the preferences.
        const QString shop = shopOf(deps);
        // The first station shared gives the shop its key.
        if (deps.keys && !shop.isEmpty())
          unawaited(saveShares(deps.keys, deps.prefs, shop, ids));
        else
          deps.prefs->preferences().saveProxyPrintSharedPrinterIds(ids);
      },
      parent);
  *shown = option;
  option->control()->setObjectName(u"share_"_s + id);
  option->setValue(deps.prefs->preferences().getProxyPrintSharedPrinterIds().contains(id));
  option->label()->setRole(TextRole::bodyMedium);
  option->setLabel(kitText("setting.shareWithOtherStations"));
  option->control()->setAccessibleName(option->label()->text());
  return option;
}

}  // namespace zelmora

/*
 * Implements the General setting pages: language, sound or voice, orientation and default phone
 * country. The first three hold a choice apart from the stored value; tapping a row changes only
 * the choice, render() compares the two, and the save button shows only while they differ. The
 * country page has no such button and saves as soon as a country is picked. In each page
 * retranslate() sets the texts and ends in render(), so the constructors call it once their
 * widgets exist. Optional callbacks tell the surrounding screen about a save.
 */
#include "app/presentation/features/settings/widgets/general_config_pages.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include "app/common/utils/phone/country_codes.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/presentation/common/language/language_cubit.h"
#include "app/presentation/common/notification_sound/notification_sound_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
// Building the layout on the page installs it there, and the page then owns it. Since a widget
// takes one layout, call this once per page.
QVBoxLayout* pageColumn(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  return column;
}

ThemedLabel* pageHeading(QWidget* page) {
  auto* heading = new ThemedLabel({}, TextRole::displaySmall, page);
  heading->setObjectName(u"heading"_s);
  heading->setWordWrap(true);
  return heading;
}

namespace {

// Compares the code exactly, including case, and gives null for a code that is not in the list.
const CountryCode* countryOf(const QString& isoCode) {
  for (const CountryCode& country : countryCodes()) {
    if (isoCode == QLatin1String(country.code)) return &country;
  }
  return nullptr;
}

// "Việt Nam (+84)"; a country missing from the list shows its code.
QString countryOptionText(const QString& isoCode) {
  const CountryCode* country = countryOf(isoCode);
  const QString name = country ? QString::fromUtf8(country->name) : isoCode;
  const QString dial = country ? QString::fromUtf8(country->dialCode) : QString();
  return name + u" ("_s + dial + u")"_s;
}

}  // namespace

ButtonContainer* makeSaveChangeButton(std::function<void()> onTap, QWidget* parent) {
  auto* button = new ButtonContainer(kitText("common.saveChange"), std::move(onTap), {}, parent);
  button->setObjectName(u"saveChange"_s);
  return button;
}

// ---- language

GeneralConfigLanguage::GeneralConfigLanguage(std::shared_ptr<LanguageCubit> language,
                                             Outcome onSaved, QWidget* parent)
    : ScreenBase(parent),
      language_(std::move(language)),
      onSaved_(std::move(onSaved)),
      choice_(language_->getCurrentLanguage()) {
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  // A caller that passes onSaved gets the page without its own heading.
  heading_->setVisible(!onSaved_);
  column->addWidget(heading_);
  for (const QString& code : {u"en"_s, u"vi"_s}) {
    // The code is captured by copy, because the list the loop runs over is gone by the time a row
    // is tapped.
    auto* row = new OptionRow({}, [this, code] {
      choice_ = code;
      render();
    });
    row->setObjectName(u"language_"_s + code);
    column->addWidget(row);
    rows_.emplace_back(code, row);
  }
  column->addStretch(1);
  save_ = makeSaveChangeButton([this] { save(); }, this);
  column->addWidget(save_);
  retranslate();
  // The stored language can change under the page; the button follows it.
  bindState(this, *language_, [this](const LanguageState&) { render(); });
}

void GeneralConfigLanguage::retranslate() {
  heading_->setText(kitText("setting.selectLanguage"));
  for (const auto& [code, row] : rows_) row->setTitle(languageName(code));
  save_->label()->setText(kitText("common.saveChange"));
  render();
}

// With "en" stored, tapping "vi" shows the save button and tapping "en" again hides it. The stored
// language is read on each call, so a change made elsewhere is taken into account too.
void GeneralConfigLanguage::render() {
  for (const auto& [code, row] : rows_) row->setChecked(code == choice_);
  save_->setVisible(choice_ != language_->getCurrentLanguage());
}

void GeneralConfigLanguage::save() {
  if (choice_ == language_->getCurrentLanguage()) return;
  // The tablet screen rebuilds itself in the new language, no message; the phone screen is told.
  LanguageCubit::Callback outcome;
  // Without onSaved_ the callback stays empty and the update runs with nobody to report to. With
  // it, the optional error is passed on, and the receiver decides whether to close or stay.
  if (onSaved_) outcome = guarded([this](std::optional<QString> error) { onSaved_(error); });
  run(language_->updateLanguage(choice_, std::move(outcome)), u"GeneralConfigLanguage.save"_s);
}

// ---- sound and voice

OnOffConfigPage::OnOffConfigPage(Switch which, std::shared_ptr<NotificationSoundCubit> sound,
                                 std::function<void()> onSaved, QWidget* parent)
    : ScreenBase(parent), which_(which), sound_(std::move(sound)), onSaved_(std::move(onSaved)) {
  // Only the voice depends on the locale; the sound switch is available everywhere. The answer is
  // taken once, when the page is built.
  supported_ = which_ == Switch::sound || sound_->isSupportedLocale();
  choice_ = current();
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  heading_->setVisible(!onSaved_);
  column->addWidget(heading_);
  // This branch returns before the rows and the button are made, so on_, off_ and save_ stay null
  // and the cubit is not watched. retranslate() and render() check for this case.
  if (!supported_) {
    notSupported_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::destructive), this);
    notSupported_->setObjectName(u"notSupported"_s);
    notSupported_->setWordWrap(true);
    column->addWidget(notSupported_);
    column->addStretch(1);
    retranslate();
    return;
  }
  on_ = new OptionRow({}, [this] {
    choice_ = true;
    render();
  });
  on_->setObjectName(u"on"_s);
  off_ = new OptionRow({}, [this] {
    choice_ = false;
    render();
  });
  off_->setObjectName(u"off"_s);
  column->addWidget(on_);
  column->addWidget(off_);
  column->addStretch(1);
  save_ = makeSaveChangeButton([this] { save(); }, this);
  column->addWidget(save_);
  retranslate();
  bindState(this, *sound_, [this](const NotificationSoundState&) { render(); });
}

// Reads the stored value of whichever switch this page stands for, so the rest of the class need
// not tell the two apart when comparing.
bool OnOffConfigPage::current() const {
  return which_ == Switch::sound ? sound_->state().enableSound : sound_->state().enableVoice;
}

void OnOffConfigPage::retranslate() {
  heading_->setText(which_ == Switch::sound ? kitText("setting.notificationSound")
                                            : kitText("setting.notificationVoice"));
  if (notSupported_) notSupported_->setText(kitText("setting.speakNotSupportLocale"));
  if (on_) on_->setTitle(kitText("setting.on"));
  if (off_) off_->setTitle(kitText("setting.off"));
  if (save_) save_->label()->setText(kitText("common.saveChange"));
  render();
}

void OnOffConfigPage::render() {
  // Without support there are no rows to mark; the pointers used below would be null.
  if (!supported_) return;
  on_->setChecked(choice_);
  off_->setChecked(!choice_);
  save_->setVisible(choice_ != current());
}

// onSaved_ is called directly after the update is requested, so a screen that closes on it does
// not wait for an outcome.
void OnOffConfigPage::save() {
  if (which_ == Switch::sound)
    sound_->updateSound(choice_);
  else
    sound_->updateVoice(choice_);
  if (onSaved_) onSaved_();
}

// ---- orientation

OrientationOptionsView::OrientationOptionsView(std::shared_ptr<GeneralSettingsStore> store,
                                               std::function<void()> restartApp, bool showTitle,
                                               QWidget* parent)
    : ScreenBase(parent), store_(std::move(store)), restartApp_(std::move(restartApp)) {
  // Read once when the page is built; render() and save() compare against this copy and not
  // against the store.
  current_ = store_->getAppOrientation();
  selected_ = current_;
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  heading_->setVisible(showTitle);
  column->addWidget(heading_);
  const std::pair<AppOrientation, QString> options[] = {
      {AppOrientation::automatic, u"auto"_s},
      {AppOrientation::portrait, u"portrait"_s},
      {AppOrientation::landscape, u"landscape"_s}};
  for (const auto& [orientation, name] : options) {
    // Tapping only moves the selection; nothing is stored until the confirmation is accepted.
    auto* row = new OptionRow({}, [this, o = orientation] {
      selected_ = o;
      render();
    });
    row->setObjectName(u"orientation_"_s + name);
    column->addWidget(row);
    rows_.emplace_back(orientation, row);
  }
  column->addStretch(1);
  save_ = makeSaveChangeButton([this] { run(save(), u"OrientationOptionsView.save"_s); }, this);
  column->addWidget(save_);
  retranslate();
}

void OrientationOptionsView::retranslate() {
  heading_->setText(kitText("setting.orientation"));
  for (const auto& [orientation, row] : rows_) row->setTitle(orientationLabel(orientation));
  save_->label()->setText(kitText("common.saveChange"));
  render();
}

void OrientationOptionsView::render() {
  for (const auto& [orientation, row] : rows_) row->setChecked(orientation == selected_);
  save_->setVisible(selected_ != current_);
}

// Asks before storing, because the new orientation comes with a restart. Declining leaves the
// store untouched and the selection as it was, with the save button still shown.
QCoro::Task<> OrientationOptionsView::save() {
  if (selected_ == current_) co_return;
  const QPointer<OrientationOptionsView> self(this);
  // Copied now, so what gets stored is the orientation that was selected when the question was
  // asked, whatever is tapped later.
  const AppOrientation chosen = selected_;
  // The store and the restart are held by the confirmation, not by the page.
  std::function<void()> onConfirm = [store = store_, restart = restartApp_, chosen] {
    // Stored before the restart, so that the next start can read the new value. The restart
    // function may be empty, and then the value is only stored.
    store->saveAppOrientation(chosen);
    if (restart) restart();
  };
  ConfirmDialogOptions options{.title = kitText("setting.orientation")};
  const QString message = kitText("setting.orientationRestartConfirm");
  QCoro::Task<> confirm =
      handleConfirmDialog(this, message, std::move(onConfirm), std::move(options));
  co_await std::move(confirm);
}

// ---- default phone country

DefaultPhoneCountryOptionsView::DefaultPhoneCountryOptionsView(
    std::shared_ptr<GeneralSettingsStore> store, bool showTitle,
    std::function<void(const QString&)> onCountrySaved, QWidget* parent)
    : ScreenBase(parent),
      store_(std::move(store)),
      onCountrySaved_(std::move(onCountrySaved)),
      selectedIsoCode_(resolveDefaultIsoCode()) {
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  heading_->setVisible(showTitle);
  column->addWidget(heading_);
  country_ = new ThemedLabel({}, TextRole::bodyLarge);
  country_->setObjectName(u"country"_s);
  auto* face = optionRowFace(
      country_, new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, {.width = 20, .height = 20}));
  picker_ = new InkwellWidget(
      face, [this] { run(openPicker(), u"DefaultPhoneCountryOptionsView.openPicker"_s); }, {}, 8,
      this);
  picker_->setObjectName(u"countryPicker"_s);
  column->addWidget(picker_);
  column->addStretch(1);
  retranslate();
}

void DefaultPhoneCountryOptionsView::retranslate() {
  heading_->setText(kitText("setting.selectDefaultPhoneCountry"));
  render();
}

void DefaultPhoneCountryOptionsView::render() {
  country_->setText(countryOptionText(selectedIsoCode_));
  // No new choice while one is being saved.
  picker_->setInactive(saving_);
}

// Shows the country dialog and passes a picked code on to onCountryChanged. The dialog title
// depends on the window's width when it opens: at 599 it is left out, at 600 it is shown.
QCoro::Task<> DefaultPhoneCountryOptionsView::openPicker() {
  if (saving_) co_return;
  const QPointer<DefaultPhoneCountryOptionsView> self(this);
  // The heading is dropped where the window is too narrow for it.
  CountryPickerDialog::Options options{
      .title = window()->width() < 600 ? QString() : kitText("setting.selectDefaultPhoneCountry"),
      .hintText = kitText("setting.searchCountry")};
  auto* dialog = new CountryPickerDialog(selectedIsoCode_, std::move(options));
  const PopupOptions popup{.isDismissible = true};
  QCoro::Task<std::optional<QString>> shown = BasePopup::show<QString>(this, dialog, popup);
  const std::optional<QString> code = co_await std::move(shown);
  // The page can be destroyed while the dialog is open, so the guarded pointer is tested before
  // any member is used. No code means the dialog was closed without a pick.
  if (!self || !code) co_return;
  QCoro::Task<> change = onCountryChanged(*code);
  co_await std::move(change);
}

// Shows the new country at once and takes it back if saving fails. Going from "VN" to "US", the
// row reads "US" during the save; on failure `previous` restores "VN" and an error toast appears.
// An empty code, the current one, or a pick during a running save changes nothing.
QCoro::Task<> DefaultPhoneCountryOptionsView::onCountryChanged(QString code) {
  if (code.isEmpty() || code == selectedIsoCode_ || saving_) co_return;
  const QPointer<DefaultPhoneCountryOptionsView> self(this);
  const QString previous = selectedIsoCode_;
  selectedIsoCode_ = code;
  saving_ = true;
  render();
  // The local copy keeps the store alive across the await even if the page, and store_ with it, is
  // destroyed meanwhile.
  auto store = store_;
  QCoro::Task<bool> saving = store->saveDefaultPhoneCountryIsoCode(code);
  const bool saved = co_await std::move(saving);
  // The save itself has finished by now; if the page is gone, only the screen update and the
  // callback are skipped.
  if (!self) co_return;
  saving_ = false;
  if (!saved) selectedIsoCode_ = previous;
  render();
  if (saved) {
    // Called last, after the state is settled and drawn, so no member is used afterwards if the
    // callback closes the page.
    if (onCountrySaved_) onCountrySaved_(code);
  } else {
    ToastContainer::showError(this, kitText("common.networkFailed"), kitText("common.failed"));
  }
}

}  // namespace zelmora

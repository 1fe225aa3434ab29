/*
 * Backs the General settings pages: it passes preferences to and from the shared DataManager,
 * restarts the program, and turns orientation, language and phone country into text. The
 * orientation calls go straight through, while saving the phone country is a coroutine that logs a
 * failure and reports it as false.
 */
#include "app/presentation/features/settings/bloc/general_settings_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

#include "app/common/utils/logger.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/presentation/theme/kit_text.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

AppOrientation DataManagerSettingsStore::getAppOrientation() const {
  return data_->preferences().getAppOrientation();
}

void DataManagerSettingsStore::saveAppOrientation(AppOrientation orientation) {
  data_->preferences().saveAppOrientation(orientation);
}

QCoro::Task<bool> DataManagerSettingsStore::saveDefaultPhoneCountryIsoCode(QString code) {
  // This copy lives in the coroutine frame, so the data manager outlasts the suspension even if
  // the store is destroyed meanwhile.
  auto data = data_;
  try {
    co_await data->preferences().saveDefaultPhoneCountryIsoCode(code);
    co_return true;
  } catch (const std::exception& e) {
    logger().e(u"saveDefaultPhoneCountryIsoCode: "_s + QString::fromUtf8(e.what()));
  } catch (...) {
    logger().e(u"saveDefaultPhoneCountryIsoCode failed"_s);
  }
  co_return false;
}

void restartApplication() {
  QStringList arguments = QCoreApplication::arguments();
  // The first argument is by convention the program itself, which startDetached receives
  // separately; left in, it would reach the new process as an extra argument.
  if (!arguments.isEmpty()) arguments.removeFirst();
  QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
  QCoreApplication::quit();
}

QString orientationLabel(AppOrientation orientation) {
  switch (orientation) {
    case AppOrientation::portrait:
      return kitText("setting.orientationPortrait");
    case AppOrientation::landscape:
      return kitText("setting.orientationLandscape");
    case AppOrientation::automatic:
      // Automatic shares the text after the switch with values outside the enum.
      break;
  }
  return kitText("setting.orientationAuto");
}

QString languageName(const QString& code) {
  if (code == u"vi"_s) return kitText("common.vi");
  if (code == u"en"_s) return kitText("common.en");
  return {};
}

QString defaultPhoneCountrySummary() {
  const QString code = resolveDefaultIsoCode();
  return code + u" ("_s + dialCodeFor(code) + u")"_s;
}

}  // namespace zelmora

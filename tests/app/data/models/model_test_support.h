#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include "app/common/json/date_time.h"
#include "app/common/json/json_codec.h"
#include "app/common/utils/utils_context.h"
#include "app/i18n/locale_settings.h"
#include "tests/support/qt_text.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora::test {

using zelmora_test::qs;

inline const QString kSaigon = qs("Asia/Ho_Chi_Minh");  // UTC+7, no daylight saving
inline const QString kBerlin = qs("Europe/Berlin");     // summer time from 2026-03-29 02:00

// An instant given as wall-clock time in a zone.
inline DateTime at(const QString& zone, int y, int mo, int d, int h, int mi, int s = 0) {
  const QDateTime local(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(zone.toUtf8()));
  return DateTime::fromMillisecondsSinceEpoch(local.toMSecsSinceEpoch(), true);
}

// A fixture of tests/app/data/models/fixtures as compact JSON text (its key order kept).
inline std::string fixtureText(const char* name) {
  std::string path = zelmora_test::fixturesDir().toStdString();
  path.append("/models/fixtures/").append(name);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return dumpJson(parseJson(text.str()));
}

// "type at data[1].price", or "no error" when `decode` succeeds.
template <class F>
std::string decodeFailure(F&& decode) {
  try {
    decode();
  } catch (const JsonError& e) {
    const char* kind = e.kind() == JsonError::Kind::type      ? "type"
                       : e.kind() == JsonError::Kind::format  ? "format"
                       : e.kind() == JsonError::Kind::missing ? "missing"
                       : e.kind() == JsonError::Kind::range   ? "range"
                                                              : "syntax";
    return std::string(kind) + " at " + e.path();
  }
  return "no error";
}

// Puts the utilities' language and the text tables in force to "en" or "vi" for the life of the
// object.
class ScopedLanguage : public UtilsContext {
 public:
  explicit ScopedLanguage(const char* code)
      : code_(QString::fromLatin1(code)),
        previous_(zelmora::languageCode(LocaleSettings::instance().currentLocale())) {
    setCurrent(this);
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(code_));
  }
  ~ScopedLanguage() override {
    setCurrent(nullptr);
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(previous_));
  }
  QString languageCode() const override { return code_; }

 private:
  QString code_;
  QString previous_;
};

}  // namespace zelmora::test

#include "app/presentation/app/app_entry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "app/common/di/app_utils_context.h"
#include "app/common/di/injection.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/logger.h"

namespace {

// Fills the service locator; a failure stops the start-up there and is logged.
QCoro::Task<> startUp() {
  try {
    co_await zelmora::Injection::inject();
    zelmora::logger().i(QStringLiteral("[APP] services registered"));
    // Time zones and the relative-time texts, used later by the screens.
    zelmora::DateTimeUtils::init();
  } catch (const std::exception& error) {
    zelmora::logger().e(QStringLiteral("[APP] start-up failed"), QString::fromUtf8(error.what()));
  }
}

}  // namespace

int zelmoraAppMain(int argc, const char* const* argv, platform::BinaryMessenger* messenger,
                   QWidget* content) {
  if (!content || !messenger) return 1;
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
  zelmora::logger().i(QStringLiteral("[APP] started with %1 argument(s)").arg(args.size()));
  // Before anything runs: the shared helpers (image addresses, money, texts) read it.
  zelmora::AppUtilsContext::install();
  startUp();

  auto* layout = new QVBoxLayout(content);
  auto* title = new QLabel(QStringLiteral("Zelmora"), content);
  title->setObjectName(QStringLiteral("productName"));
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(32);
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  return 0;
}

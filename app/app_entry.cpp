/*
 * Starts the app inside a host-supplied widget: it logs the argument count and fills the widget
 * with a centred product title.
 */
#include "app/app_entry.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "app/common/utils/logger.h"

int zelmoraAppMain(int argc, const char* const* argv, platform::BinaryMessenger* messenger,
                   QWidget* content) {
  // Both pointers are checked before any work, so a failed start returns 1 and leaves the widget
  // untouched.
  if (!content || !messenger) return 1;
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromUtf8(argv[i]);
  zelmora::logger().i(QStringLiteral("[APP] started with %1 argument(s)").arg(args.size()));

  auto* layout = new QVBoxLayout(content);
  // Parented to `content`, which deletes it.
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

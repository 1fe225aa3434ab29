/*
 * Turns a report's URL into a saved file and a dialog about it. `downloadFileFromUrl` drives the
 * sequence: `saveFileFromUrl` checks the address, fetches the whole body, derives a file name from
 * the URL, picks a free path and writes there, and `showDownloadAlert` then reports the name.
 * Failures on the way travel as exceptions and end in the driver as a log entry and a toast. The
 * driver suspends while the download runs, so it watches its context widget through a QPointer and
 * touches it only if it still exists.
 */
#include "app/presentation/features/inventory/common/widgets/download_utils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QVBoxLayout>

#include "app/common/network/http_types.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora::download_utils {
namespace {

// Counted in UTF-16 units with the extension included; the " (1)" that `getSavePath` may add comes
// on top.
constexpr int kMaxNameLength = 120;
// Counted with its point. A longer tail is not kept whole but cut along with the rest of the name.
constexpr int kMaxExtensionLength = 10;

// Cuts `text` to `length` characters without splitting a surrogate pair.
QString cut(const QString& text, int length) {
  if (text.size() <= length) return text;
  QString head = text.left(length);
  // A high surrogate at the end has lost its partner to the cut, so the result can be one unit
  // shorter than `length`.
  if (!head.isEmpty() && head.back().isHighSurrogate()) head.chop(1);
  return head;
}

// "name.ext" as ("name", ".ext"); a name without a point (or only a leading one) has none.
std::pair<QString, QString> splitExtension(const QString& name) {
  // The last point decides: "stock.may.xlsx" gives "stock.may" and ".xlsx".
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

}  // namespace

bool isAllowedDownloadUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return (scheme == u"https" || scheme == u"http") && isAllowedServiceUrl(url);
}

QString fileNameFromUrl(const QUrl& url) {
  // The path stays encoded while the last slash is looked up, so an encoded slash does not end the
  // segment. "/r/a%2Fb.xlsx" yields "a%2Fb.xlsx", decodes to "a/b.xlsx" and leaves the loop below
  // as "ab.xlsx". Filtering before decoding would let such characters through.
  const QString path = url.path(QUrl::FullyEncoded);
  const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
  const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
  QString name;
  name.reserve(decoded.size());
  for (const QChar c : decoded) {
    if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) continue;
    name.append(c);
  }
  // Trimmed before the points are counted, so that spaces cannot hide a leading point, and again
  // afterwards for spaces that stood behind the points.
  name = name.trimmed();
  qsizetype start = 0;
  while (start < name.size() && name.at(start) == u'.') ++start;
  name = name.mid(start).trimmed();
  if (name.size() > kMaxNameLength) {
    const auto [base, extension] = splitExtension(name);
    // A name of 200 units ending in ".xlsx" keeps 115 units of its base plus the 5 of the
    // extension, 120 in all. Without an extension the base simply gets the full 120.
    name = extension.size() <= kMaxExtensionLength
               ? cut(base, kMaxNameLength - int(extension.size())) + extension
               : cut(name, kMaxNameLength);
  }
  // A URL ending in "/" has an empty last segment and lands here. The fallback has no extension,
  // so `canOpenFile` declines it and the dialog offers only "Close".
  return name.isEmpty() ? u"report"_s : name;
}

QString downloadFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return folder.isEmpty() ? QDir::homePath() : folder;
}

QString getSavePath(const QString& name, const QString& folder) {
  const QDir dir(folder.isEmpty() ? downloadFolder() : folder);
  const auto [base, extension] = splitExtension(name);
  QString candidate = dir.filePath(name);
  // The number goes before the extension; a name without one becomes "report (1)".
  for (int n = 1; QFileInfo::exists(candidate); ++n)
    candidate = dir.filePath(base + u" ("_s + QString::number(n) + u")"_s + extension);
  return candidate;
}

bool requestStoragePermission() {
  return true;
}

bool canOpenFile(const QString& path) {
  // `suffix()` is the part after the last point, without the point; lowering it lets "A.XLSX"
  // match.
  static const QStringList kOpenable = {u"xlsx"_s, u"xls"_s, u"csv"_s, u"pdf"_s};
  return kOpenable.contains(QFileInfo(path).suffix().toLower());
}

QCoro::Task<QString> saveFileFromUrl(QString url, DownloadOptions options) {
  const QUrl parsed(url);
  if (!isAllowedDownloadUrl(parsed)) throw DownloadError(u"the download address is not allowed"_s);
  PlainResponse response;
  try {
    response = co_await plainGet(url, options.fetch);
  } catch (const FetchError& error) {
    // Rewrapped so that callers meet one exception type for a failed fetch, a bad status and a
    // failed write.
    throw DownloadError(QString::fromStdString(error.what()));
  }
  if (response.status < 200 || response.status > 299)
    throw DownloadError(u"the server answered "_s + QString::number(response.status));
  const QString folder = options.folder.isEmpty() ? downloadFolder() : options.folder;
  // `mkpath` also succeeds when the folder already exists; it has to run before the file is
  // opened, which would fail in a missing folder.
  if (!QDir().mkpath(folder)) throw DownloadError(u"cannot create the download folder"_s);
  const QString path = getSavePath(fileNameFromUrl(parsed), folder);
  QSaveFile out(path);
  // The order matters: `commit` is reached only after a successful open and a complete write.
  // QSaveFile writes to a temporary file until then, so throwing here discards it and leaves
  // nothing at `path`.
  if (!out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() ||
      !out.commit())
    throw DownloadError(u"cannot write "_s + QFileInfo(path).fileName());
  co_return path;
}

QCoro::Task<> showDownloadAlert(QWidget* context, QString path,
                                std::function<void(const QString& path)> openFile) {
  const Translations& texts = t();
  auto* content = new QWidget;
  content->setObjectName(u"downloadAlert"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new ThemedLabel(texts.inventory().downloadComplete(), TextRole::displaySmall);
  title->setTextFormat(Qt::PlainText);
  title->setObjectName(u"downloadTitle"_s);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(Scale::px(Scale::w(24)));
  auto* message = new ThemedLabel(texts.inventory().valueHasBeenSaved({QFileInfo(path).fileName()}),
                                  TextRole::titleMedium);
  message->setObjectName(u"downloadMessage"_s);
  message->setAlignment(Qt::AlignCenter);
  message->setWordWrap(true);
  // The file name comes from the URL, so it must not be interpreted as rich text.
  message->setTextFormat(Qt::PlainText);
  column->addWidget(message);
  column->addSpacing(Scale::px(Scale::w(40)));
  const bool openable = canOpenFile(path);
  if (!openFile)
    openFile = [](const QString& saved) { QDesktopServices::openUrl(QUrl::fromLocalFile(saved)); };
  QPointer<QWidget> self(content);
  ConfirmationButtonGroupOptions buttons;
  buttons.padding = QMargins();
  buttons.cancelLabel = texts.common().close();
  buttons.confirmLabel = openable ? texts.inventory().openFile() : texts.common().close();
  // A file that cannot be opened gets a single button: the confirm button takes the "Close" label
  // and the cancel button is hidden.
  buttons.showCancel = openable;
  auto* group = new ConfirmationButtonGroupWidget(
      [self, openable, path, openFile] {
        // The dialog is closed before the file is handed on. For a file that is not openable,
        // closing is all this button does.
        if (self) Navigator::popOf(self);
        if (openable) openFile(path);
      },
      buttons);
  column->addWidget(group);
  // Return acts on "Open File" (or the only "Close"); Escape closes.
  ButtonContainer* main = group->confirmButton();
  // Deferred to the event loop because the popup is shown only further down, and a hidden button
  // cannot take the focus yet. With `main` as the timer's context, the call is dropped if the
  // button is destroyed first.
  QTimer::singleShot(0, main, [main] {
    if (main->isVisible()) main->setFocus(Qt::TabFocusReason);
  });
  PopupOptions popup;
  popup.useRootNavigator = !kitIsSmallDevice();
  co_await BasePopup::show<bool>(context, content, popup);
}

QCoro::Task<std::optional<QString>> downloadFileFromUrl(QWidget* context, QString url,
                                                        DownloadOptions options) {
  QPointer<QWidget> guard(context);
  // Copied out first, because `options` is moved into `saveFileFromUrl` below.
  auto openFile = options.openFile;
  QString path;
  try {
    if (!requestStoragePermission()) throw DownloadError(u"no permission to save files"_s);
    path = co_await saveFileFromUrl(url, std::move(options));
  } catch (const std::exception& error) {
    logger().e(u"DownloadUtils.downloadFileFromUrl"_s, QString::fromUtf8(error.what()));
    if (guard)
      ToastContainer::showError(guard, t().inventory().downloadFailed(), t().inventory().error());
    co_return std::nullopt;
  }
  // If the widget went away during the download, the dialog is skipped but the saved path is still
  // returned.
  if (guard) co_await showDownloadAlert(guard, path, std::move(openFile));
  co_return path;
}

}  // namespace zelmora::download_utils

#pragma once

// Bank-transfer QR codes drawn on the device. A shop's payment link to one of the public VietQR
// image or API hosts ("…/vcb-0123456789-compact.png?amount=[AMOUNT]&addInfo=[DESCRIPTION]")
// names the bank and the account; from them the interbank payload is built in the EMVCo
// merchant-presented layout with its CRC, and drawn as a PNG with the shop's logo in the middle
// and caption lines underneath. Nothing here touches the network.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <map>
#include <optional>

namespace zelmora {

struct VietQrInfo {
  QString bank;  // display name
  QString bin;   // 6 to 8 digits
  QString account;
  std::optional<QString> name;
  std::optional<double> amount;  // đồng
  std::optional<QString> memo;

  bool operator==(const VietQrInfo&) const = default;
  QString toString() const;
};

struct BankEntry {
  QString bin;
  QString name;
  bool operator==(const BankEntry&) const = default;
};

// The drawn sizes of a code of `modules` modules per side.
struct QrImageLayout {
  int module = 0;     // pixels per module
  int side = 0;       // the code with two quiet modules on each side
  int lineChars = 0;  // caption characters per line

  static QrImageLayout forModules(int modules);
};

struct VietQrHelper {
  // Longest memo the payload carries: the size of its bill-number sub-field.
  static constexpr int kMaxMemoLength = 25;

  static bool isVietQrUrl(const QString& link);
  // `fallbackAmount` is used when the link has no amount of its own; with
  // `amountInHundredths` it is in cents and divided by 100.
  static std::optional<VietQrInfo> parseVietQrUrl(const QString& link, bool amountInHundredths,
                                                  const QString& memo,
                                                  std::optional<double> fallbackAmount = {});
  static std::optional<BankEntry> resolveBank(const QString& keyOrBin);
  static const std::map<QString, BankEntry>& bankTable();

  // None when the account is not letters and digits or a value would not fit its field.
  static std::optional<QString> generateVietQrPayload(const QString& account,
                                                      std::optional<double> amount,
                                                      const QString& bin, const QString& memo);
  static QString calculateCrc16(const QByteArray& text);
  static QString sanitizeMemo(const QString& text);
  static QString formatAmountText(double amount);

  // The PNG data URI of the payload's code with its captions and the centre logo. Throws
  // std::invalid_argument when the payload does not fit a QR code.
  static QString generateQrBase64(const QString& payload, const std::optional<QString>& name,
                                  const QString& account, std::optional<double> amount,
                                  const std::optional<QString>& amountCaption,
                                  const QString& bankName);
  // The same image before encoding, over the given logo bytes (empty: no logo).
  static QImage renderQrImage(const QString& payload, const std::optional<QString>& name,
                              const QString& account, std::optional<double> amount,
                              const std::optional<QString>& amountCaption, const QString& bankName,
                              const QByteArray& logo);
  // Caption lines of at most `width` characters, filled word by word.
  static QStringList wrapCaption(const QString& text, int width);

  // Loads the centre logo from the built-in assets, else from files under the working
  // directory; a no-op once loaded.
  static void ensureLogoLoaded();
  // The logo bytes held, after a file search when none are.
  static QByteArray logoBytes();
};

}  // namespace zelmora

// The files a page hands over: decoding the payload, the name a file is saved under and a save
// that never replaces a file or leaves the folder.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "app/presentation/widgets/web_view/web_download.h"

using namespace zelmora::webview;

namespace {

// An unopenable file yields a marker text instead of an empty array, so a missing file fails the
// comparison visibly and is never taken for an empty one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(PosDownloadMessage, ReadsBothTextsAndRefusesAnythingElse) {
  // The payload comes back still encoded: "QUJD" stays "QUJD" here and becomes "ABC" only in
  // decodeBase64Payload.
  const auto message = parsePosDownloadMessage(R"({"base64":"QUJD","fileName":"a.pdf"})");
  EXPECT_EQ(message.base64, "QUJD");
  EXPECT_EQ(message.fileName, "a.pdf");
  // In turn: no JSON at all, an array instead of an object, each key missing once, then a number
  // and a null where a text is required.
  for (const char* bad :
       {"not json", "[1,2]", R"({"base64":"QUJD"})", R"({"fileName":"a.pdf"})",
        R"({"base64":12,"fileName":"a.pdf"})", R"({"base64":"QUJD","fileName":null})"}) {
    EXPECT_THROW(parsePosDownloadMessage(QString::fromUtf8(bad)), DownloadError) << bad;
  }
}

TEST(Base64Payload, HeaderNameLinesAndPadding) {
  struct Case {
    const char* base64;
    const char* fileName;
    const char* expectedName;
    QByteArray expectedBytes;
  };
  // A name in the data header wins over the one passed beside it, after trimming; a blank one
  // falls back to the passed name. Line breaks and spaces inside the payload are skipped, so
  // "JVBE\nRi0x\r\n LjQ=" decodes as "JVBERi0xLjQ=". In "QUJDRA" four characters give "ABC" and
  // the last two give "D".
  const Case cases[] = {
      {"data:application/pdf;filename=report.pdf;base64,JVBERi0=", "x.pdf", "report.pdf", "%PDF-"},
      {"data:application/pdf;filename=  spaced.pdf  ;base64,JVBERi0=", "x.pdf", "spaced.pdf",
       "%PDF-"},
      {"data:application/pdf;base64,JVBERi0=", "x.pdf", "x.pdf", "%PDF-"},
      {"data:application/pdf;filename=;base64,JVBERi0=", "x.pdf", "x.pdf", "%PDF-"},
      {"JVBE\nRi0x\r\n LjQ=", "x.pdf", "x.pdf", "%PDF-1.4"},
      {"JVBERi0", "x.pdf", "x.pdf", "%PDF-"},  // padding left off
      {"QUJDRA", "x.csv", "x.csv", "ABCD"},
  };
  for (const auto& c : cases) {
    const auto decoded =
        decodeBase64Payload(QString::fromUtf8(c.base64), QString::fromUtf8(c.fileName));
    EXPECT_EQ(decoded.fileName, c.expectedName) << c.base64;
    EXPECT_EQ(decoded.bytes, c.expectedBytes) << c.base64;
  }
  // Five characters cannot be whole bytes; "@" and "é" are not in the alphabet.
  for (const char* bad : {"QUJDR", "data:x;base64,QUJDR", "QU@D", "QUJé"}) {
    // The second entry repeats the five characters behind a header, so the length has to be judged
    // on the part after the comma alone.
    EXPECT_THROW(decodeBase64Payload(QString::fromUtf8(bad), "x.pdf"), DownloadError) << bad;
  }
}

TEST(SafeFileName, HostileNamesBecomeAPlainNameInTheFolder) {
  struct Case {
    QString given;
    QString expected;
  };
  // Slash, backslash and colon all end a folder part, which is why "a<b>c:d|e?.pdf" keeps only
  // what follows the colon and then turns "|" and "?" into underscores. Control characters vanish
  // without a substitute. The explicit lengths 11 and 12 carry the text past its embedded NUL,
  // where fromUtf8 would otherwise stop. An empty result means no usable name is left.
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../x.sh", "x.sh"},
      {"..\\..\\a.pdf", "a.pdf"},
      {"C:\\Windows\\a.pdf", "a.pdf"},
      {"C:a.pdf", "a.pdf"},
      {"/etc/passwd.csv", "passwd.csv"},
      {QString::fromUtf8("rep\0ort.pdf", 11), "report.pdf"},
      {QString::fromUtf8("evil.sh\0.pdf", 12), "evil.sh.pdf"},
      {"line\nbreak\t.pdf", "linebreak.pdf"},
      {QString::fromUtf8("inv\u202Efdp.exe"), "invfdp.exe"},  // a direction override
      {".hidden.pdf", "hidden.pdf"},
      {"a<b>c:d|e?.pdf", "d_e_.pdf"},
      {"what?*.csv", "what__.csv"},
      {"  name.xlsx . ", "name.xlsx"},
      {"..", ""},
      {"../", ""},
      {"", ""},
      {"\x01\x02", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileName(c.given), c.expected) << c.given.toStdString();
}

TEST(SafeFileName, LongNamesAreCutOnCharactersAndKeepTheirExtension) {
  const QString ascii = QString(300, u'a') + ".pdf";
  const QString cutAscii = safeFileName(ascii);
  EXPECT_EQ(cutAscii.toUtf8().size(), kMaxFileNameBytes);
  EXPECT_TRUE(cutAscii.endsWith(".pdf"));
  // Three bytes a character: no character is split.
  const QString wide = QString(200, QChar(0x4E2D)) + ".csv";
  // The input is 604 bytes long in UTF-8: 200 characters of three bytes and four for ".csv".
  const QString cutWide = safeFileName(wide);
  // The limit need not be met exactly: when the space before the extension is no multiple of
  // three, one or two bytes stay unused.
  EXPECT_LE(cutWide.toUtf8().size(), kMaxFileNameBytes);
  EXPECT_TRUE(cutWide.endsWith(".csv"));
  // Half a character would come back from the round trip as a replacement character, and the two
  // strings would differ.
  EXPECT_EQ(QString::fromUtf8(cutWide.toUtf8()), cutWide);
  EXPECT_EQ(cutWide.size(), 4 + (kMaxFileNameBytes - 4) / 3);
}

// Only the last extension counts, in either case: "A.PDF" passes, "a.pdf.exe" does not, and "pdf"
// without a dot has no extension.
TEST(AcceptedDownload, OnlyTheDocumentTypes) {
  for (const char* name : {"a.pdf", "A.PDF", "b.csv", "c.XLSX"})
    EXPECT_TRUE(isAcceptedDownload(name)) << name;
  for (const char* name : {"setup.exe", "x.sh", "a.pdf.exe", "pdf", "a.xls", "a.html", ""})
    EXPECT_FALSE(isAcceptedDownload(name)) << name;
}

// Gives each test its own temporary root. The download folder below it is only named, not created,
// so the first successful save has to make it.
class SaveDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    folder_ = root_.filePath("Downloads");
  }
  // A folder that does not exist lists as empty, so this also works after saves that were refused.
  QStringList files() const { return QDir(folder_).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir root_;
  QString folder_;
};

TEST_F(SaveDownloadTest, NeverReplacesAFileOfTheSameName) {
  const QString first = saveDownload(folder_, "report.pdf", "one");
  const QString second = saveDownload(folder_, "report.pdf", "two");
  // The name is cleaned before the clash is looked for: "../report.pdf" becomes "report.pdf",
  // finds two copies and is saved as number 2.
  const QString third = saveDownload(folder_, "../report.pdf", "three");
  EXPECT_EQ(first, QDir(folder_).filePath("report.pdf"));
  EXPECT_EQ(second, QDir(folder_).filePath("report (1).pdf"));
  EXPECT_EQ(third, QDir(folder_).filePath("report (2).pdf"));
  EXPECT_EQ(readFile(first), "one");
  EXPECT_EQ(readFile(second), "two");
  EXPECT_EQ(readFile(third), "three");
  EXPECT_EQ(files(), QStringList({"report (1).pdf", "report (2).pdf", "report.pdf"}));
}

// Placeholders in a name are its own text, not slots to fill.
TEST_F(SaveDownloadTest, ASecondCopyOfANameWithPlaceholdersKeepsNameAndExtension) {
  // Building the numbered name with chained QString::arg calls would let a "%1" from the file name
  // swallow the next argument.
  for (const char* name : {"report%1.pdf", "%2%3.csv", "q%1 (%2).pdf"}) {
    // Splits at the last dot, so "q%1 (%2).pdf" gives "q%1 (%2)" and ".pdf", and its second copy
    // is expected as "q%1 (%2) (1).pdf".
    const auto [stem, extension] = [&] {
      const QString n = QString::fromUtf8(name);
      const qsizetype dot = n.lastIndexOf(u'.');
      return std::pair(n.left(dot), n.mid(dot));
    }();
    EXPECT_EQ(saveDownload(folder_, QString::fromUtf8(name), "a"), QDir(folder_).filePath(name));
    EXPECT_EQ(saveDownload(folder_, QString::fromUtf8(name), "b"),
              QDir(folder_).filePath(stem + " (1)" + extension))
        << name;
  }
}

TEST_F(SaveDownloadTest, RefusedNamesWriteNothingAnywhere) {
  // "setup.exe" is a usable name of a type that is not accepted, while "report.pdf/" ends in a
  // separator and so leaves an empty name.
  for (const char* name : {"../../x.sh", "setup.exe", "..", "", "report.pdf/"}) {
    EXPECT_THROW(saveDownload(folder_, QString::fromUtf8(name), "bytes"), DownloadError) << name;
  }
  EXPECT_TRUE(files().isEmpty());
  EXPECT_EQ(QDir(root_.path()).entryList(QDir::Files), QStringList());
}

TEST_F(SaveDownloadTest, AFolderThatCannotBeMadeFailsTheSave) {
  // A plain file stands where a parent folder is needed. This blocks the creation even for root,
  // whom permission bits would not stop.
  QFile blocker(root_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(saveDownload(root_.filePath("blocker/Downloads"), "a.pdf", "x"), DownloadError);
}

}  // namespace

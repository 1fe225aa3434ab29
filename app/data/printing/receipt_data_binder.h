#pragma once

// Fills a receipt template with receipt data. Templates are HTML with directives in comments
// ("<!--#each Items-->", "<!--#if showTax-->", "<!--#unless ...-->", "<!--else-->") and
// variables in single braces ("{Item_Name}"); every inserted value is HTML-escaped. The bound
// text then gets the footer pieces (payment QR codes, bank lines, the trademark line) and a
// block of font-size rules.
//
// Templates come from the server, so binding is bounded: blocks nested deeper than
// kMaxBlockDepth, a condition nested deeper than kMaxConditionDepth parentheses, a bound text
// beyond kMaxOutputBytes or more scanning than kMaxWork characters stop the binding, which then
// answers the template text unbound (and logs why). Nothing here keeps state or throws.

#include <QtCore/QString>

#include <cstddef>

#include "app/common/json/json_fwd.h"

namespace zelmora {

class ReceiptDataBinder {
 public:
  static constexpr int kMaxBlockDepth = 32;
  static constexpr int kMaxConditionDepth = 64;
  static constexpr std::size_t kMaxOutputBytes = 2 * 1024 * 1024;
  // Characters scanned over the whole binding, so that nested loops over lists that print
  // nothing cannot run for ever either. Large receipts use a few million.
  static constexpr std::size_t kMaxWork = 64 * 1024 * 1024;

  ReceiptDataBinder() = delete;

  // Binds a template record ("content" with its HTML, "metaData" with "settings") with a
  // payload. The binding data is "fieldOrder", then the settings, then the payload. A record
  // whose content is not text gives empty text, which callers treat as a failed receipt.
  static QString bindOffline(const Json& templateRecord, const Json& payload);

  // Binds `templateText` with the binding data (an object). On any error the answer is the
  // template text as given.
  static QString bind(const Json& data, const QString& templateText);

  // The amount a comparison reads from a value: numbers as they are, texts such as
  // "50.000 đ" or "1.234,56" through their digits and marks, 0 for null or no amount.
  static double parseAmount(const Json& value);
};

}  // namespace zelmora

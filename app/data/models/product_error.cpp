/*
 * Turns the product part of a server refusal into a reason and a sentence for the user. checkError
 * reads the reason and the product names from the body; getName takes the sentence chosen by
 * sentenceOf and fills the names into its placeholder. An unrecognised key ends as unknown, and
 * malformed items are skipped.
 */
#include "app/data/models/product_error.h"

#include "app/data/models/model_texts.h"

namespace zelmora {
namespace {

// Ties a text key to the placeholder used in that text, since the texts do not share one name:
// {items}, {products} and {product} all occur.
struct Sentence {
  std::string_view key;
  const char* parameter;
};

std::optional<Sentence> sentenceOf(ProductError error) {
  switch (error) {
    case ProductError::products_expired:
    case ProductError::product_expired:
    case ProductError::order_contain_product_disable:
      return Sentence{"common.productErrorExpired", "{items}"};
    case ProductError::out_of_stock:
      return Sentence{"common.productErrorOutOfStock", "{items}"};
    case ProductError::billable_products_invalid_start_time:
      return Sentence{"common.productInvalidStartTime", "{items}"};
    case ProductError::product_has_changed:
      return Sentence{"common.productHasChanged", "{products}"};
    case ProductError::order_contain_billable_items:
      return Sentence{"common.productBillableProcessing", "{product}"};
    // Listed instead of using a default label, so the compiler can warn when a new enumerator has
    // no case.
    case ProductError::unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

QString logText(ProductError error) {
  return QStringLiteral("ProductError.") + QString::fromStdString(zelmora::toJson(error));
}

QString getName(ProductError error, const QStringList& productNames) {
  const auto sentence = sentenceOf(error);
  if (!sentence) return {};
  QString text = modelText(sentence->key);
  // Names are put in last, so a name that looks like a placeholder stays as it is.
  const QString placeholder = QString::fromLatin1(sentence->parameter);
  const qsizetype at = text.indexOf(placeholder);
  if (at < 0) return text;
  return text.replace(at, placeholder.size(), productNames.join(QStringLiteral(", ")));
}

std::pair<std::optional<QString>, ProductError> checkError(const Json* response) {
  if (!response || !response->is_object()) return {std::nullopt, ProductError::unknown};
  ProductError reason = ProductError::unknown;
  const auto key = response->find("key");
  if (key != response->end() && key->is_string())
    reason = zelmora::fromJson<ProductError>(key->get_ref<const std::string&>())
                 .value_or(ProductError::unknown);
  QStringList names;
  const auto items = response->find("items");
  if (items != response->end() && items->is_array()) {
    for (const Json& item : *items) {
      if (!item.is_object()) continue;
      const auto name = item.find("productName");
      if (name == item.end() || !name->is_string()) continue;
      const QString text = QString::fromStdString(name->get_ref<const std::string&>());
      // Several items may carry the same product name; it is listed once, in order of first
      // appearance.
      if (!names.contains(text)) names.push_back(text);
    }
  }
  // An object with an unknown reason yields a sentence that is present but empty, unlike the
  // nullopt for a non-object.
  return {getName(reason, names), reason};
}

}  // namespace zelmora

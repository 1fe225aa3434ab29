/*
 * Moves customer data field by field between three shapes: the records the customer service sends,
 * the records the CRM view shows, and the customer a sale holds. Plain copies make up the bulk;
 * points, code, name parts and order number have rules of their own. A customer's detail reuses
 * the profile and loyalty mappings instead of repeating their rules. Nothing is kept between
 * calls, so the mappings can run in any order.
 */
#include "app/data/datasources/remote/crm_mappers.h"

#include <QtCore/QStringList>

namespace zelmora {
namespace {

// Tests for presence, not for a non-zero value: a balance of 0 beside meta points of 50 gives 0.
// Without a balance, a missing meta and a meta without points both give none.
std::optional<std::int64_t> pointsOf(const CrmKioskCustomerDto& dto) {
  if (dto.pointsBalance) return dto.pointsBalance;
  return dto.meta ? dto.meta->currentPoints : std::nullopt;
}

}  // namespace

std::optional<QString> CrmKioskCustomerMapper::displayName(const CrmKioskCustomerDto& dto) {
  QStringList parts;
  // A part that is absent or only spaces is skipped, so join adds no stray space: " Ann " with a
  // blank last name gives "Ann".
  for (const auto& part : {dto.firstName, dto.lastName})
    if (part && !part->trimmed().isEmpty()) parts << part->trimmed();
  const QString name = parts.join(u' ').trimmed();
  return name.isEmpty() ? std::nullopt : std::optional(name);
}

CrmCustomer CrmKioskCustomerMapper::toCrmCustomer(const CrmKioskCustomerDto& dto) {
  CrmCustomer c;
  c.id = dto.id;
  // Only an absent code falls back to the id; an empty text counts as present and is kept. With
  // neither, the code is none.
  c.code = dto.code ? dto.code : dto.id;
  c.name = displayName(dto);
  c.phoneNumber = dto.phoneNumber;
  c.email = dto.email;
  c.dob = dto.dob;
  c.tierName = dto.tierName;
  c.points = pointsOf(dto);
  c.shopId = dto.shopId;
  c.attributes = dto.attributes;
  c.attributeLabels = dto.attributeLabels;
  c.attributeDetails = dto.attributeDetails;
  return c;
}

CrmLoyalty CrmKioskCustomerMapper::toCrmLoyalty(const CrmKioskCustomerDto& dto) {
  return {.currentPoints = pointsOf(dto), .tierName = dto.tierName};
}

// Profile and loyalty both take their points through pointsOf and their tier from the same field,
// so the two halves agree.
CrmCustomerDetail CrmKioskCustomerMapper::toCrmDetail(const CrmKioskCustomerDto& dto) {
  return {.profile = toCrmCustomer(dto),
          .membershipType = dto.membershipType,
          .memberSince = dto.createdAt,
          .loyalty = toCrmLoyalty(dto)};
}

CrmOrderSummary Customer360OrderMapper::toCrmOrder(const Customer360OrderDto& dto) {
  // An absent order number stays none instead of turning into "0"; 1042 becomes "1042".
  return {.id = dto.orderId,
          .code = dto.orderNo ? std::optional(QString::number(*dto.orderNo)) : std::nullopt,
          .paymentMethod = dto.paymentMethod,
          .createdAt = dto.createdAt,
          .total = dto.total,
          .itemCount = dto.itemCount};
}

CrmFavoriteProduct Customer360FavoriteMapper::toCrmFavorite(const Customer360FavoriteDto& dto) {
  return {.id = dto.productId,
          .name = dto.productName,
          .purchaseCount = dto.purchaseCount,
          .imageUrl = dto.image,
          .totalSpend = dto.totalSpend};
}

CrmStats Customer360SummaryMapper::toCrmStats(const Customer360SummaryDto& dto) {
  return {.totalSpent = dto.lifetimeSpend,
          .orderCount = dto.orderCount,
          .avgOrderValue = dto.averageOrderValue,
          .lastPurchaseAt = dto.lastOrderAt,
          .minOrderValue = dto.minOrderValue,
          .maxOrderValue = dto.maxOrderValue,
          .visitFrequency = dto.visitFrequency};
}

CrmCustomer CustomerToCrmCustomerMapper::toCrmCustomer(const Customer& customer) {
  CrmCustomer c;
  c.id = customer.id;
  // Taken as it is, without the fallback to the id that the kiosk mapping has.
  c.code = customer.code;
  c.name = customer.name();
  c.phoneNumber = customer.phoneNumber;
  c.email = customer.email;
  c.dob = customer.dob;
  c.tierName = customer.tierName;
  c.points = customer.pointsBalance;
  c.attributes = customer.attributes;
  c.attributeLabels = customer.attributeLabels;
  c.attributeDetails = customer.attributeDetails;
  return c;
}

Customer CrmCustomerToCustomerMapper::toCustomer(const CrmCustomer& customer) {
  Customer c;
  c.id = customer.id;
  c.code = customer.code;
  c.phoneNumber = customer.phoneNumber;
  c.email = customer.email;
  c.dob = customer.dob;
  c.attributes = customer.attributes;
  c.attributeLabels = customer.attributeLabels;
  c.attributeDetails = customer.attributeDetails;
  c.tierName = customer.tierName;
  c.pointsBalance = customer.points;
  // The full name keeps the text as given; the two parts below come from a trimmed copy.
  c.fullName = customer.name;
  // Only the ends are trimmed: inner runs of spaces stay in the first name.
  const QString name = customer.name.value_or(QString()).trimmed();
  // "Ann Mary Lee" has its last space at index 8, which gives "Ann Mary" and "Lee". With no space
  // the index is -1: "Ann" becomes the first name and the last name is empty. An absent name gives
  // two empty texts.
  const qsizetype space = name.lastIndexOf(u' ');
  c.firstName = space >= 0 ? name.left(space) : name;
  c.lastName = space >= 0 ? name.mid(space + 1) : QString();
  return c;
}

}  // namespace zelmora

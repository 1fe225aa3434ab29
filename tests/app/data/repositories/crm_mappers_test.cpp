// The pure mappings between the customer service's records, the CRM records and the sale's
// customer: name splitting, fall-backs, and the shop id that never crosses.
#include <gtest/gtest.h>

#include "app/data/datasources/remote/crm_mappers.h"

using namespace zelmora;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the split and that the shop id is dropped in both directions, from CRM customer to sale
// customer and back.
TEST(CrmMappersTest, TheSaleCustomerSplitsTheNameAtItsLastSpace) {
  struct Row {
    std::optional<QString> name;
    QString first, last;
  };
  // The first name is trimmed at its ends and cut at the last space, so the double space inside
  // "Tran  Thi" survives. A single word becomes the first name, and a missing name gives two empty
  // strings.
  for (const Row& row : std::vector<Row>{{u"  Tran  Thi Mai "_s, u"Tran  Thi"_s, u"Mai"_s},
                                         {u"Linh"_s, u"Linh"_s, QString()},
                                         {std::nullopt, QString(), QString()}}) {
    CrmCustomer crm;
    crm.name = row.name;
    crm.shopId = u"shop-9"_s;
    const Customer c = CrmCustomerToCustomerMapper::toCustomer(crm);
    EXPECT_EQ(c.firstName, row.first) << row.name.value_or(u"(none)"_s).toStdString();
    EXPECT_EQ(c.lastName, row.last);
    EXPECT_EQ(c.shopId, std::nullopt);
  }
  Customer sale;
  sale.id = u"c1"_s;
  sale.shopId = u"shop-9"_s;
  EXPECT_EQ(CustomerToCrmCustomerMapper::toCrmCustomer(sale).shopId, std::nullopt);
}

TEST(CrmMappersTest, ServiceRecordsFallBackForCodePointsAndName) {
  CrmKioskCustomerDto dto;
  dto.id = u"42"_s;
  dto.meta = CrmKioskCustomerMetaDto{.currentPoints = 40};
  dto.firstName = u"  "_s;
  dto.lastName = u" Nguyen "_s;
  // With no code and no balance set, the code comes from the id and the points from the metadata.
  // The blank first name is skipped, so no space is left before "Nguyen".
  const CrmCustomer c = CrmKioskCustomerMapper::toCrmCustomer(dto);
  EXPECT_EQ(c.code, u"42"_s);
  EXPECT_EQ(c.points, 40);
  EXPECT_EQ(c.name, u"Nguyen"_s);
  EXPECT_EQ(CrmKioskCustomerMapper::displayName(dto), u"Nguyen"_s);

  dto.pointsBalance = 7;
  dto.code = u"K-1"_s;
  // Once the record has its own values they win: 7 over the 40 still in the metadata.
  EXPECT_EQ(CrmKioskCustomerMapper::toCrmCustomer(dto).points, 7);
  EXPECT_EQ(CrmKioskCustomerMapper::toCrmCustomer(dto).code, u"K-1"_s);
  // A record without names gives no display name at all, not an empty text.
  EXPECT_EQ(CrmKioskCustomerMapper::displayName(CrmKioskCustomerDto{}), std::nullopt);

  Customer360OrderDto order;
  order.orderNo = 1042;
  EXPECT_EQ(Customer360OrderMapper::toCrmOrder(order).code, u"1042"_s);
}

}  // namespace

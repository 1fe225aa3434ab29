#pragma once

// Shop-wide settings read from the server: the operations the holders built so far use.
// Failures propagate as exceptions.

#include <QCoro/QCoroTask>

#include "app/common/network/base_response.h"
#include "app/data/models/extra_fee.h"

namespace zelmora {

class AppRepository {
 public:
  virtual ~AppRepository() = default;

  // GET "/api/v1/kiosk/management/extra-fees", never cached.
  virtual QCoro::Task<BaseListResponse<ExtraFee>> getExtraFees() = 0;
};

}  // namespace zelmora

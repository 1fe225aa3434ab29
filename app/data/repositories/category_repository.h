#pragma once

// The catalogue's categories and home menus, read cache first: the stored list of the shop
// when there is one, then the server's list, stored and emitted. A server failure reaches the
// consumer as the stream's error, after any stored emission, and leaves the stored list as it
// was.

#include <QtCore/QString>

#include "app/common/bloc/stream.h"
#include "app/common/network/base_response.h"
#include "app/data/models/category.h"

namespace zelmora {

class CategoryRepository {
 public:
  virtual ~CategoryRepository() = default;

  virtual Stream<BaseListResponse<Category>> getCategories(QString shopId) = 0;
  virtual Stream<BaseListResponse<HomeMenu>> getMenus(QString shopId) = 0;
};

}  // namespace zelmora

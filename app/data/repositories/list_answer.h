#pragma once

// A list answer in the list envelope the repositories give, member for member.

#include <vector>

#include "app/common/network/base_response.h"

namespace zelmora {

template <class T>
BaseListResponse<T> toListResponse(BaseResponse<std::vector<T>> answer) {
  return BaseListResponse<T>{.data = std::move(answer.data),
                             .errors = std::move(answer.errors),
                             .isSuccess = answer.isSuccess};
}

}  // namespace zelmora

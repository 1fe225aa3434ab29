#pragma once

// Awaits a call's JSON body and decodes it into its envelope, for the answer kinds that many
// operations share:
//
//   return answer_decode::boolean(send(call));
//
// Records still held as JSON are checked to be objects, as their decoders would.

#include <QCoro/QCoroTask>
#include <vector>

#include "app/common/network/base_response.h"

namespace zelmora::answer_decode {

// "data" must be a boolean.
QCoro::Task<BaseResponse<bool>> boolean(QCoro::Task<Json> body);
// "data" must be an object, decoded by the record's own decoder.
template <class T>
QCoro::Task<BaseResponse<T>> record(QCoro::Task<Json> body) {
  const Json json = co_await std::move(body);
  co_return BaseResponse<T>::fromJson(json);
}
// "data" must be an object, kept as JSON.
QCoro::Task<BaseResponse<Json>> object(QCoro::Task<Json> body);
// "data" as a list of objects; a value that is not an array gives an empty list.
QCoro::Task<BaseResponse<std::vector<Json>>> objectListOrEmpty(QCoro::Task<Json> body);
// The list envelope: "data" must be an array of objects.
QCoro::Task<BaseListResponse<Json>> objectList(QCoro::Task<Json> body);

}  // namespace zelmora::answer_decode

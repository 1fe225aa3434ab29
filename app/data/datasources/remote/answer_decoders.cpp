/*
 * A function here awaits the JSON task it was given and then builds an envelope from the result,
 * so a failure in either step reaches whoever awaits the returned task.
 */
#include "app/data/datasources/remote/answer_decoders.h"

#include "app/common/network/rest_api.h"

namespace zelmora::answer_decode {

QCoro::Task<BaseResponse<bool>> boolean(QCoro::Task<Json> body) {
  const Json json = co_await std::move(body);
  co_return BaseResponse<bool>::fromJson(json);
}

QCoro::Task<BaseResponse<Json>> object(QCoro::Task<Json> body) {
  const Json json = co_await std::move(body);
  co_return BaseResponse<Json>::fromJson(json, rest_decode::object());
}

QCoro::Task<BaseResponse<std::vector<Json>>> objectListOrEmpty(QCoro::Task<Json> body) {
  const Json json = co_await std::move(body);
  // Two decoders nest here: the outer one turns a value that is not an array into an empty list,
  // the inner one is applied to the elements of a real array.
  co_return BaseResponse<std::vector<Json>>::fromJson(
      json, rest_decode::listOrEmpty<Json>(rest_decode::object()));
}

QCoro::Task<BaseListResponse<Json>> objectList(QCoro::Task<Json> body) {
  const Json json = co_await std::move(body);
  co_return BaseListResponse<Json>::fromJson(json, rest_decode::object());
}

}  // namespace zelmora::answer_decode

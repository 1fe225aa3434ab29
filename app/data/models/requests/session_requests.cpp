/*
 * Encodes the sign-in, shift and batch bodies. Each toJson maps fields to wire keys, so the quoted
 * keys, not the field names, are what the server sees and must stay when a field is renamed. Cash
 * amounts go out as stored, with no conversion. Nested bodies, cashOverAndShort in a cash count
 * and tipDistributions in a batch close, are handed whole to the writer.
 */
#include "app/data/models/requests/session_requests.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

// Masks nothing: the password is in the returned JSON as given, so redact it before logging.
Json LoginRequest::toJson() const {
  return JsonWriter()
      .put("brandCode", brandCode)
      .put("phoneNumber", phoneNumber)
      .put("password", password)
      .put("deviceUUID", deviceUUID)
      .put("deviceName", deviceName)
      .take();
}

Json SelectShopRequest::toJson() const {
  return JsonWriter()
      .put("brandCode", brandCode)
      .put("phoneNumber", phoneNumber)
      .put("password", password)
      .put("shopId", shopId)
      .take();
}

Json SwitchAccountRequest::toJson() const {
  return JsonWriter().put("pin", pin).take();
}

Json VerifyPasswordRequest::toJson() const {
  return JsonWriter().put("password", password).take();
}

Json ShiftCheckInRequest::toJson() const {
  return JsonWriter().put("shopId", shopId).put("startingCash", startingCash).take();
}

Json ShiftCheckOutRequest::toJson() const {
  return JsonWriter().put("shopId", shopId).take();
}

Json CashOverAndShortRequest::toJson() const {
  return JsonWriter().put("reason", reason).put("amount", amount).take();
}

Json ShiftAddCashCountRequest::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("cashCount", cashCount)
      .put("cashOverAndShort", cashOverAndShort)
      .take();
}

Json ShiftAddWithdrawalRequest::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("reason", reason)
      .put("amount", amount)
      .put("type", type)
      .put("approvedById", approvedById)
      .take();
}

Json TipDistributionRequest::toJson() const {
  return JsonWriter().put("employeeId", employeeId).put("tip", tip).take();
}

// provider is an enum and goes out as the text methodName returns for it, wrapped in a std::string
// so that the writer gets a plain string.
Json BatchCloseRequest::toJson() const {
  return JsonWriter()
      .put("batchNum", batchNum)
      .put("deviceSerialNumber", deviceSerialNumber)
      .put("provider", std::string(methodName(provider)))
      .put("timeCloseBatch", timeCloseBatch)
      .put("tipDistributions", tipDistributions)
      .put("approvedById", approvedById)
      .take();
}

}  // namespace zelmora

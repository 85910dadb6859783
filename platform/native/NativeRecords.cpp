// The SDK records as JSON objects, and the received ones read back.
#include "platform/native/NativeRecords.h"

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Errors.h"

namespace engine::native {
namespace {

using Texts = std::vector<std::pair<const char*, const std::string*>>;

json::NodePtr ObjectOf(const Texts& texts) {
  json::NodePtr object = json::MakeObject();
  for (const auto& [key, value] : texts) object->Set(key, json::MakeString(*value));
  return object;
}

// The payload as an object; an empty payload reads as an empty object.
json::NodePtr PayloadObject(const std::string& payload, const char* record) {
  if (payload.empty()) return json::MakeObject();
  json::NodePtr node;
  try {
    node = json::Parse(payload);
  } catch (const Error& e) {
    throw FormatError(std::string("SDK: ") + record + " payload is not JSON: " + e.what());
  }
  if (!node->IsObject()) {
    throw FormatError(std::string("SDK: ") + record + " payload: object expected, got " +
                      std::string(json::ToString(node->GetKind())));
  }
  return node;
}

// Fills each named text member that the payload holds; a member of another kind is refused.
void ReadTexts(const std::string& payload, const char* record, const std::vector<std::pair<const char*, std::string*>>& into) {
  const json::NodePtr object = PayloadObject(payload, record);
  for (const auto& [key, target] : into) {
    json::NodePtr value = object->Find(key);
    if (!value || value->IsNull()) continue;
    if (!value->IsString()) {
      throw FormatError(std::string("SDK: ") + record + " member \"" + key + "\": string expected, got " +
                        std::string(json::ToString(value->GetKind())));
    }
    *target = value->AsString();
  }
}

}  // namespace

json::NodePtr ToJson(const OrderRecord& o) {
  json::NodePtr object = ObjectOf({{"goodsId", &o.goodsId},
                                   {"goodsName", &o.goodsName},
                                   {"goodsDescription", &o.goodsDescription},
                                   {"quantityWord", &o.quantityWord},
                                   {"gameOrderId", &o.gameOrderId},
                                   {"callbackAddress", &o.callbackAddress},
                                   {"extraParameters", &o.extraParameters}});
  object->Set("price", json::MakeReal(o.price));
  object->Set("amount", json::MakeReal(o.amount));
  object->Set("count", json::MakeInt(o.count));
  return object;
}

json::NodePtr ToJson(const RoleRecord& r) {
  return ObjectOf({{"serverName", &r.serverName},     {"serverId", &r.serverId},
                   {"roleName", &r.roleName},         {"roleId", &r.roleId},
                   {"roleBalance", &r.roleBalance},   {"vipLevel", &r.vipLevel},
                   {"roleLevel", &r.roleLevel},       {"partyName", &r.partyName},
                   {"roleCreateTime", &r.roleCreateTime}, {"profession", &r.profession},
                   {"roleGender", &r.roleGender},     {"rolePower", &r.rolePower},
                   {"partyId", &r.partyId},           {"professionId", &r.professionId},
                   {"partyRoleId", &r.partyRoleId},   {"partyRoleName", &r.partyRoleName},
                   {"friendList", &r.friendList}});
}

json::NodePtr ToJson(const UserRecord& u) {
  return ObjectOf({{"userId", &u.userId}, {"userName", &u.userName}, {"token", &u.token}});
}

json::NodePtr ToJson(const ErrorRecord& e) { return ObjectOf({{"message", &e.message}}); }

json::NodePtr ToJson(const PayResult& p) {
  return ObjectOf({{"orderId", &p.orderId}, {"gameOrderId", &p.gameOrderId}, {"extraParameter", &p.extraParameter}});
}

UserRecord ReadUserRecord(const std::string& payload) {
  UserRecord user;
  ReadTexts(payload, "user record", {{"userId", &user.userId}, {"userName", &user.userName}, {"token", &user.token}});
  return user;
}

ErrorRecord ReadErrorRecord(const std::string& payload) {
  ErrorRecord error;
  ReadTexts(payload, "error record", {{"message", &error.message}});
  return error;
}

PayResult ReadPayResult(const std::string& payload) {
  PayResult result;
  ReadTexts(payload, "pay result",
            {{"orderId", &result.orderId}, {"gameOrderId", &result.gameOrderId}, {"extraParameter", &result.extraParameter}});
  return result;
}

std::string ReadTextPayload(const std::string& payload) {
  std::string text;
  ReadTexts(payload, "text", {{"text", &text}});
  return text;
}

}  // namespace engine::native

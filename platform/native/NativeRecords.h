// The aggregator SDK's records: the order and role records the game fills
// and hands to the SDK, and the user, error and pay-result records that the
// SDK's native part sends back inside its JSON messages. Each record turns
// into a JSON object with its fields in declared order (for the call record
// and the scripted answers) and back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace engine::native {

struct OrderRecord {
  std::string goodsId;
  std::string goodsName;
  std::string goodsDescription;
  std::string quantityWord;
  std::string gameOrderId;
  std::string callbackAddress;
  std::string extraParameters;
  double price = 0;
  double amount = 0;
  std::int32_t count = 0;
};

struct RoleRecord {
  std::string serverName;
  std::string serverId;
  std::string roleName;
  std::string roleId;
  std::string roleBalance;
  std::string vipLevel;
  std::string roleLevel;
  std::string partyName;
  std::string roleCreateTime;
  std::string profession;
  std::string roleGender;
  std::string rolePower;
  std::string partyId;
  std::string professionId;
  std::string partyRoleId;
  std::string partyRoleName;
  std::string friendList;
};

// Received. A member the native part leaves out stays empty.
struct UserRecord {
  std::string userId;
  std::string userName;
  std::string token;
};

struct ErrorRecord {
  std::string message;
};

struct PayResult {
  std::string orderId;
  std::string gameOrderId;
  std::string extraParameter;
};

json::NodePtr ToJson(const OrderRecord& order);
json::NodePtr ToJson(const RoleRecord& role);
json::NodePtr ToJson(const UserRecord& user);
json::NodePtr ToJson(const ErrorRecord& error);
json::NodePtr ToJson(const PayResult& result);

// Read from a native message's payload: a JSON object whose members are
// strings (unknown members are ignored). Throws engine::FormatError naming
// the record and what is wrong.
UserRecord ReadUserRecord(const std::string& payload);
ErrorRecord ReadErrorRecord(const std::string& payload);
PayResult ReadPayResult(const std::string& payload);
// The "text" member of a payload {"text": "..."}.
std::string ReadTextPayload(const std::string& payload);

}  // namespace engine::native

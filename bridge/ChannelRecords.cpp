// The adapter's pay and role-data commands: the SDK's order and role
// records built from the game's JSON.
//
// A value is the text of the JSON value: a string's content unchanged, any
// other value its compact JSON text. A missing or null key fails the
// command. Once the role JSON parses, the new role record replaces the
// previous one at once and is filled in order: a call that fails on a key
// leaves the fields read before it filled and the rest unset, and sends no
// role event, so no later pay carries the previous role's data.
#include <charconv>
#include <cmath>
#include <string>

#include "bridge/Channel.h"
#include "platform/engine/Errors.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/native/AggregatorSdk.h"

namespace Launcher {
namespace {

using engine::json::NodePtr;
using engine::native::AggregatorSdk;

std::string Value(const NodePtr& json, const char* key) {
  NodePtr value = json->IsObject() ? json->Find(key) : nullptr;
  if (engine::json::IsNull(value)) throw engine::NotFoundError(std::string("the key \"") + key + "\" is missing or null");
  return engine::json::TextOf(value);
}

// "price" read as a 32-bit float (then widened): a finite decimal number.
float Price(const NodePtr& json) {
  const std::string text = Value(json, "price");
  float price = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(price)) {
    throw engine::FormatError("\"price\" is not a finite number: " + text);
  }
  return price;
}

engine::native::OrderRecord Order(const NodePtr& json) {
  engine::native::OrderRecord order;
  order.goodsId = Value(json, "buyItemIdString");
  order.goodsName = Value(json, "productName");
  order.goodsDescription = Value(json, "productDesc");
  order.quantityWord = "个";
  order.extraParameters = Value(json, "extReserved");
  order.count = 1;
  order.amount = static_cast<double>(Price(json));
  order.price = static_cast<double>(Price(json));
  order.callbackAddress = Value(json, "notifyUrl");
  order.gameOrderId = Value(json, "requestId");
  return order;
}

// Fills `role` in the record's order; a missing key throws with the fields before it filled.
void FillRole(const NodePtr& json, engine::native::RoleRecord& role) {
  role.roleBalance = Value(json, "yuanbao");
  role.roleId = Value(json, "playerid");
  role.roleLevel = Value(json, "lv");
  role.roleName = Value(json, "name");
  role.partyName = "无";
  role.serverId = "1";
  role.serverName = "青禾服务器";
  role.vipLevel = "1";
  role.roleCreateTime = Value(json, "createtimetick");
  role.roleGender = Value(json, "sex");
  role.rolePower = Value(json, "ladder");
  role.partyId = "1";
  role.professionId = "1";
  role.profession = "无";
  role.partyRoleId = "1";
  role.partyRoleName = "无";
  role.friendList = "无";
}

}  // namespace

void Channel::OnCmdPay(const std::string& json) {
  engine::Log("Channel.OnCmdPay ");
  try {
    const engine::native::OrderRecord order = Order(engine::json::Parse(json));
    if (!m_GameRoleInfo) throw engine::StateError("no role data was sent before the pay");
    AggregatorSdk::Pay(order, *m_GameRoleInfo);
  } catch (const engine::Error& e) {
    engine::LogError(std::string("Channel.OnCmdPay() 错误. ") + e.what());
  }
}

void Channel::OnCmdSetPlayerData(const std::string& info) {
  try {
    const NodePtr json = engine::json::Parse(info);
    FillRole(json, m_GameRoleInfo.emplace());
    // "state" is read anew for each test.
    if (Value(json, "state") == "createRole") AggregatorSdk::RoleCreated(*m_GameRoleInfo);
    if (Value(json, "state") == "enterServer") AggregatorSdk::ServerEntered(*m_GameRoleInfo);
    if (Value(json, "state") == "levelUp") AggregatorSdk::LevelUp(*m_GameRoleInfo);
  } catch (const engine::Error& e) {
    engine::LogError(std::string("Channel.OnCmdSetPlayerData() error: ") + e.what());
  }
}

}  // namespace Launcher

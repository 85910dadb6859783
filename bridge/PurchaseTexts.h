// The script call texts of the purchase adapter. The receipt is escaped by
// the JSON rules, the single quote as \u0027, so that the Lua function gets
// it exactly whatever it holds; a receipt with nothing to escape stands in
// the text as it is. Header only, for the fuzz target.
#pragma once

#include <string>
#include <string_view>

#include "platform/json/Json.h"

inline constexpr const char* kPurchaseFailText = "{'fun':'BuyYuanbao_OnPurchaseFail','arg':'xx'}";

inline std::string PurchaseSuccessText(std::string_view receipt) {
  std::string quoted;
  engine::json::AppendQuoted(quoted, receipt);
  std::string escaped;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {  // without the double quotes
    if (quoted[i] == '\'') {
      escaped += "\\u0027";
    } else {
      escaped += quoted[i];
    }
  }
  return "{'fun':'BuyYuanbao_OnPurchaseSuccess','arg':'" + escaped + "'}";
}

// Fuzzes the purchase success text on arbitrary receipts: the text that the
// purchase adapter sends must read, as the Lua host reads it, as a call of
// the success function with the very receipt as its argument.
#include <cstdint>
#include <string>

#include "bridge/PurchaseTexts.h"
#include "fuzz/FuzzCheck.h"
#include "launcher/ScriptTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string receipt(reinterpret_cast<const char*>(data), size);
  const Launcher::ScriptCall call = Launcher::ReadScriptCall(PurchaseSuccessText(receipt));
  fuzzing::Check(call.fun == "BuyYuanbao_OnPurchaseSuccess", "fuzz_receipt", "the receipt changed the function");
  fuzzing::Check(call.arg == receipt, "fuzz_receipt", "the receipt changed on its way");
  return 0;
}

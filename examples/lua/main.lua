-- main: the entry module of the sample script bundle ("luasrc.orbel"),
-- run by LuaLoader as require('main') once the game module has started.
print("[main] main.lua ran on " .. _VERSION)

local login = require("ui/login")  -- the asset "login.lua"
local shop = require("game/shop")  -- the asset "shop.lua"

print("[main] loaded " .. login.title .. " and a shop of " .. #shop.offers .. " offers")

-- The host types that the binding lists export: a vector, the debug log and
-- a tween whose completion calls back into Lua.
local step = engine.Vector3.new(3, 4, 0)
engine.Log.Log("[main] step " .. step.x .. "," .. step.y .. " of length " .. step:Magnitude())
engine.Tweens.After(0, function()
  engine.Log.Log("[main] tween done after " .. engine.Time.GameSeconds() .. " s")
end)

-- Called by name (the "OnCallLuaFun" message) when the game starts.
function OnGameStart()
  print("[main] OnGameStart")
  login.Show()
end

-- Called by the purchase adapter with the script call text's "arg".
function BuyYuanbao_OnPurchaseSuccess(receipt)
  print("[main] BuyYuanbao_OnPurchaseSuccess " .. tostring(receipt))
  shop.Credit(receipt)
end

function BuyYuanbao_OnPurchaseFail(reason)
  print("[main] BuyYuanbao_OnPurchaseFail " .. tostring(reason))
end

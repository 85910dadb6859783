-- game/shop: the yuanbao offers and the balance a purchase credits.
local shop = {
  offers = { { id = "yuanbao_60", yuanbao = 60 }, { id = "yuanbao_300", yuanbao = 300 } },
  balance = 0,
}

-- Credits the first offer for a purchase; `receipt` is the store's text.
function shop.Credit(receipt)
  shop.balance = shop.balance + shop.offers[1].yuanbao
  print("[shop] credited " .. shop.offers[1].yuanbao .. " yuanbao for " .. tostring(receipt) ..
        ", balance " .. shop.balance)
end

return shop

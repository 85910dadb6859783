-- ui/login: the login screen's texts; required as "ui/login".
local login = {
  title = "Start Shell",
  buttons = { "Enter game", "Switch account" },
}

function login.Show()
  print("[login] " .. login.title .. ": " .. table.concat(login.buttons, " | "))
end

return login

// The login text for the game, and the masked form of a login result for
// the log.
//
// The login text is "{'uid':'<user id>','token':'<token>','userName':'<user
// name>','channelType':'<channel type>'}", single-quoted as the game reads
// it. Each value is escaped by the JSON rules, the single quote as \u0027,
// so that a quote, backslash or control character in a token or name reads
// back as it was and adds no member; plain values give the text unchanged.
#pragma once

#include <string>

#include "platform/native/NativeRecords.h"

namespace bridge {

std::string LoginText(const engine::native::UserRecord& user, int channelType);

// A login result as the log shows it: a JSON object (single quotes
// accepted) with every member whose key contains "token" (in any letter
// case, at any depth) written as "***"; any other text as its length only.
std::string MaskedLoginResult(const std::string& text);

}  // namespace bridge
